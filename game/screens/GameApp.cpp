#include "game/screens/GameApp.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/FramePacer.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Camera.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/GameConstConfig.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/LevelLoadPage.h"
#include "game/screens/Loading.h"
#include "game/screens/NewLevelPage.h"
#include "game/screens/OfflinePage.h"
#include "game/screens/TipManager.h"
#include "game/shell/GameAsset.h"
#include "game/sim/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/util/TimeTool.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

GameApp* GameApp::Create(Hooks hooks) {
  engine::GameObject* go = engine::GameObject::Create("GameApp");
  engine::GameObject::DontDestroyOnLoad(go);
  GameApp* app = go->AddComponent<GameApp>();
  app->hooks = std::move(hooks);
  return app;
}

void GameApp::Start() {
  SetFrame();
  StartSequence(EnterGame());
}

void GameApp::SetFrame() {
  try {
    // Vsync stays on at or below 60 Hz (a 50 Hz screen would tear without it); the target
    // frame rate caps faster screens.
    engine::Application::SetVSyncCount(
        engine::FramePacer::VSyncCountFor(engine::Application::screenRefreshRate(), 60));
    engine::Application::SetTargetFrameRate(60);
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
  }
}

nlohmann::ordered_json GameApp::GetDynamicSuperProperties() {
  nlohmann::ordered_json props;
  props["level_id"] = GameData::TryGetLevel();
  props["IsNew"] = GameData::isNewPlayer;
  props["game_version"] = "KELPX";
  props["game_ver"] = "1.0.4";
  return props;
}

std::optional<uint32_t> GameApp::ReadOfflineStart() {
  const GameConstConfig* row = ConfigManager::GetGameConstConfig("Offline_Start");
  if (!row) return std::nullopt;
  uint32_t threshold = 0;
  const char* first = row->value.data();
  const char* last = first + row->value.size();
  auto [end, ec] = std::from_chars(first, last, threshold);
  if (ec != std::errc() || end != last) {
    // A broken threshold must not pay a reward on every tick: treat it as no reward.
    engine::Log::Error("Offline_Start: {} is not a whole number of seconds", row->value);
    return std::nullopt;
  }
  return threshold;
}

bool GameApp::checkHasOfflineReward() {
  const std::optional<uint32_t> threshold = ReadOfflineStart();
  return threshold && GameData::GetOfflineTime() >= int64_t{*threshold};
}

bool GameApp::OfflineRewardDueAt(int64_t nowLocalSeconds) {
  // The tables do not change while the game runs: the row is read once.
  if (!offlineStartRead_) {
    offlineStart_ = ReadOfflineStart();
    offlineStartRead_ = true;
  }
  if (!offlineStart_) return false;
  // As GameData::GetOfflineTime counts it, from the clock read once for the whole tick.
  const int64_t stamp = GameData::lastOfflineTime();
  const int64_t away = stamp == 0 ? 0 : std::max<int64_t>(0, nowLocalSeconds - stamp);
  return away >= int64_t{*offlineStart_};
}

void GameApp::checkOfflineReward() {
  // An open page counts again whatever the clock did (set back, it counts nothing).
  if (OfflinePageOpen()) {
    EventSystem::CallEvent(GameEventCode::UpdateOfflinePageInfo);
    return;
  }
  if (!checkHasOfflineReward()) return;
  if (entered && !isLoadNextLevel) {
    // Before the main screens, or while a level change closes every page, the page would
    // not stay: the end of start-up and the fixed tick offer it then.
    OfferOfflinePage();
  }
}

bool GameApp::OfflinePageOpen() const { return hooks.offlinePageOpen && hooks.offlinePageOpen(); }

void GameApp::OfferOfflinePage() {
  if (offlineAsked) return;
  if (!hooks.openOfflinePage) return PayOfflineWithoutPage("no offline page");
  // A request during another page's load would be dropped: the fixed tick asks again.
  if (UIManager::isLoad) return;
  offlineAsked = true;
  hooks.openOfflinePage();
}

