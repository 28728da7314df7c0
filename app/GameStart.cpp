#include "app/GameStart.h"

#include <ostream>

#include "engine/core/Paths.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "game/config/CheckConfig.h"
#include "game/data/GameData.h"
#include "game/screens/AutoPlayer.h"
#include "game/screens/Loading.h"
#include "game/screens/MainPage.h"
#include "game/screens/QuitPage.h"
#include "game/screens/TopPage.h"
#include "game/shell/CameraManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/PlayerActions.h"
#include "game/ui/UIManager.h"
#include "game/util/CountDown.h"

GameApp::Hooks ShippedHooks(const GameOptions& options) {
  GameApp::Hooks hooks;
  hooks.setConstPage = [] { UIManager::SetConstPageAsync<MainPage>(); };
  hooks.setTopPage = [] { UIManager::SetTopPageAsync<TopPage>(); };
  if (const std::optional<int> chosen = options.level)
    hooks.onSaveLoaded = [level = *chosen] { PlayerActions::MoveToLevel(level); };
  return hooks;
}

void StartGame(engine::App& app, const GameOptions& options, GameApp::Hooks hooks) {
  app.loop().AddEndOfFrame(&GameData::EndOfFrame);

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
  if (options.autoplay) {
    engine::GameObject* player = engine::GameObject::Create("AutoPlayer");
    engine::GameObject::DontDestroyOnLoad(player);
    player->AddComponent<AutoPlayer>();
  }
  MainPage::Register();
  TopPage::Register();
  BackKey::Create();
  // The tables, the save record and the level follow from GameApp's first frame.
  GameApp::Create(std::move(hooks));
}

int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out) {
  if (!options.assetsDir.empty()) engine::Paths::SetAssetsDir(options.assetsDir);
  return RunCheckConfig(engine::Paths::AssetsDir(), out);
}
