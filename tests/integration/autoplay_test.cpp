// A new player in a restaurant, played by the autoplayer for half an hour of game time on
// the built executable; then a second run loads the save it left. Restaurant 1 is built out
// and left for restaurant 2 within the half hour (and played ten minutes more). And every restaurant's half
// hour hears every event it raises.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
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
  int endLevel;       // where the run ends: built out, the player moves on
  // The later restaurants' balance lets this player star its last stations after about 40
  // minutes (the walking restaurants 6 and 8 as the drive-through 7): those play longer; so
  // does restaurant 1, left after about 23 minutes, for restaurant 2 to star its stations.
  int seconds = 1800;
  friend void PrintTo(const Restaurant& r, std::ostream* os) { *os << r.name; }
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The error lines of a run's log, one string.
std::string ErrorLines(const fs::path& log) {
  std::string out;
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);)
    if (line.find("[error]") != std::string::npos) out += line + "\n";
  return out;
}

class AutoPlay : public ::testing::TestWithParam<Restaurant> {};

TEST_P(AutoPlay, PlayEarnsOpensEveryStationWithAStarAndTheSaveReloads) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const Restaurant& r = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("diner-autoplay-" + std::to_string(r.level) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string common = " --headless --seed 1 --dt 0.05 --report --level " + std::to_string(r.level) +
                             " --data-dir " + dir.string();

  const testsupport::DinerRun played =
      testsupport::RunDiner("--seconds " + std::to_string(r.seconds) + " --autoplay" + common);
  ASSERT_EQ(played.code, 0) << played.out;
  const nlohmann::json report = testsupport::LastReport(played.out);
  ASSERT_TRUE(report.is_object()) << played.out;
  const std::string dump = report.dump();
  EXPECT_GE(report["seconds"].get<double>(), r.seconds - 1.0);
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
                         ::testing::Values(Restaurant{"One", 1, 1, true, 2, 2400},
                                           Restaurant{"ThreeKitchenApart", 3, 2, false, 3},
                                           Restaurant{"FourDriveThrough", 4, 2, false, 4},
                                           Restaurant{"SevenDriveThrough", 7, 2, false, 7, 2400}),
                         [](const ::testing::TestParamInfo<Restaurant>& i) {
                           return std::string(i.param.name);
                         });

// Half an hour of autoplay in each restaurant: customers or cars served, and in the log no
// event that nobody listens to, nor any other error.
class EveryRestaurant : public ::testing::TestWithParam<int> {};

TEST_P(EveryRestaurant, HalfAnHourOfPlayServesAndLogsNoEventWithoutAListener) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const int level = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("diner-events-" + std::to_string(level) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const testsupport::DinerRun run =
      testsupport::RunDiner("--headless --seed 2 --dt 0.05 --report --autoplay --seconds 1800 --level " +
                            std::to_string(level) + " --data-dir " + dir.string());
  ASSERT_EQ(run.code, 0) << run.out;
  const nlohmann::json report = testsupport::LastReport(run.out);
  ASSERT_TRUE(report.is_object()) << run.out;
  // The clocks', bubbles' and groups' events were raised all along.
  EXPECT_GT(report["customersServed"].get<int64_t>(), 50) << report.dump();
  EXPECT_GT(report["unitsDelivered"].get<int64_t>(), report["customersServed"].get<int64_t>())
      << report.dump();
  const std::string log = ReadFile(dir / "diner.log");
  ASSERT_FALSE(log.empty()) << "no log at " << dir;
  EXPECT_EQ(log.find("找不到事件"), std::string::npos) << ErrorLines(dir / "diner.log");
  EXPECT_EQ(ErrorLines(dir / "diner.log"), "");
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryRestaurant, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return "Level" + std::to_string(i.param);
                         });

}  // namespace
