#include "game/screens/GameApp.h"

#include <charconv>
#include <exception>
#include <string>

#include "engine/app/Application.h"
#include "engine/app/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Camera.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConstConfig.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/Loading.h"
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

bool GameApp::checkHasOfflineReward() {
  const GameConstConfig* row = ConfigManager::GetGameConstConfig("Offline_Start");
  if (!row) return false;
  uint32_t threshold = 0;
  const char* first = row->value.data();
  const char* last = first + row->value.size();
  auto [end, ec] = std::from_chars(first, last, threshold);
  if (ec != std::errc() || end != last) {
    // A broken threshold must not pay a reward on every tick: treat it as no reward.
    engine::Log::Error("Offline_Start: {} is not a whole number of seconds", row->value);
    return false;
  }
  return GameData::GetOfflineTime() >= int64_t{threshold};
}

void GameApp::checkOfflineReward() {
  if (!checkHasOfflineReward()) return;
  if (hooks.offlinePageOpen && hooks.offlinePageOpen()) {
    EventSystem::CallEvent(GameEventCode::UpdateOfflinePageInfo);
  } else if (hooks.openOfflinePage) {
    hooks.openOfflinePage();
  }
}

void GameApp::FixedUpdate() {
  if (!GameData::IsInit) return;
  hasOfflineReward = checkHasOfflineReward();
  if (hasOfflineReward) return;
  nowSeconds = TimeTool::GetLocalTimeStamp();
  dur = nowSeconds - GameData::lastOfflineTime();
  if (static_cast<float>(dur) > duration) GameData::SaveLastLoginTime();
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