void GameApp::PayOfflineWithoutPage(const char* why) {
  // As the page counts it: capped, and nothing without a cap.
  int64_t limit = 0;
  const int64_t away = std::max<int64_t>(GameData::GetOfflineTime(), 0);
  const BigDecimal gold =
      OfflinePage::ReadLimit(limit) ? OfflinePage::PayoutFor(std::min(away, limit)) : BigDecimal(0);
  engine::Log::Error("GameApp: {}; the offline reward of {} is paid without it", why, gold.ToString());
  GameData::AddGold(gold);
  GameData::SaveLastLoginTime();
  GameData::SaveToDisk();
  hasOfflineReward = false;
  EventSystem::CallEvent(GameEventCode::PlayCoinFly);
}

void GameApp::FixedUpdate() {
  if (!GameData::IsInit) return;
  // While the page is up the moment its payout counts from stays, whatever the clock does.
  const bool pageOpen = OfflinePageOpen();
  // The fixed steps of one frame run back to back, microseconds apart, and what they decide
  // counts whole seconds: the clock is read at the frame's first step only.
  if (clockFrame_ != engine::Time::frameCount()) {
    clockFrame_ = engine::Time::frameCount();
    clockSeconds_ = TimeTool::GetLocalTimeStamp();
  }
  const int64_t now = clockSeconds_;
  hasOfflineReward = OfflineRewardDueAt(now) || pageOpen;
  if (offlineAsked && !UIManager::isLoad) {
    // The page was asked for and no page is loading: it showed, or it never will.
    offlineAsked = false;
    if (!pageOpen && OfflineRewardDueAt(now)) PayOfflineWithoutPage("the offline page did not open");
    hasOfflineReward = OfflineRewardDueAt(now) || pageOpen;
  }
  if (hasOfflineReward) {
    // A reward that came due during play (the clock moved on), or whose page a level
    // change closed, is offered again: a pending reward must never hold the stamp for ever.
    if (entered && !isLoadNextLevel && !pageOpen) OfferOfflinePage();
    return;
  }
  nowSeconds = now;
  dur = nowSeconds - GameData::lastOfflineTime();
  // A clock set back leaves the stamp in the future: the count restarts from now.
  if (dur < 0 || static_cast<float>(dur) > duration) GameData::SaveLastLoginTime();
}

void GameApp::OnApplicationFocus(bool hasFocus) {
  if (hasFocus) {
    checkOfflineReward();
    if (GameData::IsInit) {
      GameData::CheckBoostRemainTime();
      EventSystem::CallEvent(GameEventCode::OnMainPageAdDoubleReward);
    }
    return;
  }
  if (!GameData::IsInit) return;
  if (!hasOfflineReward) GameData::SaveLastLoginTime();
  // Play until now has counted the boost down itself.
  GameData::NoteBoostCounted();
  // Losing focus is the last moment a phone app is sure to run: write through now.
  GameData::SaveToDisk();
}

void GameApp::OnApplicationQuit() {
  if (GameData::IsInit) {
    if (!hasOfflineReward) GameData::SaveLastLoginTime();
    GameData::SaveToDisk();
  }
  // Also before the save record exists: the level then reads 0.
  if (hooks.recordLeaveGame)
    hooks.recordLeaveGame(static_cast<int64_t>(engine::Time::timeAsDouble()), GameData::TryGetLevel());
}

namespace {

engine::Sequence WaitPages() { co_await UIManager::WaitPageLoadComplete(); }

}  // namespace

// The steps that wait hand back what to wait for, awaited here: a step written as a
// sequence of its own would end a frame before its caller goes on, and start-up would
// take a frame longer at each.
engine::Sequence GameApp::EnterGame() {
  if (!LoadTables()) co_return;
  LoadSave();
  StartGuide();
  StartAnalytics();
  StartLoadingBar();
  co_await BuildLevel();
  co_await FillLoadingBar();
  HideLoadingBar();
  if (const auto fx = PlayOpeningEffect()) co_await Ostrel::Until(fx);
  co_await engine::WaitSeconds{sceneOpenFxShowTime};
  // The main screens, one page load at a time.
  OpenMainScreen();
  co_await WaitPages();
  OpenTopBar();
  co_await WaitPages();
  OfferSignIn();
  co_await WaitPages();
  EndStartUp();
}

