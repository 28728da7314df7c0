/*
 * Reads the wall clock and turns it into stamps, dates, waits and display text. Stamps and day
 * comparisons use local time, while the text TimeStamp() and NowDate use UTC, so the two sets can
 * disagree on the date. GetDateTime carries stamps into the day checks. StartRecord and
 * LogRecordTime share one stored start time.
 */
#include "game/util/TimeTool.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

namespace {
using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Rounds down where C++ division rounds toward zero: -7 / 2 is -3, but this gives -4.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::chrono::year_month_day DayOf(TimeTool::DateTime t) {
  // floor, not a cast, so a time before 1970 falls on its own day and not the following one.
  return std::chrono::year_month_day{std::chrono::floor<days>(t)};
}

// "#0.#": at most one decimal, none when it is zero.
std::string OneDecimal(double v) {
  std::string s = fmt::format("{:.1f}", v);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}
}  // namespace

int64_t& TimeTool::CurTime() {
  // Set on the first call, then shared by every later one through the reference.
  static int64_t start = engine::WallClock::LocalMillis();
  return start;
}

TimeTool::DateTime TimeTool::Now() { return DateTime{milliseconds{engine::WallClock::LocalMillis()}}; }

int64_t TimeTool::GetLocalTimeStamp() { return engine::WallClock::LocalSeconds(); }

int64_t TimeTool::GetLocalTimeStamp2() { return engine::WallClock::LocalMillis(); }

int64_t TimeTool::TimeStamp(DateTime time) {
  return std::chrono::duration_cast<seconds>(time - localTime).count();
}

std::string TimeTool::TimeStamp() { return std::to_string(engine::WallClock::UtcMillis()); }

std::string TimeTool::NowDate() {
  auto utc = std::chrono::sys_time<milliseconds>{milliseconds{engine::WallClock::UtcMillis()}};
  std::chrono::year_month_day d{std::chrono::floor<days>(utc)};
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

TimeTool::DateTime TimeTool::GetDateTime(int64_t timeStamp) {
  // Seconds become milliseconds here: a stamp beyond about 9.2e15 would overflow.
  return localTime + seconds{std::clamp(timeStamp, kFirstMoment, kLastMoment)};
}

bool TimeTool::IsSameDay(DateTime a, DateTime b) { return DayOf(a) == DayOf(b); }

bool TimeTool::IsToday(int64_t timeStamp) { return IsSameDay(GetDateTime(timeStamp), Now()); }

bool TimeTool::IsEarlierDay(int64_t timeStamp) { return DayOf(GetDateTime(timeStamp)) < DayOf(Now()); }

int64_t TimeTool::GetNextTime(int64_t second) {
  if (second <= 0) {
    // Would divide by zero; no caller means it, so answer "no wait".
    engine::Log::Error("TimeTool.GetNextTime: period must be positive, got {}", second);
    return 0;
  }
  // With now = 100 and a period of 60, n is 1 and the wait is 60 * 2 - 100 = 20.
  int64_t now = GetLocalTimeStamp();
  int64_t n = FloorDiv(now, second);
  if (n * second == now) return 0;
  return second * (n + 1) - now;
}

// Zero parts are left out, so 7205 gives "2h 5s". Minutes and seconds bring their own leading
// space, which stays when no hours precede them: 90 gives " 1m 30s".
std::string TimeTool::SecondsFormat(int64_t seconds) {
  if (seconds <= 0) return "0s";
  std::string s;
  if (seconds >= 3600) s += fmt::format("{}h", seconds / 3600);
  int64_t rest = seconds % 3600;
  if (rest >= 60) s += fmt::format(" {}m", rest / 60);
  if (seconds % 60 != 0) s += fmt::format(" {}s", seconds % 60);
  return s;
}

std::string TimeTool::ChangeSecondsToHourMinutes(int64_t seconds) {
  // Whole hours are caught first, and that includes 0, which gives "0h".
  if (seconds % 3600 == 0) return fmt::format("{}h", seconds / 3600);
  double hours = static_cast<double>(seconds) / 3600.0;
  // Counts whole tenths, rounded down: 5400 / 360 = 15 gives "1.5h". In minutes, 3599 / 6 gives
  // 599 and "59.9m", where rounding up would show "60m".
  if (hours >= 1.0) return OneDecimal(static_cast<double>(FloorDiv(seconds, 360)) / 10.0) + "h";
  return OneDecimal(static_cast<double>(FloorDiv(seconds, 6)) / 10.0) + "m";
}

void TimeTool::StartRecord() { CurTime() = engine::WallClock::LocalMillis(); }

void TimeTool::LogRecordTime(std::string_view value) {
  // Read once, so the next lap starts exactly where this one ended and the time spent logging
  // counts toward it.
  int64_t now = engine::WallClock::LocalMillis();
  engine::Log::Info("{0} {1}ms", value, now - CurTime());
  CurTime() = now;
}
