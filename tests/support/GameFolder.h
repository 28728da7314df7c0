#pragma once
// What the game-state tests share: the shipped config tables as texts, and a temporary data
// folder under a pinned wall clock that forgets the game's statics when it goes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"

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
// pinned at `utcSeconds` in a zone of offset 0. Going, it resets the save record, the
// tables, the constants, the clock and the paths, and removes the folder.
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
    GameData::Reset();
    ConfigManager::Clear();
    GameConst::Reset();
    engine::WallClock::Reset();
    engine::Paths::Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  std::filesystem::path dir;
};

}  // namespace testsupport
