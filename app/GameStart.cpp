#include "app/GameStart.h"

#include <cstdio>
#include <ostream>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/Object.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "game/config/CheckConfig.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/shell/CameraManager.h"
#include "game/sim/LevelManager.h"
#include "game/util/CountDown.h"

namespace {

// Writes the save record through to the disk when the player leaves: losing focus is the
// last moment a phone app is sure to run.
class SaveOnLeave : public engine::Component {
 public:
  void OnApplicationFocus(bool hasFocus) override {
    if (!hasFocus && GameData::IsInit) GameData::SaveToDisk();
  }
  void OnApplicationQuit() override {
    if (GameData::IsInit) GameData::SaveToDisk();
  }
};

int startFailure = 0;

void StartGame(engine::App& app) {
  try {
    ConfigManager::Init();
  } catch (const ConfigLoadError& e) {
    // The game cannot run without its tables: say which file and stop.
    engine::Log::Error("{}", e.what());
    std::fprintf(stderr, "diner: %s\n", e.what());
    startFailure = 1;
    engine::Application::Quit();
    return;
  }
  GameData::Init();
  engine::FrameLoop::AddEndOfFrame(&GameData::EndOfFrame);

  engine::GameObject* keeper = engine::GameObject::Create("SaveOnLeave");
  keeper->AddComponent<SaveOnLeave>();
  engine::GameObject::DontDestroyOnLoad(keeper);

  engine::RegisterSceneFileComponents();
  CountDown::Register();
  if (app.options().backend != engine::Backend::Headless) engine::WorldRenderer::Install(app);
  // Headless runs keep the user interface too: tests click its nodes by path.
  engine::ui::UISystem::Install(app);
  CameraManager::CreateRig();

  engine::GameObject* level = engine::GameObject::Create("LevelManager");
  engine::GameObject::DontDestroyOnLoad(level);
  level->AddComponent<LevelManager>()->Init();
}

}  // namespace

int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out) {
  if (!options.assetsDir.empty()) engine::Paths::SetAssetsDir(options.assetsDir);
  return RunCheckConfig(engine::Paths::AssetsDir(), out);
}

int RegisterGame(engine::App& app, std::ostream&) {
  app.SetStartHook(StartGame);
  app.SetEndHook([](engine::App&, int exitCode) { return startFailure != 0 ? startFailure : exitCode; });
  return -1;
}
