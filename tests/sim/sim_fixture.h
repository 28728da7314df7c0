#pragma once
// The shipped tables (some replaced by small ones per test), a fresh save record in a
// temporary data folder and a pinned clock.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scene/World.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/sim/LevelManager.h"
#include "support/GameFolder.h"
#include "support/Require.h"

namespace simtest {

using testsupport::ReadText;
using testsupport::ShippedTables;

class SimTest : public ::testing::Test {
 protected:
  // Loads the tables (the shipped ones with `overrides` in place) and starts a new save.
  void Start(const std::map<std::string, std::string>& overrides = {}) {
    std::map<std::string, std::string> t = ShippedTables();
    for (const auto& [k, v] : overrides) t[k] = v;
    engine::Log::SetStderr(false);
    ConfigManager::Init(t);
    engine::Log::SetStderr(true);
    GameData::Reset();
    GameData::Init();
  }

  void SetUp() override {
    folder_.emplace("diner-sim", int64_t{1710504000});
    dir = folder_->dir;
  }

  std::filesystem::path dir;

 private:
  // Goes with the fixture, after any world a derived fixture holds: the run's state is
  // forgotten once nothing of the run is left.
  std::optional<testsupport::GameFolder> folder_;
};

// SimTest with a world, its frame loop and the shipped assets.
class SceneTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    engine::Paths::SetAssetsDir(std::filesystem::path(DINER_SOURCE_DIR) / "assets");
    engine::AssetSystem::Reset();
  }
  void TearDown() override {
    engine::AssetSystem::Reset();
    SimTest::TearDown();
  }
  void Frame() { loop.Tick(1.0 / 60.0); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Loads "Assets/GameAssets/Scene/<map>.scene" additively and waits for it; ends the
  // calling test when it does not load.
  void LoadLevel(const std::string& map) {
    const auto h = engine::SceneLoads::Load("Assets/GameAssets/Scene/" + map + ".scene");
    for (int i = 0; i < 20 && !engine::SceneLoads::IsDone(h); ++i) Frame();
    DINER_REQUIRE(engine::SceneLoads::IsDone(h), map << " still loading after 20 frames");
    DINER_REQUIRE(!engine::SceneLoads::Failed(h), map << " failed to load");
    scene = engine::SceneLoads::GetScene(h);
  }
  // A new save in restaurant `level`, started as the shell starts it (the whole level
  // start on a persistent controller); returns once its managers run, else ends the
  // calling test.
  void StartRestaurant(int level = 1) {
    Start();
    GameData::playerData->level = level;
    engine::GameObject* go = engine::GameObject::Create("LevelManager");
    engine::GameObject::DontDestroyOnLoad(go);
    auto h = go->AddComponent<LevelManager>()->Init();
    for (int i = 0; i < 60 && !h.IsDone(); ++i) Frame();
    DINER_REQUIRE(h.IsDone(), "restaurant " << level << " still starting after 60 frames");
  }
  // A root object of the loaded level; null when there is none.
  engine::GameObject* Root(const std::string& name) const {
    for (auto* go : world.RootObjects(scene))
      if (go->name() == name) return go;
    return nullptr;
  }

  engine::World world;
  engine::FrameLoop loop{world};
  engine::Scene scene;
};

}  // namespace simtest
