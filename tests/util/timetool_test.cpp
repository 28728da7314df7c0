/*
 * Checks time stamps, day tests and duration texts against a clock the tests control. A scoped
 * clock fixes the UTC time and, where given, the zone offset in seconds; the Advance calls then
 * move it, so results are exact. Two tests use the machine's own zone or running clock instead and
 * reset the shared clock themselves at the end. Local stamps are UTC plus the offset, so they
 * count civil time and are not real UTC stamps.
 */
#include "game/util/TimeTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

using engine::ScopedWallClock;
using engine::WallClock;

namespace {
// 2024-03-15 00:00:00 UTC.
constexpr int64_t kDay = 1710460800;
constexpr int64_t Ms(int64_t s) { return s * 1000; }

// Runs the machine's zone from a POSIX TZ string (needs no zone database), restoring after.
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // The old value is copied at once because the pointer from getenv may not survive the setenv
    // below.
    const char* old = std::getenv("TZ");
    if (old) old_ = old;
    setenv("TZ", tz, 1);
    // Makes the C library read the changed variable; the destructor needs it for the same reason.
    tzset();
  }
  ~ScopedTz() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set, which is restored by unsetting it: a TZ set to an empty string
  // means something else to the C library.
  std::optional<std::string> old_;
};
}  // namespace

TEST(TimeTool, StampsCountLocalCivilTime) {
  // 06:30:30 UTC is 12:00:30 at +5:30.
  ScopedWallClock clock(Ms(kDay + 6 * 3600 + 1830) + 250, 19800);
  EXPECT_EQ(TimeTool::GetLocalTimeStamp(), kDay + 12 * 3600 + 30);
  EXPECT_EQ(TimeTool::GetLocalTimeStamp2(), Ms(kDay + 12 * 3600 + 30) + 250);
  EXPECT_EQ(TimeTool::TimeStamp(), std::to_string(Ms(kDay + 6 * 3600 + 1830) + 250));
  // The overload taking a date reverses GetDateTime, in milliseconds.
  EXPECT_EQ(TimeTool::TimeStamp(TimeTool::GetDateTime(12345)), 12345);
  // Seconds to the next multiple of the period in local time. At 12:00:30 that is 30 for a minute
  // and 43200 - 30 for a day.
  EXPECT_EQ(TimeTool::GetNextTime(60), 30);
  EXPECT_EQ(TimeTool::GetNextTime(86400), 12 * 3600 - 30);
  WallClock::AdvanceSeconds(30);
  // Exactly on a boundary the answer is 0, not a whole period.
  EXPECT_EQ(TimeTool::GetNextTime(60), 0);
}

TEST(TimeTool, NowDateIsTheUtcDateWhileTodayIsLocal) {
  // 23:30 UTC on the 15th is 00:30 local on the 16th at +1:00.
  ScopedWallClock clock(Ms(kDay + 23 * 3600 + 1800), 3600);
  EXPECT_EQ(TimeTool::NowDate(), "2024-03-15");
  // The local day runs from this stamp up to, but not including, the same stamp plus 86400.
  const int64_t localMidnight = kDay + 86400;
  EXPECT_TRUE(TimeTool::IsToday(localMidnight));
  EXPECT_TRUE(TimeTool::IsToday(localMidnight + 86399));
  EXPECT_FALSE(TimeTool::IsToday(localMidnight - 1));
  EXPECT_FALSE(TimeTool::IsToday(localMidnight + 86400));
  EXPECT_FALSE(TimeTool::IsToday(0));
  WallClock::AdvanceDays(1);
  EXPECT_FALSE(TimeTool::IsToday(localMidnight));
  EXPECT_EQ(TimeTool::NowDate(), "2024-03-16");
}

TEST(TimeTool, FollowsTheMachineZoneIncludingDaylightSaving) {
  // In a POSIX zone string the sign is reversed, so -1 is one hour east of UTC. Summer time starts
  // on the last Sunday of March, between the two dates checked.
  ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
  WallClock::SetUtcMillis(Ms(kDay));  // March 15: winter time, +1
  EXPECT_EQ(TimeTool::GetLocalTimeStamp(), kDay + 3600);
  WallClock::AdvanceDays(30);  // April 14: summer time, +2
  EXPECT_EQ(TimeTool::GetLocalTimeStamp(), kDay + 30 * 86400 + 7200);
  // SetUtcMillis is not scoped, so the clock has to be put back by hand.
  WallClock::Reset();
}

TEST(TimeTool, GetNextTimeRefusesAPeriodOfZero) {
  ScopedWallClock clock(Ms(kDay + 17));
  engine::LogCapture cap;
  EXPECT_EQ(TimeTool::GetNextTime(0), 0);
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 1u);
}

TEST(TimeTool, SecondsFormat) {
  // Parts that are zero are left out, and zero or less gives "0s". Without hours the text keeps a
  // leading space, as in " 1m 30s". Hours don't roll over into days: 90061 = 25 * 3600 + 60 + 1.
  const std::pair<int64_t, const char*> cases[] = {
      {-5, "0s"},   {0, "0s"},       {30, " 30s"},       {60, " 1m"},     {90, " 1m 30s"},
      {3600, "1h"}, {3601, "1h 1s"}, {3725, "1h 2m 5s"}, {7260, "2h 1m"}, {90061, "25h 1m 1s"},
  };
  for (auto [s, text] : cases) EXPECT_EQ(TimeTool::SecondsFormat(s), text) << s;
}

TEST(TimeTool, ChangeSecondsToHourMinutes) {
  // One decimal, cut off and not rounded, and dropped when it is 0: 3700 / 3600 = 1.02 gives "1h",
  // and 3599 / 60 = 59.98 gives "59.9m". Zero is the exception that reads in hours.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0h"},    {7200, "2h"}, {5400, "1.5h"}, {3700, "1h"},     {3599, "59.9m"},
      {90, "1.5m"}, {59, "0.9m"}, {5, "0m"},      {86399, "23.9h"},
  };
  for (auto [s, text] : cases) EXPECT_EQ(TimeTool::ChangeSecondsToHourMinutes(s), text) << s;
}

TEST(TimeTool, LogRecordTimeLogsTheLapAndRestarts) {
  ScopedWallClock clock(Ms(kDay));
  engine::LogCapture cap;
  TimeTool::StartRecord();
  WallClock::AdvanceMillis(125);
  TimeTool::LogRecordTime("配置加载");
  WallClock::AdvanceMillis(40);
  // Expects 40 and not 165, since the previous log restarted the lap.
  TimeTool::LogRecordTime("存档");
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "配置加载 125ms"));
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Info, "存档 40ms"));
}

TEST(TimeTool, StampOnTheRunningClockIsTheSecondOfThePreciseOne) {
  WallClock::Reset();
  // The tick clock may lag the precise one by a few milliseconds, never lead it.
  for (int i = 0; i < 200; ++i) {
    const int64_t before = WallClock::LocalMillis() / 1000;
    const int64_t stamp = TimeTool::GetLocalTimeStamp();
    const int64_t after = WallClock::LocalMillis() / 1000;
    // A lag of a few milliseconds can fall across a second boundary, so the stamp may be one
    // second behind.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, after);
  }
  // The stamp has to follow a clock moved backwards as well.
  WallClock::AdvanceSeconds(-3600);
  EXPECT_LE(TimeTool::GetLocalTimeStamp(), WallClock::LocalMillis() / 1000);
  EXPECT_GE(TimeTool::GetLocalTimeStamp(), WallClock::LocalMillis() / 1000 - 1);
  WallClock::Reset();
}
