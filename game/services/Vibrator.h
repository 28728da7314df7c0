#pragma once
// Haptic taps through SDL's haptic or game-controller rumble where the device has one, and
// nothing elsewhere. Every tap asked of the device is also kept in a record (tests read
// what would have been felt). Main thread only.
#include <cstdint>
#include <vector>

// Preset lengths in milliseconds; Vibrate with one of these ignores the switch.
enum class Vibration : int32_t { SHORT = 100, MEDIUM = 250, LONG = 500, VERY_LONG = 1000 };

class Vibrator {
 public:
  // The player's switch, copied at level start and when it is flipped on the settings page.
  static bool IsVibration();
  static void SetVibration(bool on);

  // Vibrates for `milliseconds` when the switch is on.
  static void Vibrate(int32_t milliseconds);
  // A preset, whatever the switch says.
  static void Vibrate(Vibration preset);
  // The short tap of important taps (opening a station, buying an upgrade).
  static void BeCurrentVibrate() { Vibrate(30); }
  // Stops a running vibration.
  static void Cancel();

  // What was asked of the device this run, in milliseconds, in order (0: a cancel).
  static const std::vector<int32_t>& Record();
  static void ClearRecord();
  // Whether a haptic device or a rumbling controller was found (false in headless runs).
  static bool HasDevice();
};
