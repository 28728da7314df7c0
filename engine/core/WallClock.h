#pragma once
// The wall clock the game reads for timestamps (not the frame clock). Tests pin or move
// "now" and fix the time-zone offset so results do not depend on the machine they run on.
#include <cstdint>
#include <optional>

namespace engine {

class WallClock {
 public:
  // Milliseconds since 1970-01-01 00:00:00 UTC.
  static int64_t UtcMillis();
  // Offset of local civil time from UTC, in seconds, at the UTC instant given (seconds
  // since the UTC epoch). Follows the machine's time zone, daylight saving included,
  // unless a fixed offset was set.
  static int64_t ZoneOffsetSeconds(int64_t utcSeconds);
  // Local civil time as milliseconds since 1970-01-01 00:00:00 local: UTC plus the offset.
  static int64_t LocalMillis();
  // LocalMillis to the whole second, from the clock the system keeps at its tick (a few
  // milliseconds behind the precise one) at about a tenth of the cost: the fixed tick asks
  // for the time at every step.
  static int64_t LocalSeconds();

  // Test hooks. SetUtcMillis freezes the clock at that instant; Advance moves the clock,
  // frozen or real, forward (or back, with a negative amount).
  static void SetUtcMillis(int64_t utcMillis);
  static void AdvanceMillis(int64_t millis);
  static void AdvanceSeconds(double seconds);
  static void AdvanceDays(double days) { AdvanceSeconds(days * 86400.0); }
  // A fixed offset in place of the machine's zone; nullopt returns to the machine's zone.
  static void SetZoneOffset(std::optional<int64_t> offsetSeconds);
  // Back to the real clock and the machine's zone.
  static void Reset();
};

// Scoped form of the test hooks: pins the clock and the zone, restores both on exit.
class ScopedWallClock {
 public:
  explicit ScopedWallClock(int64_t utcMillis, int64_t zoneOffsetSeconds = 0) {
    WallClock::SetUtcMillis(utcMillis);
    WallClock::SetZoneOffset(zoneOffsetSeconds);
  }
  ~ScopedWallClock() { WallClock::Reset(); }
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;
};

}  // namespace engine
