/*
 * Puts each save test into a known state before GameData touches the disk. SetUp makes the folder,
 * loads the small tables and resets GameData, but leaves Init to the test, which can first place
 * good or damaged files with WriteFile. The path helpers and FilesStartingWith then show what a
 * save left behind.
 */
#pragma once
// A temporary data folder, a pinned wall clock and small config tables for the save tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "support/GameFolder.h"

namespace savetest {

// 2024-03-15 12:00:00 UTC; the zone is pinned to UTC so local = UTC.
constexpr int64_t kNoonSeconds = 1710504000;

inline std::map<std::string, std::string> Tables() {
  std::map<std::string, std::string> t;
  // Every table name gets an empty array first, so Init finds text for each one; only the tables
  // filled below have rows.
  for (const std::string& name : ConfigManager::TableNames()) t[name] = "[]";
  t["config"] = R"([{"Id":1,"Key":"AdDouble","value":"2"},{"Id":2,"Key":"AdDouble_TimeMax","value":"1800"},
                    {"Id":3,"Key":"LeaderModel","value":"99"}])";
  t["level"] = R"([{"Id":1,"DefaultCash":500,"Reward":""},{"Id":2,"DefaultCash":2000,"Reward":"3,2"},
                   {"Id":3,"DefaultCash":9000,"Reward":"4,1"}])";
  t["model"] =
      R"([{"Id":1,"Type":2,"Level":1,"ModelPrefab":"7"},{"Id":2,"Type":2,"Level":2,"ModelPrefab":"8"}])";
  t["equip"] = R"([{"Id":1,"Quality":1,"Type":1},{"Id":2,"Quality":3,"Type":1},{"Id":3,"Quality":5,"Type":1},
                   {"Id":4,"Quality":2,"Type":2},{"Id":5,"Quality":4,"Type":3}])";
  t["treasure"] = R"([{"Id":1,"DefaultLevel":1},{"Id":2,"DefaultLevel":3}])";
  t["store"] = R"([{"Id":1},{"Id":2}])";
  t["signin"] = R"([{"Id":1},{"Id":2},{"Id":3},{"Id":4},{"Id":5},{"Id":6},{"Id":7}])";
  return t;
}

inline std::string ReadFile(const std::filesystem::path& p) { return testsupport::ReadText(p); }

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  // The stream is a temporary that closes at the end of the statement, so the bytes can be read
  // back at once. Binary mode keeps damaged content exactly as given.
  std::ofstream(p, std::ios::binary) << text;
}

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("diner-save", kNoonSeconds);
    dir = folder_->dir;
    // The small tables leave columns out, which the reader reports.
    engine::Log::SetStderr(false);
    ConfigManager::Init(Tables());
    engine::Log::SetStderr(true);
    GameData::Reset();
  }
  void TearDown() override { folder_.reset(); }

  std::filesystem::path SavePath() const { return dir / "PlayerData.data"; }
  std::filesystem::path BackupPath() const { return dir / "PlayerData.data.bak"; }
  // Files whose name starts with `prefix`.
  std::vector<std::filesystem::path> FilesStartingWith(const std::string& prefix) const {
    // The order of a directory listing is unspecified, so check the size before relying on an
    // index. A short prefix matches more: "PlayerData.data" also finds the backup.
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
    return out;
  }
  // Init, then the first save written.
  void StartAndSave() {
    // The order matters: Init provides the record, SaveLastLoginTime changes it, and the file is
    // expected once EndOfFrame has run.
    GameData::Init();
    GameData::SaveLastLoginTime();
    GameData::EndOfFrame();
  }

  std::filesystem::path dir;

 private:
  std::optional<testsupport::GameFolder> folder_;
};

}  // namespace savetest
