// Three hours of a new player played by the autoplayer on the built executable: it finishes
// restaurants 1 to 3 and the drive-through 4 and enters restaurant 5; the report lists each
// restaurant's minutes and the timeline has one line per simulated minute. --timeline's errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "game/numbers/BigDecimal.h"
#include "integration/Report.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

TEST(MovingOn, ThreeHoursFromANewPlayerFinishRestaurantsOneToFourAndEnterTheFifth) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const fs::path dir = fs::temp_directory_path() / ("diner-moving-on-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path timeline = dir / "timeline.jsonl";
  const testsupport::DinerRun played =
      testsupport::RunDiner("--headless --autoplay --seed 1 --dt 0.05 --seconds 10800 --report --data-dir " +
                            dir.string() + " --timeline " + timeline.string());
  ASSERT_EQ(played.code, 0) << played.out.substr(0, 4000);
  const nlohmann::json report = testsupport::LastReport(played.out);
  ASSERT_TRUE(report.is_object());
  const std::string dump = report.dump();
  EXPECT_GE(report["level"].get<int>(), 5) << dump;

  // One entry per restaurant, in order, each finished one with its three times.
  const nlohmann::json& entries = report["restaurants"];
  ASSERT_GE(entries.size(), 5u) << dump;
  double entered = 0.0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& r = entries[size_t(i)];
    EXPECT_EQ(r["level"], i + 1);
    EXPECT_GE(r["enteredMinute"].get<double>(), entered - 0.05);  // minutes rounded to 0.01
    ASSERT_TRUE(r["stationsUnlockedMinutes"].is_number()) << r.dump();
    ASSERT_TRUE(r["upgradesBoughtMinutes"].is_number()) << r.dump();
    ASSERT_TRUE(r["movedOnMinutes"].is_number()) << r.dump();
    const double moved = r["movedOnMinutes"];
    EXPECT_GT(moved, 0.0);
    EXPECT_LE(r["stationsUnlockedMinutes"].get<double>(), moved);
    EXPECT_LE(r["upgradesBoughtMinutes"].get<double>(), moved);
    // The next restaurant starts where this one was left.
    EXPECT_NEAR(entries[size_t(i + 1)]["enteredMinute"].get<double>(),
                r["enteredMinute"].get<double>() + moved, 0.05);
    entered = r["enteredMinute"].get<double>() + moved;
  }
  EXPECT_EQ(entries[4]["level"], 5);

  // One line a minute: the restaurant it was in, the gold, the credited gold and its rise.
  std::ifstream in(timeline);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 180u);
  BigDecimal credited(0);
  int level = 1;
  for (size_t m = 0; m < lines.size(); ++m) {
    const nlohmann::json& l = lines[m];
    ASSERT_EQ(l["minute"], m + 1);
    EXPECT_GE(l["level"].get<int>(), level) << l.dump();
    level = l["level"];
    const BigDecimal now(l["goldCredited"].get<std::string>());
    EXPECT_EQ(now - credited, BigDecimal(l["incomePerMinute"].get<std::string>())) << l.dump();
    EXPECT_GE(BigDecimal(l["gold"].get<std::string>()), BigDecimal(0));
    credited = now;
  }
  EXPECT_EQ(lines.back()["level"], report["level"]);
  EXPECT_EQ(lines.back()["goldCredited"], report["goldCredited"]);
  // Every restaurant the report lists shows in the timeline.
  for (const auto& r : entries) {
    bool seen = false;
    for (const auto& l : lines) seen = seen || l["level"] == r["level"];
    EXPECT_TRUE(seen) << r.dump();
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
