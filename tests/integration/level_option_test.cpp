// --level: the parser's range, and the built executable starting a new player in a chosen
// restaurant and moving a saved game to another.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "integration/Report.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

// The span only borrows `args`, which lives until the call returns; the texts themselves are
// literals and outlive it.
CommandLineResult Parse(std::vector<std::string_view> args) {
  return ParseGameCommandLine(std::span<const std::string_view>(args));
}

TEST(LevelOption, ParsesOneToEightAndRejectsTheRest) {
  // Without the option the level stays unset rather than defaulting to 1, so "not given" can be
  // told from a chosen restaurant.
  EXPECT_FALSE(Parse({}).options->game.level);
  for (auto [arg, want] : {std::pair{"1", 1}, {"8", 8}, {"3", 3}}) {
    auto r = Parse({"--level", arg});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->game.level, want);
  }
  EXPECT_EQ(Parse({"--level=4"}).options->game.level, 4);
  // Just outside both ends of the range, then signs, a word, a fraction and an empty value. "+2"
  // is refused although 2 itself is in range.
  for (std::string_view bad : {"0", "9", "-1", "+2", "x", "2.5", ""}) {
    auto r = Parse({"--level", bad});
    EXPECT_FALSE(r.options) << bad;
    EXPECT_NE(r.error.find("--level needs a restaurant number from 1 to 8"), std::string::npos) << r.error;
  }
  auto missing = Parse({"--level"});
  EXPECT_FALSE(missing.options);
  EXPECT_NE(missing.error.find("--level"), std::string::npos);
  EXPECT_NE(GameUsageText().find("--level N"), std::string::npos);
}

// The level table's opening gold of restaurant `id`.
int DefaultCash(int id) {
  std::ifstream in(DINER_SOURCE_DIR "/assets/GameAssets/Config/level.json");
  for (const auto& row : nlohmann::json::parse(in))
    if (row["Id"] == id) return row["DefaultCash"].get<int>();
  // Turned into the text "-1" by the caller, so a missing row does not pass for an opening gold of
  // 0.
  return -1;
}

TEST(LevelOption, ExecutableStartsAndMovesTheSave) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  // Rejected while parsing the command line, with exit code 2, so this run needs no data folder.
  auto bad = testsupport::RunDiner("--headless --level 0");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.out.find("diner: --level needs a restaurant number from 1 to 8, not '0'"), std::string::npos)
      << bad.out;
  EXPECT_NE(bad.out.find("usage: diner"), std::string::npos) << bad.out;

  const fs::path dir = fs::temp_directory_path() / ("diner-level-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // All the steps below use this one folder, so each starts from the save of the step before and
  // their order matters.
  const std::string common = " --headless --seconds 1 --report --data-dir " + dir.string();
  struct Step {
    const char* level;
    int want;
  };
  // A new player into 3, the save moved down to 2, kept at 2 when no level is given.
  for (const Step& s : {Step{"--level 3", 3}, Step{"--level 2", 2}, Step{"", 2}}) {
    auto run = testsupport::RunDiner(std::string(s.level) + common);
    ASSERT_EQ(run.code, 0) << run.out;
    const nlohmann::json report = testsupport::LastReport(run.out);
    ASSERT_TRUE(report.is_object()) << run.out;
    EXPECT_EQ(report["level"], s.want) << s.level;
    // Holds only because a one-second run without the autoplayer has earned and spent nothing yet.
    // It also shows that moving from 3 to 2 replaces the gold with restaurant 2's opening sum
    // instead of carrying it over.
    EXPECT_EQ(report["gold"], std::to_string(DefaultCash(s.want))) << s.level;
    EXPECT_FALSE(report["stations"].empty());
  }
  fs::remove_all(dir);
}

}  // namespace
