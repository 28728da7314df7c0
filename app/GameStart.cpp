/*
 * Connects the game's start-up to its screens and services, and builds the first objects inside an
 * App. ShippedHooks fills the callbacks through which GameApp reaches pages, music and analytics;
 * StartGame installs the engine's systems, registers the pages, creates the long-lived objects and
 * hands the hooks to GameApp last, when what they open is already registered. RunConfigCheckOnly
 * is a separate path that checks the tables without an App.
 */
#include "app/GameStart.h"

#include <ostream>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "game/config/CheckConfig.h"
#include "game/data/GameData.h"
#include "game/guide/GuideManagerMono.h"
#include "game/screens/ActiveSkillPage.h"
#include "game/screens/AutoPlayer.h"
#include "game/screens/CollectPages.h"
#include "game/screens/GM.h"
#include "game/screens/InvestorPage.h"
#include "game/screens/LevelLoadPage.h"
#include "game/screens/Loading.h"
#include "game/screens/MainPage.h"
#include "game/screens/MapPage.h"
#include "game/screens/NewLevelPage.h"
#include "game/screens/OfflinePage.h"
#include "game/screens/PlayRecorder.h"
#include "game/screens/QuitPage.h"
#include "game/screens/ReckonTimePage.h"
#include "game/screens/RenovatePage.h"
#include "game/screens/SetPage.h"
#include "game/screens/SevenDayPage.h"
#include "game/screens/TestAdPage.h"
#include "game/screens/TopPage.h"
#include "game/screens/UpgradePage.h"
#include "game/services/AdMediationMono.h"
#include "game/services/AdsTools.h"
#include "game/services/AudioManager.h"
#include "game/services/SdkRecorder.h"
#include "game/shell/CameraManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/PlayerActions.h"
#include "game/ui/UIManager.h"
#include "game/util/CountDown.h"

GameApp::Hooks ShippedHooks(const GameOptions& options) {
  GameApp::Hooks hooks;
  hooks.setConstPage = [] { UIManager::SetConstPageAsync<MainPage>(); };
  hooks.setTopPage = [] { UIManager::SetTopPageAsync<TopPage>(); };
  hooks.startGuide = &GuideManagerMono::Install;
  hooks.openSignInPage = [] { UIManager::OpenPageAsync<SevenDayPage>(); };
  hooks.signInOpened = [] { return SevenDayPage::isOpened; };
  hooks.openOfflinePage = [] { UIManager::OpenPageAsync<OfflinePage>(); };
  hooks.offlinePageOpen = [] { return OfflinePage::IsOpen(); };
  hooks.hideDebugPanel = [] { GM::isGM = false; };
  // The number is copied into the callback, which runs after the save is loaded and so must not
  // depend on `options`. Without --level the hook stays empty and the save's own restaurant
  // stands.
  if (const std::optional<int> chosen = options.level)
    hooks.onSaveLoaded = [level = *chosen] { PlayerActions::MoveToLevel(level); };
  hooks.startAnalytics = [] {
    // Nothing goes to an attribution service on the desktop; the id is only logged.
    engine::Log::Info("attribution: device {}", engine::Application::deviceUniqueIdentifier());
    // GameApp::GetDynamicSuperProperties, without building a JSON object at every event.
    SdkRecorder::SetSuperPropertiesProvider([](std::vector<SdkProperty>& into) {
      // These values are read when the provider is called, not when it is set, so they follow a
      // change of level during the run.
      into.push_back({"level_id", GameData::TryGetLevel()});
      into.push_back({"IsNew", GameData::isNewPlayer});
      into.push_back({"game_version", std::string_view("KELPX")});
      into.push_back({"game_ver", std::string_view("1.0.4")});
    });
  };
  hooks.recordLogin = &SdkRecorder::Login;
  hooks.recordHome = &SdkRecorder::Home;
  // The flush comes after the leave event so that this last record is part of what is flushed.
  hooks.recordLeaveGame = [](int64_t seconds, int level) {
    SdkRecorder::Leave_Game(seconds, level);
    SdkRecorder::Flush();
  };
  hooks.playLoopMusic = [](const std::string& clip) { AudioManager::SetLoopMusic(clip); };
  return hooks;
}

