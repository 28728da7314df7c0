/*
 * Gives each test an empty assets folder of its own and points the engine at it before the asset
 * system is reset. Tests write files, make requests, then step frames to let the work finish.
 * Teardown resets the asset system and paths before deleting the folder.
 */
#pragma once
// A temporary assets folder, a world and a frame loop stepped in quarter seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/AssetSystem.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scene/World.h"

class AssetWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("diner-fw-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "GameAssets");
    engine::Paths::SetAssetsDir(root_);
    engine::AssetSystem::Reset();
  }
  void TearDown() override {
    engine::AssetSystem::Reset();
    engine::Paths::Reset();
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& rel, const std::string& text) {
    const auto p = root_ / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before any
    // request. Writing again replaces the content.
    std::ofstream(p) << text;
  }
  // A prefab file whose root is named `name`.
  void WritePrefab(const std::string& rel, const std::string& name) {
    Write(rel,
          R"({"kind":"prefab","version":1,"root":{"name":")" + name + R"(","children":[{"name":"Body"}]}})");
  }
  void Frame() { loop_.Tick(kStep); }
  void Seconds(double s) {
    // Rounds to the nearest whole frame: 10.5 seconds gives 42, while 0.1 gives none.
    for (int i = 0, n = static_cast<int>(s / kStep + 0.5); i < n; ++i) Frame();
  }

  static constexpr double kStep = 0.25;
  std::filesystem::path root_;
  // Must stay above the loop, which is constructed from it.
  engine::World world_;
  engine::FrameLoop loop_{world_};
};
