#include "app/GameStart.h"

#include <cstdio>
#include <ostream>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "game/config/CheckConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/ObjectPool.h"
#include "game/screens/AutoPlayer.h"
#include "game/screens/GameApp.h"
#include "game/screens/Loading.h"
#include "game/screens/MainPage.h"
#include "game/screens/ReckonTimePage.h"
#include "game/screens/RunReport.h"
#include "game/screens/TopPage.h"
#include "game/shell/CameraManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/SimCounters.h"
#include "game/ui/UIManager.h"
#include "game/util/CountDown.h"

namespace {

void StartGame(engine::App& app) {
  engine::FrameLoop::AddEndOfFrame(&GameData::EndOfFrame);

  engine::RegisterSceneFileComponents();
  CountDown::Register();
  if (app.options().backend != engine::Backend::Headless) engine::WorldRenderer::Install(app);
  // Headless runs keep the user interface too: tests click its nodes by path.
  engine::ui::UISystem::Install(app);
  CameraManager::CreateRig();

  if (Loading* loading = Loading::Create()) engine::GameObject::DontDestroyOnLoad(&loading->gameObject());
  engine::GameObject* level = engine::GameObject::Create("LevelManager");
  engine::GameObject::DontDestroyOnLoad(level);
  level->AddComponent<LevelManager>();
  if (app.options().autoplay) {
    engine::GameObject* player = engine::GameObject::Create("AutoPlayer");
    engine::GameObject::DontDestroyOnLoad(player);
    player->AddComponent<AutoPlayer>();
  }
  MainPage::Register();
  TopPage::Register();
  ReckonTimePage::Register();
  GameApp::screens.setConstPage = [] { UIManager::SetConstPageAsync<MainPage>(); };
  GameApp::screens.setTopPage = [] { UIManager::SetTopPageAsync<TopPage>(); };
  if (const std::optional<int> chosen = app.options().level)
    GameApp::onSaveLoaded = [level = *chosen] { PlayerActions::MoveToLevel(level); };
  // The tables, the save record and the level follow from GameApp's first frame.
  GameApp::Create();
}

}  // namespace

void ForgetGameRun(std::unique_ptr<engine::App>& app) {
  UIManager::CloseAllPage();
  UIManager::Reset();
  app.reset();
  GameApp::screens = {};
  GameApp::onSaveLoaded = nullptr;
  GameApp::startError.clear();
  GameData::Reset();
  ConfigManager::Clear();
  GameConst::Reset();
  Ostrel::ObjectPool::Clear();
  Ostrel::AssetManager::UnloadAllAsset(true);
  engine::AssetSystem::Reset();
  engine::SceneLoads::Reset();
  engine::ui::UISystem::Reset();
  engine::Input::Reset();
  engine::Prefs::Unload();
  engine::Paths::Reset();
  SimCounters::Reset();
}

int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out) {
  if (!options.assetsDir.empty()) engine::Paths::SetAssetsDir(options.assetsDir);
  return RunCheckConfig(engine::Paths::AssetsDir(), out);
}

int RegisterGame(engine::App& app, std::ostream&) {
  app.SetStartHook(StartGame);
  app.SetEndHook([](engine::App& a, int exitCode) {
    if (a.options().report) std::printf("%s\n", RunReport::Build().dump().c_str());
    // The game cannot run without its tables: say which file and fail.
    if (GameApp::startError.empty()) return exitCode;
    std::fprintf(stderr, "diner: %s\n", GameApp::startError.c_str());
    return 1;
  });
  return -1;
}