bool GameApp::LoadTables() {
  // Without them the game cannot run: the error names the file.
  try {
    ConfigManager::Init();
  } catch (const ConfigLoadError& e) {
    engine::Log::Error("{}", e.what());
    startError = e.what();
    engine::Application::Quit();
    return false;
  }
  return true;
}

void GameApp::LoadSave() {
  GameData::Init();
  if (hooks.onSaveLoaded) hooks.onSaveLoaded();
}

void GameApp::StartGuide() {
  if (hooks.startGuide) hooks.startGuide();
}

void GameApp::StartAnalytics() {
  if (hooks.startAnalytics) hooks.startAnalytics();
  if (engine::GameObject* sdk = sdkGo.Get()) sdk->SetActive(true);
  if (hooks.recordLogin) hooks.recordLogin(GameData::IsFirstLogin());
}

void GameApp::StartLoadingBar() {
  if (Loading* loading = Loading::I()) loading->PreLoad(0.5f, 0.5f);
  TimeTool::StartRecord();
  TimeTool::LogRecordTime("Config");
}

engine::SequenceHandle GameApp::BuildLevel() {
  if (LevelManager* level = LevelManager::I()) return level->Init();
  engine::Log::Error("GameApp: no LevelManager to build the level");
  return {};
}

engine::SequenceHandle GameApp::FillLoadingBar() {
  Loading* loading = Loading::I();
  return loading ? loading->Load() : engine::SequenceHandle{};
}

void GameApp::HideLoadingBar() {
  if (Loading* loading = Loading::I()) loading->DestroySelf();
}

GameAsset::ObjectHandle GameApp::PlayOpeningEffect() {
  // The effect hands itself back after sceneOpenFxShowTime.
  const LevelManager* level = LevelManager::I();
  if (!level || !level->levelConfig || level->levelConfig->BeginEffect.empty()) return nullptr;
  engine::Camera* cam = engine::Camera::main();
  return GameAsset::LoadFx(level->levelConfig->BeginEffect, sceneOpenFxShowTime,
                           cam ? &cam->gameObject() : nullptr);
}

void GameApp::OpenMainScreen() {
  // The build tips go with the main screen; they live in the world, across levels.
  TipManager::Create();
  if (hooks.setConstPage) hooks.setConstPage();
}

void GameApp::OpenTopBar() {
  if (hooks.setTopPage) hooks.setTopPage();
}

void GameApp::OfferSignIn() {
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  if (GameData::IsCompleteGuide(8) && GameData::IsExistUnReceiveEventDay() && hooks.openSignInPage &&
      !(hooks.signInOpened && hooks.signInOpened()))
    hooks.openSignInPage();
}

void GameApp::EndStartUp() {
  TimeTool::LogRecordTime("YiredCreateGame");
  if (hooks.recordHome) hooks.recordHome(GameData::IsFirstLogin());
  if (hooks.playLoopMusic) hooks.playLoopMusic("BGM");
  entered = true;
  checkOfflineReward();
}

// ---- the level change ----
//
// The waits are named locals that hold plain values: a temporary (a lambda above all)
// inside a co_await expression does not live as long as the wait with every compiler.

