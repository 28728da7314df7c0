// Frame pacing of the window backend, driven by a fake clock (nothing here sleeps).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/FramePacer.h"

using engine::Application;
using engine::FramePacer;

namespace {

// Each reading costs a few microseconds, as a spin does; a sleep lasts what was asked plus
// the next overshoot of a repeating pattern, as an OS sleep does.
struct FakeClock {
  double t = 0.0;
  double readCost = 5e-6;
  std::vector<double> overshoot{0.0};
  size_t nextOvershoot = 0;
  double slept = 0.0;
  int reads = 0;

  double Read() {
    ++reads;
    double r = t;
    t += readCost;
    return r;
  }
  void Sleep(uint32_t ms) {
    double d = ms / 1000.0 + overshoot[nextOvershoot++ % overshoot.size()];
    t += d;
    slept += d;
  }
};

struct Frames {
  std::vector<double> starts, dts;
};

// The window loop of App::Run on the fake clock: begin, work for cost(i), end, wait.
Frames RunLoop(FramePacer& pacer, FakeClock& clock, int n, const std::function<int(int)>& fps,
               const std::function<double(int)>& cost, std::optional<double> fixedDt = std::nullopt,
               FramePacer::Wait how = FramePacer::Wait::Spin) {
  Frames f;
  auto read = [&] { return clock.Read(); };
  auto sleep = [&](uint32_t ms) { clock.Sleep(ms); };
  for (int i = 0; i < n; ++i) {
    double now = clock.Read();
    f.starts.push_back(now);
    f.dts.push_back(pacer.BeginFrame(now, fixedDt));
    clock.t += cost(i);
    FramePacer::WaitUntil(pacer.EndFrame(clock.Read(), fps(i)), read, sleep, how);
  }
  return f;
}

double Mean(const std::vector<double>& starts, size_t from = 0) {
  return (starts.back() - starts[from]) / double(starts.size() - 1 - from);
}

}  // namespace

