#pragma once
// The game's single clock. Its unit is the whole second of the device's local wall clock
// counted from 1970-01-01 00:00:00 local time ("local-epoch seconds"): the civil time the
// player's clock shows, not UTC. Every stored timestamp is measured with it, so a change of
// the device's clock or zone moves them all; nothing corrects for that.
// Reads engine::WallClock, which tests pin and move.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class TimeTool {
 public:
  // A civil date-time with no zone attached, counted from the local epoch.
  using DateTime = std::chrono::local_time<std::chrono::milliseconds>;

  // The epoch, 1970-01-01 00:00:00 with no zone.
  static constexpr DateTime localTime{};

  // Local now as a date-time.
  static DateTime Now();
  // (local now - epoch) in whole seconds / milliseconds, truncated.
  static int64_t GetLocalTimeStamp();
  static int64_t GetLocalTimeStamp2();
  // (time - epoch) in whole seconds, truncated.
  static int64_t TimeStamp(DateTime time);
  // (UTC now - UTC epoch) in milliseconds as decimal text.
  static std::string TimeStamp();
  // The UTC date, "yyyy-MM-dd".
  static std::string NowDate();
  // epoch + timeStamp seconds, the stamp first held within kFirstMoment..kLastMoment, the
  // years 1 to 9999, where every date in between can be reckoned without overflow.
  static DateTime GetDateTime(int64_t timeStamp);
  static constexpr int64_t kFirstMoment = -62135596800;  // 0001-01-01 00:00:00
  static constexpr int64_t kLastMoment = 253402300799;   // 9999-12-31 23:59:59
  static bool IsSameDay(DateTime a, DateTime b);
  // Whether a local-epoch timestamp falls on today's local calendar date (0 never does).
  static bool IsToday(int64_t timeStamp);
  // Whether it falls on a calendar date before today's (0 always does). A stamp later than
  // now, as after the clock was set back, is not an earlier day.
  static bool IsEarlierDay(int64_t timeStamp);
  // Seconds from now to the next whole multiple of `second` local-epoch seconds, 0 when now
  // is on one. [Limits: second > 0; a period of 0 or less is logged and gives 0.]
  static int64_t GetNextTime(int64_t second);

  // "1h 2m 5s", " 1m 30s", " 30s", "1h"; 0 or less gives "0s".
  static std::string SecondsFormat(int64_t seconds);
  // A short duration in hours or minutes with at most one decimal: "2h", "1.5h", "59.9m".
  static std::string ChangeSecondsToHourMinutes(int64_t seconds);

  // Start-up step timing for the log.
  static void StartRecord();
  // Logs "{value} {ms}ms" with the milliseconds since the last start or lap, then restarts.
  static void LogRecordTime(std::string_view value);

 private:
  static int64_t& CurTime();
};