namespace {

// The pages that take the player on to the next restaurant and back from time away; the
// main screen opens the first two by name.
void RegisterMovingOnPages() {
  UpgradePage::Register();
  RenovatePage::Register();
  MapPage::Register();
  OfflinePage::Register();
  LevelLoadPage::Register();
  NewLevelPage::Register();
  UIManager::RegisterPage<UpgradePage>();
  UIManager::RegisterPage<RenovatePage>();
  UIManager::RegisterPage<MapPage>();
}

}  // namespace

void StartGame(engine::App& app, const GameOptions& options, GameApp::Hooks hooks) {
  app.loop().AddEndOfFrame(&GameData::EndOfFrame);
  SdkRecorder::Install(app.loop());

  engine::RegisterSceneFileComponents();
  CountDown::Register();
  // A headless App gets no world renderer, while the user interface and the camera rig below are
  // set up for every backend.
  if (app.options().backend != engine::Backend::Headless) engine::WorldRenderer::Install(app);
  // Headless runs keep the user interface too: tests click its nodes by path.
  engine::ui::UISystem::Install(app);
  CameraManager::CreateRig();

  // Create may return null, in which case start-up goes on without a loading screen. The objects
  // made here are marked to survive scene loads, because a level change would otherwise take them
  // with the old scene.
  if (Loading* loading = Loading::Create()) engine::GameObject::DontDestroyOnLoad(&loading->gameObject());
  engine::GameObject* level = engine::GameObject::Create("LevelManager");
  engine::GameObject::DontDestroyOnLoad(level);
  level->AddComponent<LevelManager>();
  if (options.autoplay) {
    engine::GameObject* player = engine::GameObject::Create("AutoPlayer");
    engine::GameObject::DontDestroyOnLoad(player);
    player->AddComponent<AutoPlayer>();
  }
  PlayRecorder::Create();
  MainPage::Register();
  TopPage::Register();
  BackKey::Create();
  InvestorPage::Register();
  ActiveSkillPage::Register();
  CollectPages::Register();
  RegisterMovingOnPages();
  ReckonTimePage::Register();
  SetPage::Register();
  SetPage::ApplyBatterySaver(options.batterySaver);
  // The option can only turn partial redraw off; without it the App's own setting is left alone.
  if (options.fullRedraw) app.SetPartialRedraw(false);
  TestAdPage::Register();
  GM::Create();
  // The outcome is static, so it is written on every start, even with the default, and replaces
  // what an earlier run in the process chose.
  LocalAdProvider::outcome = options.ads;
  AdsTools::commonTip = [](const std::string& msg, float seconds) { UIManager::CommonTip(msg, seconds); };
  // The advert adapter starts when start-up activates this object.
  engine::GameObject* sdk = engine::GameObject::Create("SDK");
  engine::GameObject::DontDestroyOnLoad(sdk);
  // The object is made inactive before the component is added. In the other order the adapter
  // would be added to an active object and could start ahead of its turn.
  sdk->SetActive(false);
  sdk->AddComponent<AdMediationMono>();
  // The tables, the save record and the level follow from GameApp's first frame.
  GameApp* gameApp = GameApp::Create(std::move(hooks));
  // GameApp needs this handle to activate the object during start-up, so it is set here, before
  // the first frame.
  gameApp->sdkGo = sdk->Self();
  // The panel's level buttons change the level in the save; the level change loads it.
  GM::loadCurLevel = [] {
    // The GameApp is looked up at each call and not captured, so a callback left in this static
    // after the run finds null and does nothing.
    if (GameApp* shell = GameApp::I()) shell->LoadCurLevel();
  };
}

// An empty assetsDir keeps the default folder. The result of RunCheckConfig is passed on, and main
// uses it as the exit code.
int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out) {
  if (!options.assetsDir.empty()) engine::Paths::SetAssetsDir(options.assetsDir);
  return RunCheckConfig(engine::Paths::AssetsDir(), out);
}
