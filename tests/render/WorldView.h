#pragma once
// An offscreen app that draws the world, for picture tests: the shipped restaurants under
// the game's camera rig, prefab instances, and the drawn frame read back. Dropping it
// forgets the engine's and the camera's process-wide state, so the next test starts clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scenefile/SceneBuilder.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/shell/CameraManager.h"
#include "render/Picture.h"

namespace testsupport {

inline const std::filesystem::path kShippedAssets = std::filesystem::path(DINER_SOURCE_DIR) / "assets";

class WorldView {
 public:
  // Check ok() before use; `dataDir` is emptied now and when the view goes.
  WorldView(std::filesystem::path dataDir, int w, int h) : dir_(std::move(dataDir)) {
    std::filesystem::remove_all(dir_);
    engine::AppOptions o;
    o.backend = engine::Backend::Offscreen;
    o.windowWidth = w;
    o.windowHeight = h;
    o.dataDir = dir_.string();
    o.assetsDir = kShippedAssets.string();
    app_ = std::make_unique<engine::App>(o);
    ok_ = app_->Init();
    if (ok_) engine::WorldRenderer::Install(*app_);
  }
  ~WorldView() {
    CameraManager::SetLevelSource({});
    app_.reset();
    engine::AssetSystem::Reset();
    engine::SceneLoads::Reset();
    engine::Prefs::Unload();
    engine::Paths::Reset();
    std::filesystem::remove_all(dir_);
  }
  WorldView(const WorldView&) = delete;
  WorldView& operator=(const WorldView&) = delete;

  bool ok() const { return ok_; }
  std::string error() const { return app_->error(); }
  engine::App& app() { return *app_; }

  // A shipped restaurant's scene as the game shows it: the level camera at its start depth
  // and size. Null, with a failure recorded, when the row or the scene is missing.
  const LevelConfig* LoadLevel(int level) {
    ConfigManager::Init(kShippedAssets);
    const LevelConfig* row = ConfigManager::TryGetLevelConfig(level);
    EXPECT_NE(row, nullptr) << "no level row " << level;
    if (!row) return nullptr;
    CameraManager::SetLevelSource([row] { return row; });
    CameraManager* cm = CameraManager::CreateRig();
    cm->Reset();
    cm->SetSize(row->CameraSize);
    const auto h = engine::SceneLoads::Load("Assets/GameAssets/Scene/" + row->LevelMap + ".scene");
    EXPECT_TRUE(app_->StepUntil([&] { return engine::SceneLoads::IsDone(h); }, 20));
    EXPECT_FALSE(engine::SceneLoads::Failed(h)) << row->LevelMap;
    return engine::SceneLoads::Failed(h) ? nullptr : row;
  }
  // An instance of the prefab at "Assets/GameAssets/<key>", placed at `at`.
  engine::GameObject* Instance(const std::string& key, engine::Vec3 at) {
    const auto h = engine::AssetSystem::Load("Assets/GameAssets/" + key);
    engine::AssetSystem::WaitForCompletion(h);
    auto prefab = engine::AssetAs<engine::Prefab>(engine::AssetSystem::Result(h));
    EXPECT_TRUE(prefab) << key;
    if (!prefab) return nullptr;
    engine::GameObject* go = engine::SceneBuilder::Instantiate(prefab->doc(), prefab->key(), nullptr);
    if (go) go->transform().SetPosition(at);
    return go;
  }
  // The frame drawn last.
  Picture Grab() {
    return Picture::Read(app_->renderer(), app_->renderContext().width, app_->renderContext().height);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<engine::App> app_;
  bool ok_ = false;
};

}  // namespace testsupport