namespace {

double Deadline() { return engine::Time::unscaledTimeAsDouble() + GameApp::StepTimeOut; }
bool TimedOut(double deadline) { return engine::Time::unscaledTimeAsDouble() >= deadline; }

// A load handle's completion, or the time-out.
template <class T>
struct HandleWait {
  const Ostrel::LoadHandle<T>* handle = nullptr;
  double deadline = 0.0;
  bool IsComplete() const { return handle->IsComplete() || TimedOut(deadline); }
};

// A sequence's end, or the time-out.
struct SequenceWait {
  engine::SequenceHandle sequence;
  double deadline = 0.0;
  bool IsComplete() const { return sequence.IsDone() || TimedOut(deadline); }
};

struct PagesLoaded {
  bool IsComplete() const { return !UIManager::isLoad; }
};

struct GameTimePassed {
  double from = 0.0, seconds = 0.0;
  bool IsComplete() const { return engine::Time::timeAsDouble() - from >= seconds; }
};

LevelLoadPage* CurLevelLoadPage() {
  for (const engine::Ref<BasePage>& p : UIManager::constPages)
    if (auto* page = engine::ComponentCast<LevelLoadPage>(p.Get())) return page;
  return nullptr;
}

bool NewLevelPageOpen() {
  for (const engine::Ref<BasePage>& p : UIManager::constPages)
    if (engine::ComponentCast<NewLevelPage>(p.Get())) return true;
  return false;
}

// Pressed retry, or the page that carries the button went away.
struct RetryWait {
  const bool* retry = nullptr;
  bool IsComplete() const { return *retry || !CurLevelLoadPage(); }
};

// The player opened the new restaurant, or its page is gone.
struct ConfirmWait {
  const bool* confirmed = nullptr;
  bool IsComplete() const { return *confirmed || !NewLevelPageOpen(); }
};

// The level scene's key is loaded: an unload of it completes.
bool LevelSceneLoaded() {
  if (GameAsset::curLevelKey.empty()) return false;
  const Ostrel::SceneLoader& l =
      Ostrel::AssetManager::GetSceneLoader(GameAsset::SceneKey(GameAsset::curLevelKey));
  return l.sceneInstance.IsValid();
}

}  // namespace

void GameApp::LoadCurLevel() {
  if (isLoadNextLevel) return;
  isLoadNextLevel = true;
  transitionError.clear();
  StartSequence(LevelTransition());
}

void GameApp::ShowLevelLoadPage(float time) {
  // Asked while another page loads, the request would be lost.
  if (UIManager::isLoad) engine::Log::Warning("GameApp: the loading page waits for another page");
  UIManager::SetConstPageAsync<LevelLoadPage>(time);
}

engine::Sequence GameApp::StepFailed(std::string what) {
  transitionError = what;
  engine::Log::Error("GameApp: the level change stopped at step {0}: {1} did not finish in {2} s",
                     transitionStep, what, StepTimeOut);
  retryRequested = false;
  // The loading page carries the message; after step 4 it has to come back first.
  while (!retryRequested) {
    if (!CurLevelLoadPage()) {
      PagesLoaded idle;
      co_await idle;
      ShowLevelLoadPage(0.0f);
      PagesLoaded shown;
      co_await shown;
    }
    if (LevelLoadPage* page = CurLevelLoadPage()) {
      const engine::Ref<GameApp> self(this);
      page->ShowError(fmt::format("The next restaurant did not load: {0}", what), [self] {
        if (GameApp* app = self.Get()) app->RetryTransition();
      });
      RetryWait pressed{&retryRequested};
      co_await pressed;
    } else {
      // No page to ask on: try again after a while.
      engine::WaitRealSeconds pause{StepTimeOut};
      co_await pause;
      retryRequested = true;
    }
  }
  retryRequested = false;
  transitionError.clear();
}

