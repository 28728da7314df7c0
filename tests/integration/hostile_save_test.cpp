// Saves edited to hold values no play can reach, loaded by the built executable and played
// by the autoplayer: each run ends on time, sells, and reports a state within the tables.
// And a two-minute autoplay of a new player ends with nothing leaked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "game/numbers/BigDecimal.h"
#include "integration/Report.h"
#include "support/GameFolder.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Under the sanitizers, leaks make the run fail; a run that hangs is stopped.
const std::string kEnv = "env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=" +
                         std::string(DINER_SOURCE_DIR) +
                         "/scripts/lsan.supp:print_suppressions=0 timeout 300";

// The process id keeps test programs running at once apart, and `name` does the same for the cases
// inside one. Leftovers are removed first, so the game finds an empty folder and starts a new
// player. Callers remove the folder at the end of their test, so a failed ASSERT leaves its save
// behind to look at.
fs::path Folder(const std::string& name) {
  const fs::path d = fs::temp_directory_path() / ("diner-hostile-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The cap is read from the game's own table, so rebalancing the table needs no change here. An Id
// without a row gives -1, and a station at level 0 or above then fails the comparison instead of
// slipping through.
int MaxCommodityLevel(int level) {
  std::ifstream in(DINER_SOURCE_DIR "/assets/GameAssets/Config/level.json");
  for (const auto& row : json::parse(in))
    if (row["Id"] == level) return row["MaxCommodityLevel"].get<int>();
  return -1;
}

// `edit` changes the parsed save in place, between the run that wrote it and the run that loads
// it. `name` becomes both the test's suffix and part of the folder name, so it must be unique and
// hold only letters, digits or underscores.
struct Hostile {
  const char* name;
  std::function<void(json&)> edit;
  friend void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }
};

class HostileSave : public ::testing::TestWithParam<Hostile> {};

// Three runs share one data folder: the first writes a genuine save, the second plays the edited
// one, and the third loads what the second left. None may be dropped or moved, since each reads
// the file of the one before.
TEST_P(HostileSave, LoadsIntoAPlayableBoundedState) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  const fs::path dir = Folder(GetParam().name);
  const std::string common = " --headless --seed 3 --dt 0.05 --report --data-dir " + dir.string();
  // A player of restaurant 1 a few seconds in, as the game saved it.
  const auto first = testsupport::RunDiner("--seconds 5 --level 1" + common, kEnv);
  ASSERT_EQ(first.code, 0) << first.out;
  json save = json::parse(testsupport::ReadText(dir / "PlayerData.data"));
  GetParam().edit(save);
  // The unnamed stream is closed at the end of this statement, so the whole file is on disk before
  // the next run opens it.
  std::ofstream(dir / "PlayerData.data") << save.dump();
  // A backup from the first run would still hold the unedited values, and loading it would bypass
  // the edit.
  fs::remove(dir / "PlayerData.data.bak");

  // No --level is passed, so the choice of restaurant is left to the save.
  const auto played = testsupport::RunDiner("--seconds 120 --autoplay" + common, kEnv);
  ASSERT_EQ(played.code, 0) << played.out.substr(0, 4000);
  // Shows that the edit reached the loader; a misspelled key would otherwise pass as an ordinary
  // game. Every new case must therefore cause at least one such warning.
  EXPECT_NE(played.out.find("[warning] Save: "), std::string::npos) << "nothing was clamped";
  EXPECT_EQ(played.out.find("金币异常"), std::string::npos) << played.out.substr(0, 4000);
  const json report = testsupport::LastReport(played.out);
  ASSERT_TRUE(report.is_object()) << played.out.substr(0, 4000);
  const std::string dump = report.dump();
  EXPECT_EQ(report["level"], 1) << dump;
  EXPECT_GE(BigDecimal(report["gold"].get<std::string>()), BigDecimal::ZERO) << dump;
  // goldCredited counts this run's earnings, not the gold loaded from the save, so it must rise
  // above zero whatever the edit did to `_gold`.
  EXPECT_GT(BigDecimal(report["goldCredited"].get<std::string>()), BigDecimal::ZERO)
      << "nothing sold: " << dump;
  // A set drops repeats, so equal sizes mean no id is listed twice. The 250 entries of
  // RepeatedUpgrades, kept as they are, would compare 5 with 250.
  const std::vector<int> upgrades = report["upgrades"];
  EXPECT_EQ(std::set<int>(upgrades.begin(), upgrades.end()).size(), upgrades.size()) << dump;
  EXPECT_LT(report["customers"].get<int>(), 50) << dump;
  EXPECT_LT(report["staff"].get<int>(), 20) << dump;
  for (const auto& s : report["stations"]) EXPECT_LE(s["level"].get<int>(), MaxCommodityLevel(1)) << dump;

  // What the run saved reads back without a clamp: the state it played was bounded.
  const auto again = testsupport::RunDiner("--seconds 1" + common, kEnv);
  ASSERT_EQ(again.code, 0) << again.out;
  EXPECT_EQ(again.out.find("[warning] Save: "), std::string::npos) << again.out;
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Values, HostileSave,
    ::testing::Values(
        Hostile{"HugeStationLevel",
                [](json& s) {
                  // One station whose two counters are the largest 32-bit int, so adding even 1 to
                  // either would overflow. The outer braces are the array's element list and the
                  // next pair makes the object.
                  s["buildDatas"] = json::array({{{"index", 0},
                                                  {"isUnlock", true},
                                                  {"lv", 2147483647},
                                                  {"curProductionCount", 2147483647},
                                                  {"unlockProductionMonos", {0, 1, 2, 3}}}});
                }},
        Hostile{"NegativeGold", [](json& s) { s["_gold"] = "-5000"; }},
        Hostile{"RepeatedUpgrades",
                [](json& s) {
                  // Five ids fifty times over: 250 entries, 5 of them distinct.
                  json ids = json::array();
                  for (int i = 0; i < 50; ++i)
                    for (int id : {1, 2, 3, 4, 9}) ids.push_back(id);
                  s["upGradeDatas"] = ids;
                  s["_gold"] = "0";
                }},
        Hostile{"FarFutureMoments",
                [](json& s) {
                  s["lastOfflineTime"] = s["levelStartTime"] = int64_t{9300000000000000};
                  // At INT64_MAX, adding any positive duration overflows.
                  s["activeSkillData"] = {{"ConfigId", 0}, {"OpenTime", INT64_MAX}, {"CdTime", INT64_MAX}};
                  s["boostRemainTime"] = 40.0;
                }},
        Hostile{"FarPastMoments",
                [](json& s) {
                  s["lastOfflineTime"] = s["levelStartTime"] = int64_t{-9300000000000000};
                  // The mirror case: taking INT64_MIN away from a present time of zero or more
                  // overflows, just as taking a positive duration from it does.
                  s["activeSkillData"] = {{"ConfigId", 0}, {"OpenTime", INT64_MIN}, {"CdTime", INT64_MIN}};
                }}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

struct Restaurant {
  const char* name;
  int level;
  friend void PrintTo(const Restaurant& r, std::ostream* os) { *os << r.name; }
};

class TwoMinuteAutoplay : public ::testing::TestWithParam<Restaurant> {};

// The leak check runs when the process ends: a handle that keeps itself alive, or a load
// that outlives its run, makes the exit code non-zero.
TEST_P(TwoMinuteAutoplay, EndsCleanlyWithNothingLeaked) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "diner is not built";
  const fs::path dir = Folder(std::string("autoplay-") + GetParam().name);
  const auto run = testsupport::RunDiner("--headless --autoplay --seconds 120 --seed 2 --report --level " +
                                             std::to_string(GetParam().level) + " --data-dir " + dir.string(),
                                         kEnv);
  EXPECT_EQ(run.code, 0) << run.out.substr(0, 6000);
  // Searched for separately because a non-zero exit code has other causes too, such as a crash or
  // the timeout.
  EXPECT_EQ(run.out.find("LeakSanitizer"), std::string::npos) << run.out.substr(0, 6000);
  const json report = testsupport::LastReport(run.out);
  ASSERT_TRUE(report.is_object()) << run.out.substr(0, 4000);
  // Slightly under the 120 s asked for, as summed clock steps need not land exactly on it; a run
  // that stopped early still fails.
  EXPECT_GE(report["seconds"].get<double>(), 119.9);
  EXPECT_GT(report["customersServed"].get<int>(), 0);
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Restaurants, TwoMinuteAutoplay,
                         ::testing::Values(Restaurant{"One", 1}, Restaurant{"ThreeKitchenApart", 3}),
                         [](const ::testing::TestParamInfo<Restaurant>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
