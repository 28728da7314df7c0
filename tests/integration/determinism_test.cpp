// The game promises reproducible runs: the same --seed, clock step and length, played by
// the autoplayer, give the same --report, whether the runs are two processes or two runs
// one after the other in one process (where the second also shows that the first left
// nothing behind).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/core/Log.h"
#include "integration/Report.h"
#include "support/RunDiner.h"

namespace fs = std::filesystem;

namespace {

// Long enough for the autoplayer to unlock, level and hire, and for the random draws of
// arrivals and menus to add up.
constexpr double kSeconds = 900.0, kDt = 0.05;

class Determinism : public ::testing::Test {
 protected:
  // A new player's data folder of its own.
  fs::path Folder() {
    static int n = 0;
    const fs::path d = fs::temp_directory_path() /
                       ("diner-determinism-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(d);
    folders_.push_back(d);
    return d;
  }
  void TearDown() override {
    for (const fs::path& d : folders_) fs::remove_all(d);
  }

  // One run in this process, as `diner --headless --seed N --autoplay --report` makes it.
  nlohmann::json InProcess(uint64_t seed) {
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.seconds = kSeconds;
    o.dt = kDt;
    o.dtGiven = true;
    o.seed = seed;
    o.dataDir = Folder().string();
    o.assetsDir = (fs::path(DINER_SOURCE_DIR) / "assets").string();
    GameOptions g;
    g.autoplay = true;
    g.report = true;
    std::ostringstream out;
    engine::Log::SetStderr(false);
    {
      GameRun run(o, g, out);
      EXPECT_TRUE(run.Init()) << run.error();
      EXPECT_EQ(run.Run(), 0);
    }
    engine::Log::SetStderr(true);
    return testsupport::LastReport(out.str());
  }

  // The same as a process of its own.
  nlohmann::json Process(uint64_t seed) {
    const testsupport::DinerRun r = testsupport::RunDiner(
        "--headless --seed " + std::to_string(seed) + " --autoplay --report --seconds " +
        std::to_string(int(kSeconds)) + " --dt " + std::to_string(kDt) + " --data-dir " + Folder().string());
    EXPECT_EQ(r.code, 0) << r.out;
    return testsupport::LastReport(r.out);
  }

 private:
  std::vector<fs::path> folders_;
};

TEST_F(Determinism, TheSameSeedGivesTheSameReportInOneProcessAndInTwo) {
  ASSERT_TRUE(testsupport::DinerBuilt()) << "the diner executable is not built";
  const nlohmann::json first = InProcess(11);
  ASSERT_TRUE(first.is_object());
  ASSERT_GT(first["customersServed"].get<int64_t>(), 20)
      << "the restaurant must have worked: " << first.dump();
  EXPECT_EQ(InProcess(11), first) << "a second run in the same process";
  EXPECT_EQ(Process(11), first) << "a process of its own";
  EXPECT_EQ(Process(11), first) << "another process";
  // Another seed plays differently, so that equal reports are not equal by chance.
  EXPECT_NE(InProcess(12), first);
}

}  // namespace