engine::Sequence GameApp::LevelTransition() {
  // 1. The old restaurant goes, under the loading page.
  transitionStep = 1;
  if (hooks.hideDebugPanel) hooks.hideDebugPanel();
  EventSystem::CallEvent(GameEventCode::OnChangeLevel);
  const double started = engine::Time::timeAsDouble();
  const float loadTime = GameConst::LevelLoadTime();
  if (UIManager::isLoad) {
    PagesLoaded idle;
    co_await idle;
  }
  ShowLevelLoadPage(loadTime);
  if (LevelSceneLoaded()) {
    const std::string key = GameAsset::SceneKey(GameAsset::curLevelKey);
    const std::shared_ptr<Ostrel::LoadHandle<void>> unload = GameAsset::UnloadCurLevelScene();
    for (;;) {
      HandleWait<void> wait{unload.get(), Deadline()};
      co_await wait;
      if (unload->IsComplete() || !LevelSceneLoaded()) break;
      engine::Sequence failed = StepFailed("unloading " + key);
      co_await std::move(failed);
    }
  }

  // 2. The new level's first half: its records, scene, pool and stations.
  transitionStep = 2;
  LevelManager* level = LevelManager::I();
  if (!level) {
    engine::Log::Error("GameApp: no LevelManager to build the level");
    isLoadNextLevel = false;
    transitionStep = 0;
    co_return;
  }
  engine::SequenceHandle load = level->Load();
  for (;;) {
    SequenceWait wait{load, Deadline()};
    co_await wait;
    if (load.IsDone()) break;
    const LevelConfig* cfg = ConfigManager::TryGetLevelConfig(GameData::level());
    const std::string key = GameAsset::SceneKey(cfg ? cfg->LevelMap : std::string());
    engine::Sequence failed = StepFailed(key);
    co_await std::move(failed);
    // A scene still loading ends the first attempt; otherwise the attempt starts again.
    if (load.IsDone() || engine::SceneLoads::IsValid(Ostrel::AssetManager::GetSceneLoader(key).handle))
      continue;
    load.Stop();
    if ((level = LevelManager::I())) load = level->Load();
  }

  // 3. The loading page stays at least its time.
  transitionStep = 3;
  GameTimePassed shown{started, double(loadTime)};
  co_await shown;

  // 4. The opening effect, with no page over it.
  transitionStep = 4;
  UIManager::CloseAllPage();
  for (;;) {
    const GameAsset::ObjectHandle fx = PlayOpeningEffect();
    if (!fx) break;
    HandleWait<engine::GameObject*> wait{fx.get(), Deadline()};
    co_await wait;
    if (fx->IsComplete()) break;
    const LevelManager* lm = LevelManager::I();
    engine::Sequence failed =
        StepFailed("Assets/GameAssets/Fx/" +
                   (lm && lm->levelConfig ? lm->levelConfig->BeginEffect : std::string()) + ".prefab");
    co_await std::move(failed);
  }

  // 5. The effect's time.
  transitionStep = 5;
  engine::WaitSeconds effect{sceneOpenFxShowTime};
  co_await effect;

  // 6. The new restaurant's page, until the player opens it.
  transitionStep = 6;
  newLevelConfirmed = false;
  {
    const engine::Ref<GameApp> self(this);
    UIManager::SetConstPageAsync<NewLevelPage>(NewLevelPageArg{
        .levelConfig = ConfigManager::TryGetLevelConfig(GameData::level()), .callback = [self] {
          if (GameApp* app = self.Get()) app->newLevelConfirmed = true;
        }});
  }
  PagesLoaded opened;
  co_await opened;
  // A page that cannot show (or that something closed) must not hold the game for ever.
  ConfirmWait confirmed{&newLevelConfirmed};
  co_await confirmed;
  if (!newLevelConfirmed)
    engine::Log::Error("GameApp: the new-level page is gone; the level opens without it");

  // 7. The level's second half and the ribbons.
  transitionStep = 7;
  if ((level = LevelManager::I())) level->Init2();
  for (;;) {
    engine::Camera* cam = engine::Camera::main();
    const GameAsset::ObjectHandle fx =
        GameAsset::LoadFx("fx_caidai", 3.0f, cam ? &cam->gameObject() : nullptr);
    HandleWait<engine::GameObject*> wait{fx.get(), Deadline()};
    co_await wait;
    if (fx->IsComplete()) break;
    engine::Sequence failed = StepFailed("Assets/GameAssets/Fx/fx_caidai.prefab");
    co_await std::move(failed);
  }

  // 8, 9. The main screens, one page load at a time.
  transitionStep = 8;
  OpenMainScreen();
  PagesLoaded main;
  co_await main;
  transitionStep = 9;
  OpenTopBar();
  PagesLoaded top;
  co_await top;

  // 10.
  transitionStep = 0;
  isLoadNextLevel = false;
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
}
