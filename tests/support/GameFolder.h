#pragma once
// What the game-state tests share: the shipped config tables as texts, and a temporary data
// folder under a pinned wall clock that ends the run's state when it goes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Paths.h"
#include "engine/core/RunState.h"
#include "engine/core/WallClock.h"
#include "game/config/ConfigManager.h"

namespace testsupport {

// The file's whole text; empty when it cannot be read.
inline std::string ReadText(const std::filesystem::path& p) { return engine::ReadTextFile(p).value_or(""); }

// Every table the game loads, read from the checkout's assets.
inline std::map<std::string, std::string> ShippedTables() {
  std::map<std::string, std::string> t;
  const std::filesystem::path dir = std::filesystem::path(DINER_SOURCE_DIR) / "assets/GameAssets/Config";
  for (const std::string& name : ConfigManager::TableNames()) t[name] = ReadText(dir / (name + ".json"));
  return t;
}

// An empty data folder of its own (unique per process and per instance) and the clock
// pinned at `utcSeconds` in a zone of offset 0. Going, it ends the run's process-wide
// state (the save record, the tables, the clock, the paths...: engine::RunState) and
// removes the folder; make it go after any world of the test.
class GameFolder {
 public:
  GameFolder(const std::string& prefix, int64_t utcSeconds) {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    engine::Paths::SetDataDir(dir);
    engine::WallClock::SetUtcMillis(utcSeconds * 1000);
    engine::WallClock::SetZoneOffset(0);
  }
  ~GameFolder() {
    engine::RunState::EndRun();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  std::filesystem::path dir;
};

}  // namespace testsupport
