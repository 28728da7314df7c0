#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/core/RunState.h"

namespace engine {
namespace {

struct ClockState {
  std::optional<int64_t> frozenUtcMillis;
  int64_t shiftMillis = 0;
  std::optional<int64_t> zoneOffset;
  // The zone's offset at one UTC second, as localtime_r gave it: the fixed tick asks many
  // times a second, and within one second the answer cannot change.
  bool offsetAtSecond = false;
  int64_t offsetSecond = 0;
  int64_t offset = 0;
};

ClockState& State() {
  static ClockState s;
  return s;
}
const RunStateReset kForget{"WallClock", &WallClock::Reset};

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

int64_t WallClock::UtcMillis() {
  const ClockState& s = State();
  if (s.frozenUtcMillis) return *s.frozenUtcMillis + s.shiftMillis;
  auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count() + s.shiftMillis;
}

int64_t WallClock::ZoneOffsetSeconds(int64_t utcSeconds) {
  const ClockState& s = State();
  if (s.zoneOffset) return *s.zoneOffset;
  // The fixed tick asks many times a second; within the second last asked about, nothing
  // is read again, not even the steady clock.
  ClockState& kept = State();
  if (kept.offsetAtSecond && kept.offsetSecond == utcSeconds) return kept.offset;
  // localtime_r need not look at the zone again; tzset picks up a zone changed while running.
  // It reads the zone file: once a minute (give or take the second above) is soon enough
  // for a traveller.
  static std::optional<std::chrono::steady_clock::time_point> lastZoneRead;
  const auto now = std::chrono::steady_clock::now();
  if (!lastZoneRead || now - *lastZoneRead >= std::chrono::minutes(1)) {
    tzset();
    lastZoneRead = now;
  }
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  const int64_t offset = localtime_r(&t, &local) == nullptr ? 0 : static_cast<int64_t>(local.tm_gmtoff);
  kept.offsetAtSecond = true;
  kept.offsetSecond = utcSeconds;
  kept.offset = offset;
  return offset;
}

// Local civil milliseconds of a UTC instant.
static int64_t ToLocal(int64_t utcMillis) {
  return utcMillis + WallClock::ZoneOffsetSeconds(FloorDiv(utcMillis, 1000)) * 1000;
}

int64_t WallClock::LocalMillis() { return ToLocal(UtcMillis()); }

int64_t WallClock::LocalSeconds() {
  const ClockState& s = State();
#ifdef CLOCK_REALTIME_COARSE
  if (!s.frozenUtcMillis) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return ToLocal(int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000 + s.shiftMillis) / 1000;
  }
#endif
  return LocalMillis() / 1000;
}

void WallClock::SetUtcMillis(int64_t utcMillis) {
  ClockState& s = State();
  s.frozenUtcMillis = utcMillis;
  s.shiftMillis = 0;
  s.offsetAtSecond = false;  // a clock set anew may come with a zone set anew
}

void WallClock::AdvanceMillis(int64_t millis) { State().shiftMillis += millis; }

void WallClock::AdvanceSeconds(double seconds) {
  AdvanceMillis(static_cast<int64_t>(std::llround(seconds * 1000.0)));
}

void WallClock::SetZoneOffset(std::optional<int64_t> offsetSeconds) { State().zoneOffset = offsetSeconds; }

void WallClock::Reset() { State() = ClockState{}; }

}  // namespace engine
