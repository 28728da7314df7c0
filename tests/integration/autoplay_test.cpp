// Restaurant 1 from a new player, played by the autoplayer for half an hour of game time
// on the built executable; then the save it left is loaded by a second run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "integration/Report.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

TEST(AutoPlay, RestaurantOneHalfHourThenReload) {
  if (!testsupport::DinerBuilt()) GTEST_SKIP() << "the diner executable is not built";
  const fs::path dir = fs::temp_directory_path() / ("diner-autoplay-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string common = " --headless --seed 1 --dt 0.05 --report --data-dir " + dir.string();

  const testsupport::DinerRun played = testsupport::RunDiner("--seconds 1800 --autoplay" + common);
  ASSERT_EQ(played.code, 0) << played.out;
  const nlohmann::json report = testsupport::LastReport(played.out);
  ASSERT_TRUE(report.is_object()) << played.out;
  EXPECT_GE(report["seconds"].get<double>(), 1799.0);
  EXPECT_GT(report["frames"].get<int64_t>(), 0);
  EXPECT_EQ(report["level"], 1);
  ASSERT_FALSE(report["stations"].empty());
  // The player spent: a station beyond the first was unlocked and one was levelled up.
  int unlocked = 0, maxLevel = 0;
  for (const auto& s : report["stations"]) {
    unlocked += s["unlocked"].get<bool>() ? 1 : 0;
    maxLevel = std::max(maxLevel, s["level"].get<int>());
  }
  EXPECT_GE(unlocked, 2) << report.dump();
  EXPECT_GE(maxLevel, 2) << report.dump();

  // No autoplayer now: what the second run reports is what the save held.
  const testsupport::DinerRun reloaded = testsupport::RunDiner("--seconds 1" + common);
  ASSERT_EQ(reloaded.code, 0) << reloaded.out;
  const nlohmann::json again = testsupport::LastReport(reloaded.out);
  ASSERT_TRUE(again.is_object()) << reloaded.out;
  EXPECT_EQ(again["level"], report["level"]);
  EXPECT_EQ(again["stations"], report["stations"]);
  fs::remove_all(dir);
}

}  // namespace
