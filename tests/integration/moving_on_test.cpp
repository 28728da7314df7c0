// A new player played by the autoplayer on the built executable through every restaurant:
// the report lists each restaurant's minutes, the timeline has one line per simulated minute
// and one per purchase, and the balance holds: every restaurant is moved on from in 20 to 60
// minutes with no wait over 60 s between purchases in its first ten. --timeline's errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "game/numbers/BigDecimal.h"
#include "integration/Report.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

// What the balance asks of each restaurant, from entering it.
constexpr double kMinMinutes = 20.0, kMaxMinutes = 60.0;
constexpr double kEarlySeconds = 600.0, kEarlyWaitSeconds = 60.0;

// One run shares the structure and the balance checks: a pass through the eight restaurants
// is most of what the suite's time costs here.
TEST(MovingOn, ANewPlayerPassesEveryRestaurantInTwentyToSixtyMinutesBuyingEveryMinuteAtFirst) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const fs::path dir = fs::temp_directory_path() / ("diner-moving-on-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path timeline = dir / "timeline.jsonl";
  constexpr int kMinutes = 340;  // restaurant 8 is left after about 300
  const testsupport::DinerRun played = testsupport::RunDiner(
      "--headless --autoplay --seed 1 --dt 0.05 --seconds " + std::to_string(kMinutes * 60) +
      " --report --data-dir " + dir.string() + " --timeline " + timeline.string());
  ASSERT_EQ(played.code, 0) << played.out.substr(0, 4000);
  const nlohmann::json report = testsupport::LastReport(played.out);
  ASSERT_TRUE(report.is_object());
  const std::string dump = report.dump();

  // One entry per restaurant, in order, each finished one with its times.
  const nlohmann::json& entries = report["restaurants"];
  EXPECT_GE(entries.size(), 9u) << dump;
  double entered = 0.0;
  for (size_t i = 0; i < std::min<size_t>(8, entries.size()); ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& r = entries[size_t(i)];
    EXPECT_EQ(r["level"], int(i) + 1);
    EXPECT_GE(r["enteredMinute"].get<double>(), entered - 0.05);  // minutes rounded to 0.01
    bool finished = true;
    for (const char* key : {"stationsUnlockedMinutes", "upgradesBoughtMinutes", "stationsTopMinutes",
                            "costReachedMinutes", "movedOnMinutes"})
      if (!r[key].is_number()) {
        ADD_FAILURE() << key << " missing: " << r.dump();
        finished = false;
      }
    if (!finished) continue;
    const double moved = r["movedOnMinutes"];
    EXPECT_LE(r["stationsUnlockedMinutes"].get<double>(), r["stationsTopMinutes"].get<double>());
    EXPECT_LE(r["upgradesBoughtMinutes"].get<double>(), moved);
    EXPECT_LE(r["stationsTopMinutes"].get<double>(), moved);
    EXPECT_LE(r["costReachedMinutes"].get<double>(), moved);
    // The balance: neither a rush nor a grind, walking restaurants and drive-throughs alike.
    EXPECT_GE(moved, kMinMinutes) << r.dump();
    EXPECT_LE(moved, kMaxMinutes) << r.dump();
    // The next restaurant starts where this one was left.
    if (i + 1 < entries.size()) {
      EXPECT_NEAR(entries[i + 1]["enteredMinute"].get<double>(), r["enteredMinute"].get<double>() + moved,
                  0.05);
    }
    entered = r["enteredMinute"].get<double>() + moved;
  }
  if (entries.size() > 8) {
    EXPECT_EQ(entries[8]["level"], 1);  // the game starts over
  }

  // One line a minute: the restaurant it was in, the gold, the credited gold and its rise;
  // between them one line per event.
  std::ifstream in(timeline);
  std::vector<nlohmann::json> minutes, events;
  for (std::string line; std::getline(in, line);) {
    nlohmann::json l = nlohmann::json::parse(line);
    (l.contains("event") ? events : minutes).push_back(std::move(l));
  }
  ASSERT_EQ(minutes.size(), size_t(kMinutes));
  BigDecimal credited(0);
  for (size_t m = 0; m < minutes.size(); ++m) {
    const nlohmann::json& l = minutes[m];
    ASSERT_EQ(l["minute"], m + 1);
    const BigDecimal now(l["goldCredited"].get<std::string>());
    EXPECT_EQ(now - credited, BigDecimal(l["incomePerMinute"].get<std::string>())) << l.dump();
    EXPECT_GE(BigDecimal(l["gold"].get<std::string>()), BigDecimal(0));
    credited = now;
  }
  EXPECT_EQ(minutes.back()["level"], report["level"]);
  EXPECT_EQ(minutes.back()["goldCredited"], report["goldCredited"]);

  // The events of the first pass, restaurant by restaurant: the waits between purchases
  // (from entering, and up to moving on) in each restaurant's first ten minutes.
  struct Pass {
    double entered = -1.0, movedOn = -1.0;
    std::vector<double> purchases;  // seconds of the run
    std::string enteredLine;
  };
  std::map<int, Pass> pass;
  int level = 0;
  double previous = 0.0;
  for (const nlohmann::json& e : events) {
    const std::string kind = e["event"];
    const double at = e["seconds"];
    EXPECT_GE(at, previous) << e.dump();  // in the order they happened
    previous = at;
    if (kind == "entered") {
      level = e["level"];
      if (pass.count(level)) break;  // the second pass
      pass[level].entered = at;
      pass[level].enteredLine = e.dump();
    } else if (kind == "movedOn") {
      pass[level].movedOn = at;
    } else if (kind == "unlock" || kind == "levelUp" || kind == "upgrade") {
      EXPECT_EQ(e["level"], level) << e.dump();
      pass[level].purchases.push_back(at);
    }
  }
  EXPECT_EQ(pass.size(), 8u);
  for (const auto& [lv, p] : pass) {
    SCOPED_TRACE("restaurant " + std::to_string(lv) + ", entered " + p.enteredLine);
    ASSERT_GE(p.entered, 0.0);
    EXPECT_GT(p.purchases.size(), 50u);
    std::vector<double> marks{p.entered};
    marks.insert(marks.end(), p.purchases.begin(), p.purchases.end());
    if (p.movedOn > p.entered) marks.push_back(p.movedOn);
    for (size_t k = 1; k < marks.size(); ++k) {
      if (marks[k - 1] - p.entered >= kEarlySeconds) break;
      EXPECT_LE(marks[k] - marks[k - 1], kEarlyWaitSeconds)
          << "a wait from " << marks[k - 1] - p.entered << " s in";
    }
  }
  fs::remove_all(dir);
}

TEST(MovingOn, TheTimelineNeedsAFileItCanWrite) {
  const auto parse = [](std::vector<std::string_view> args) {
    return ParseGameCommandLine(std::span<const std::string_view>(args));
  };
  const CommandLineResult ok = parse({"--timeline", "balance.jsonl"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_EQ(ok.options->game.timeline, "balance.jsonl");
  EXPECT_TRUE(parse({}).options->game.timeline.empty());
  for (const std::vector<std::string_view>& bad :
       {std::vector<std::string_view>{"--timeline"}, std::vector<std::string_view>{"--timeline="}}) {
    const CommandLineResult r = parse(bad);
    EXPECT_FALSE(r.options);
    EXPECT_NE(r.error.find("--timeline needs a file name"), std::string::npos) << r.error;
  }

  ASSERT_TRUE(testsupport::DinerBuilt());
  const fs::path dir = fs::temp_directory_path() / ("diner-timeline-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const testsupport::DinerRun r =
      testsupport::RunDiner("--headless --seconds 1 --data-dir " + dir.string() + " --timeline " +
                            (dir / "no/such/folder/t.jsonl").string());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write the timeline to"), std::string::npos) << r.out;
  fs::remove_all(dir);
}

}  // namespace
