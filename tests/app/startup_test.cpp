// The diner executable brought up with the game: the config check, a missing table at
// start-up, and a headless run that writes the save file and finds it again next time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/GameFolder.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;
using testsupport::ReadText;
using testsupport::RunDiner;

namespace {

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("diner-app-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// An assets folder holding only the shipped tables, less `missing`.
fs::path TablesWithout(const std::string& missing) {
  fs::path root = TempDir("assets-" + missing);
  fs::create_directories(root / "GameAssets");
  fs::copy(fs::path(DINER_SOURCE_DIR) / "assets/GameAssets/Config", root / "GameAssets/Config",
           fs::copy_options::recursive);
  fs::remove(root / "GameAssets/Config" / (missing + ".json"));
  return root;
}

// An assets folder holding only the shipped tables, with `name` holding `text`.
fs::path TablesWith(const std::string& name, const std::string& text) {
  fs::path root = TablesWithout(name);
  std::ofstream(root / "GameAssets/Config" / (name + ".json")) << text;
  return root;
}

}  // namespace

TEST(DinerStartup, CheckConfigPassesOnTheShippedTablesAndNamesAMissingOne) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  auto ok = RunDiner("--check-config");
  EXPECT_EQ(ok.code, 0) << ok.out;
  EXPECT_NE(ok.out.find("12 tables loaded, 0 error lines"), std::string::npos) << ok.out;

  auto missing = RunDiner("--check-config --assets " + TablesWithout("star").string());
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.out.find("star.json"), std::string::npos) << missing.out;
}

TEST(DinerStartup, AMissingTableStopsTheGameWithAMessageNamingIt) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  fs::path data = TempDir("missing-table");
  auto run = RunDiner("--headless --frames 5 --data-dir " + data.string() + " --assets " +
                      TablesWithout("level").string());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("diner: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("level.json"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(data / "PlayerData.data"));
}

TEST(DinerStartup, AHeadlessRunSavesAndTheNextRunLoadsThatPlayer) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  fs::path data = TempDir("save");
  auto first = RunDiner("--headless --seconds 3 --seed 7 --data-dir " + data.string());
  ASSERT_EQ(first.code, 0) << first.out;
  ASSERT_TRUE(fs::exists(data / "PlayerData.data"));
  const std::string saved = ReadText(data / "PlayerData.data");
  EXPECT_EQ(saved.rfind("{\"lastOfflineTime\":", 0), 0u) << saved;
  EXPECT_NE(saved.find("\"level\":1,"), std::string::npos) << saved;

  auto second = RunDiner("--headless --seconds 1 --seed 7 --data-dir " + data.string());
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(second.out.find("a new player starts"), std::string::npos) << second.out;
}

// A run that ends before the level's models have loaded still ends cleanly, with its
// report (the loads it started must not outlive it).
TEST(DinerStartup, ARunEndingDuringTheLevelBuildExitsCleanlyWithItsReport) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  fs::path data = TempDir("short");
  auto run = RunDiner("--headless --frames 3 --report --data-dir " + data.string());
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_NE(run.out.find("{\"seconds\":"), std::string::npos) << run.out;
}

// The game cannot run on a table it cannot read or that has no rows: it stops at start-up
// as for a missing table, with one line naming the file; the check fails on it too, and on
// any error line.
TEST(DinerStartup, AnEmptyOrUnparseableTableStopsTheGameAndFailsTheCheck) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "[]", "has no rows"},
      {"unparseable", "[{\"Id\":1,", "is not a JSON array of row objects"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path assets = TablesWith("level", c.text);
    const std::string line =
        "config table " + (assets / "GameAssets/Config/level.json").string() + " " + c.says;
    fs::path data = TempDir(std::string("table-") + c.name);
    auto run = RunDiner("--headless --frames 5 --data-dir " + data.string() + " --assets " + assets.string());
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("diner: " + line + "\n"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(data / "PlayerData.data"));
    auto check = RunDiner("--check-config --assets " + assets.string());
    EXPECT_EQ(check.code, 1) << check.out;
    EXPECT_TRUE(check.out.ends_with(line + "\n")) << check.out;
  }
  // A bad cell is an error line: the game plays on with its default, the check fails.
  auto badCell = RunDiner("--check-config --assets " +
                          TablesWith("star", R"([{"Id":1,"Level":"ten","CommodityIncome":1,"NewFacility":0,)"
                                             R"("Item":"","Text":""}])")
                              .string());
  EXPECT_EQ(badCell.code, 1) << badCell.out;
  EXPECT_NE(badCell.out.find("star.json: 1 error line\n"), std::string::npos) << badCell.out;
}
