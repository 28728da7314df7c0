// A new player in a restaurant, played by the autoplayer for half an hour of game time on
// the built executable; then a second run loads the save it left. Restaurant 1 is built out
// and left for restaurant 2 within the half hour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "game/numbers/BigDecimal.h"
#include "integration/Report.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

struct Restaurant {
  const char* name;
  int level;
  int startingStaff;  // the protagonist, and a reception clerk where the kitchen is apart
  bool builtOut;      // every station reached its top level (the player moved on)
  int endLevel;       // where the half hour ends: built out, the player moves on
  friend void PrintTo(const Restaurant& r, std::ostream* os) { *os << r.name; }
};

class AutoPlay : public ::testing::TestWithParam<Restaurant> {};

TEST_P(AutoPlay, HalfAnHourEarnsOpensEveryStationWithAStarAndTheSaveReloads) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const Restaurant& r = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("diner-autoplay-" + std::to_string(r.level) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string common = " --headless --seed 1 --dt 0.05 --report --level " + std::to_string(r.level) +
                             " --data-dir " + dir.string();

  const testsupport::DinerRun played = testsupport::RunDiner("--seconds 1800 --autoplay" + common);
  ASSERT_EQ(played.code, 0) << played.out;
  const nlohmann::json report = testsupport::LastReport(played.out);
  ASSERT_TRUE(report.is_object()) << played.out;
  const std::string dump = report.dump();
  EXPECT_GE(report["seconds"].get<double>(), 1799.0);
  EXPECT_EQ(report["level"], r.endLevel);
  ASSERT_FALSE(report["restaurants"].empty()) << dump;
  EXPECT_EQ(report["restaurants"][0]["level"], r.level);
  // Moving on needs every station at its top level.
  EXPECT_EQ(report["restaurants"][0]["movedOnMinutes"].is_number(), r.builtOut) << dump;

  // The restaurant worked: customers came, were served and paid.
  const int64_t units = report["unitsDelivered"], orders = report["ordersCompleted"],
                served = report["customersServed"];
  EXPECT_GT(served, 50) << dump;
  EXPECT_GE(orders, served) << dump;
  EXPECT_GE(units, orders) << dump;
  EXPECT_GT(BigDecimal(report["goldCredited"].get<std::string>()), BigDecimal(100000)) << dump;

  // The player spent it: every station open with a star, upgrades bought, staff hired and opened.
  ASSERT_FALSE(report["stations"].empty());
  for (const auto& s : report["stations"]) {
    EXPECT_TRUE(s["unlocked"].get<bool>()) << s.dump();
    EXPECT_GE(s["stars"].get<int>(), 1) << s.dump();
  }
  EXPECT_FALSE(report["upgrades"].empty()) << dump;
  EXPECT_GT(report["customers"].get<int>(), 1) << dump;
  EXPECT_GT(report["staffWorking"].get<int>(), r.startingStaff) << dump;

  // No autoplayer now, and --level of the restaurant it ended in keeps the save where it is.
  const std::string reloadArgs = " --headless --seed 1 --dt 0.05 --report --level " +
                                 std::to_string(r.endLevel) + " --data-dir " + dir.string();
  const testsupport::DinerRun reloaded = testsupport::RunDiner("--seconds 1" + reloadArgs);
  ASSERT_EQ(reloaded.code, 0) << reloaded.out;
  const nlohmann::json again = testsupport::LastReport(reloaded.out);
  ASSERT_TRUE(again.is_object()) << reloaded.out;
  EXPECT_EQ(again["level"], report["level"]);
  EXPECT_EQ(again["stations"], report["stations"]);
  EXPECT_EQ(again["upgrades"], report["upgrades"]);
  EXPECT_EQ(again["customers"], report["customers"]);
  EXPECT_EQ(again["staff"], report["staff"]);
  // Whatever the second run earned comes on top of the saved gold, to the unit.
  EXPECT_EQ(
      BigDecimal(again["gold"].get<std::string>()) - BigDecimal(again["goldCredited"].get<std::string>()),
      BigDecimal(report["gold"].get<std::string>()));
  if (again["goldCredited"] == "0") {
    EXPECT_EQ(again["goldText"], report["goldText"]);
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Restaurants, AutoPlay,
                         ::testing::Values(Restaurant{"One", 1, 1, true, 2},
                                           Restaurant{"ThreeKitchenApart", 3, 2, false, 3}),
                         [](const ::testing::TestParamInfo<Restaurant>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
