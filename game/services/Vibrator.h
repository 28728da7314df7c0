#pragma once
// Haptic taps. Until the haptics service is built in, nothing vibrates.
#include <cstdint>

namespace Vibration {
inline constexpr int32_t SHORT = 100;
inline constexpr int32_t MEDIUM = 250;
inline constexpr int32_t LONG = 500;
inline constexpr int32_t VERY_LONG = 1000;
}  // namespace Vibration

class Vibrator {
 public:
  // Vibrates for `milliseconds` when vibration is switched on.
  static void Vibrate(int32_t milliseconds);
  // The short tap of important taps (opening a station, buying an upgrade).
  static void BeCurrentVibrate() { Vibrate(30); }
  // Copies the player's vibration switch (at level start and when it is flipped).
  static void SetVibration(bool on);
};
