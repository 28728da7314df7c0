#pragma once
// What the game asks of the running application: frame-rate settings, focus, quit, the
// screen's refresh rate, the system language and a device identifier.
#include <string>

#include "engine/core/RunState.h"

namespace engine {

class Application {
 public:
  // Frames per second the window backend aims for; -1 means as fast as vsync allows.
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  // 0: no vsync; n: wait for n vertical blanks (the window backend uses 0 or 1).
  static int vSyncCount() { return vSyncCount_; }
  static void SetVSyncCount(int n) { vSyncCount_ = n < 0 ? 0 : n; }
  // The battery saver: the window backend draws at most kBatterySaverFps frames a second.
  static constexpr int kBatterySaverFps = 30;
  static bool batterySaver() { return batterySaver_; }
  static void SetBatterySaver(bool on) { batterySaver_ = on; }
  // The rate the window backend holds frames to: the target, capped by the saver when it
  // is on; -1 for none.
  static int frameRateCap() {
    if (!batterySaver_) return targetFrameRate_;
    return targetFrameRate_ > 0 && targetFrameRate_ < kBatterySaverFps ? targetFrameRate_ : kBatterySaverFps;
  }
  // Refresh rate of the current display in Hz; 60 without one.
  static int screenRefreshRate() { return refreshRate_; }
  static bool isFocused() { return focused_; }
  static bool isHeadless() { return headless_; }
  // Ends the run after the current frame.
  static void Quit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  // Language from the system locale ("Chinese", "English", ...); "English" when unknown.
  static std::string systemLanguage();
  // A stable identifier for this installation, kept in the data folder.
  static std::string deviceUniqueIdentifier();

 private:
  friend class App;
  static constexpr int kTargetFrameRate = -1, kVSyncCount = 1, kRefreshRate = 60;
  static inline int targetFrameRate_ = kTargetFrameRate;
  static inline int vSyncCount_ = kVSyncCount;
  static inline int refreshRate_ = kRefreshRate;
  static inline bool focused_ = true;
  static inline bool headless_ = false;
  static inline bool quitRequested_ = false;
  static inline bool batterySaver_ = false;
  static inline const RunStateReset forget_{"Application", [] {
                                              targetFrameRate_ = kTargetFrameRate;
                                              vSyncCount_ = kVSyncCount;
                                              refreshRate_ = kRefreshRate;
                                              focused_ = true;
                                              headless_ = quitRequested_ = batterySaver_ = false;
                                            }};
};

}  // namespace engine