TEST(FramePacer, AverageRateIsTheTargetDespiteRoundedAndLateSleeps) {
  struct Case {
    const char* name;
    int fps;
    std::vector<double> overshoot;
    std::function<double(int)> cost;
    std::optional<double> fixedDt;
  };
  const std::vector<Case> cases = {
      {"exact sleeps, light frames", 60, {0.0}, [](int) { return 0.001; }, {}},
      {"late sleeps, varied frames",
       60,
       {0.0009, 0.0002, 0.0013, 0.0},
       [](int i) { return 0.002 + 0.0007 * (i % 13); },
       {}},
      // Every seventh frame overruns by half a frame; the next ones catch up.
      {"overrunning frames", 60, {0.0004}, [](int i) { return i % 7 == 3 ? 0.025 : 0.004; }, {}},
      {"30 fps", 30, {0.0011, 0.0}, [](int i) { return 0.003 * (i % 5); }, {}},
      // A fixed step from the command line still leaves the real clock capped.
      {"fixed step", 60, {0.0006}, [](int i) { return 0.001 * (i % 9); }, 0.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer;
    FakeClock clock;
    clock.overshoot = c.overshoot;
    Frames f = RunLoop(
        pacer, clock, 1200, [&](int) { return c.fps; }, c.cost, c.fixedDt);
    const double period = 1.0 / c.fps;
    // 60 fps within +-0.01.
    EXPECT_NEAR(1.0 / Mean(f.starts), double(c.fps), 0.01 * c.fps / 60.0);
    // Catching up never runs ahead of the frame count.
    for (size_t i = 0; i < f.starts.size(); ++i)
      ASSERT_GE(f.starts[i], f.starts[0] + double(i) * period - 1e-9) << "frame " << i;
    for (size_t i = 1; i < f.dts.size(); ++i) {
      if (c.fixedDt) {
        ASSERT_EQ(f.dts[i], *c.fixedDt);
      } else {
        ASSERT_NEAR(f.dts[i], f.starts[i] - f.starts[i - 1], 1e-12);
      }
    }
    EXPECT_DOUBLE_EQ(f.dts[0], c.fixedDt ? *c.fixedDt : 1.0 / 60.0);
  }
}

TEST(FramePacer, StallStartsTheCountAgainInsteadOfRacing) {
  FramePacer pacer;
  FakeClock clock;
  const int stall = 20;
  Frames f = RunLoop(
      pacer, clock, 200, [](int) { return 60; }, [&](int i) { return i == stall ? 0.5 : 0.002; });
  const double period = 1.0 / 60.0;
  const double stallEnd = f.starts[stall] + 0.5;
  // The frame after the stall starts at once, then the old rhythm goes on from there.
  EXPECT_NEAR(f.starts[stall + 1], stallEnd, 1e-4);
  for (size_t i = stall + 2; i < f.starts.size(); ++i)
    ASSERT_NEAR(f.starts[i] - f.starts[i - 1], period, 1e-4) << "frame " << i;
  EXPECT_NEAR(1.0 / Mean(f.starts, stall + 1), 60.0, 0.01);
}

TEST(FramePacer, NoCapAndTargetChangesStartTheCountAgain) {
  FramePacer pacer;
  FakeClock clock;
  // Uncapped for 100 frames, then 60 fps, then 30 fps.
  auto fps = [](int i) { return i < 100 ? -1 : i < 400 ? 60 : 30; };
  Frames f = RunLoop(pacer, clock, 700, fps, [](int) { return 0.001; });
  // Uncapped frames follow each other at once, without a sleep.
  EXPECT_LT(f.starts[99] - f.starts[0], 99 * (0.001 + 1e-4));
  // The cap does not make up for the uncapped time: no burst when it comes on.
  for (int i = 101; i < 400; ++i)
    ASSERT_NEAR(f.starts[i] - f.starts[i - 1], 1.0 / 60.0, 1e-4) << "frame " << i;
  for (int i = 401; i < 700; ++i)
    ASSERT_NEAR(f.starts[i] - f.starts[i - 1], 1.0 / 30.0, 1e-4) << "frame " << i;
}

TEST(FramePacer, WaitSleepsWholeMillisecondsAndSpinsOnlyTheLastOnes) {
  for (double left : {0.0, 0.0004, 0.0021, 0.0103, 0.0166}) {
    SCOPED_TRACE(left);
    FakeClock clock;
    clock.t = 1.0;
    FramePacer::WaitUntil(
        1.0 + left, [&] { return clock.Read(); }, [&](uint32_t ms) { clock.Sleep(ms); });
    EXPECT_GE(clock.t, 1.0 + left);
    EXPECT_LE(clock.t, 1.0 + left + 2 * clock.readCost);
    EXPECT_LE(left - clock.slept, FramePacer::kSpinSeconds + 1e-9);
  }
  // Past deadlines do not wait at all.
  FakeClock clock;
  clock.t = 2.0;
  FramePacer::WaitUntil(
      1.5, [&] { return clock.Read(); }, [&](uint32_t ms) { clock.Sleep(ms); });
  EXPECT_EQ(clock.slept, 0.0);
}

TEST(FramePacer, VSyncCountKeepsVsyncOnAtOrBelowTheTarget) {
  struct Case {
    int refresh, fps, vsync;
  };
  for (Case c : {Case{30, 60, 1}, Case{50, 60, 1}, Case{59, 60, 1}, Case{60, 60, 1}, Case{75, 60, 1},
                 Case{120, 60, 2}, Case{144, 60, 2}, Case{240, 60, 4}, Case{0, 60, 1}, Case{120, -1, 1}}) {
    EXPECT_EQ(FramePacer::VSyncCountFor(c.refresh, c.fps), c.vsync) << c.refresh << " Hz at " << c.fps;
  }
}

TEST(FramePacer, WhereVsyncPacesTheWaitSleepsThroughAndNeverSpins) {
  for (double left : {0.0004, 0.0021, 0.0103, 0.0166}) {
    SCOPED_TRACE(left);
    FakeClock clock;
    clock.t = 1.0;
    clock.overshoot = {0.0003};
    FramePacer::WaitUntil(
        1.0 + left, [&] { return clock.Read(); }, [&](uint32_t ms) { clock.Sleep(ms); },
        FramePacer::Wait::Sleep);
    EXPECT_GE(clock.t, 1.0 + left);
    // One sleep to the deadline (rounded up to the millisecond), one reading before and after it.
    EXPECT_LE(clock.t, 1.0 + left + 0.001 + 0.0003 + 2 * clock.readCost);
    EXPECT_EQ(clock.reads, 2);
  }
}

// The saver's cap under the targets a game sets, and the window loop held to it.
TEST(FramePacer, BatterySaverHoldsTheLoopToThirtyFramesASecond) {
  struct Case {
    int target;
    bool saver;
    int cap;
  };
  for (Case c : {Case{60, false, 60}, Case{-1, false, -1}, Case{60, true, 30}, Case{-1, true, 30},
                 Case{120, true, 30}, Case{30, true, 30}, Case{20, true, 20}}) {
    Application::SetTargetFrameRate(c.target);
    Application::SetBatterySaver(c.saver);
    EXPECT_EQ(Application::frameRateCap(), c.cap)
        << c.target << (c.saver ? " with" : " without") << " the saver";
  }
  Application::SetTargetFrameRate(60);
  for (FramePacer::Wait how : {FramePacer::Wait::Spin, FramePacer::Wait::Sleep}) {
    // Turned on after 120 frames at 60 and off again after 240 more.
    FramePacer pacer;
    FakeClock clock;
    clock.overshoot = {0.0008, 0.0001};
    auto fps = [](int i) {
      Application::SetBatterySaver(i >= 120 && i < 360);
      return Application::frameRateCap();
    };
    Frames f = RunLoop(
        pacer, clock, 480, fps, [](int i) { return 0.002 + 0.0005 * (i % 7); }, {}, how);
    auto rate = [&](int from, int to) { return double(to - from) / (f.starts[to] - f.starts[from]); };
    EXPECT_NEAR(rate(0, 119), 60.0, 0.5);
    EXPECT_NEAR(rate(121, 359), 30.0, 0.1);
    EXPECT_NEAR(rate(361, 479), 60.0, 0.5);
    for (int i = 122; i < 360; ++i)
      ASSERT_GE(f.starts[i] - f.starts[i - 1], 1.0 / 30.0 - 0.002) << "frame " << i;
  }
  Application::SetBatterySaver(false);
  Application::SetTargetFrameRate(-1);
}
