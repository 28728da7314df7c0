#pragma once
// The frame clock. Read-only for the game except timeScale; the frame loop drives it.
// In headless runs it is a virtual clock that advances by a fixed step per frame.
#include <cstdint>

#include "engine/core/RunState.h"

namespace engine {

class Time {
 public:
  // Scaled seconds of this frame (the fixed step inside FixedUpdate).
  static float deltaTime() { return inFixed_ ? fixedDelta_ : float(delta_); }
  static float unscaledDeltaTime() { return float(unscaledDelta_); }
  // Scaled seconds since the run started, at the start of this frame.
  static float time() { return float(time_); }
  static double timeAsDouble() { return time_; }
  static float unscaledTime() { return float(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float fixedTime() { return float(fixedTime_); }
  static float timeScale() { return timeScale_; }
  // Negative scales are taken as 0.
  static void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  static float fixedDeltaTime() { return fixedDelta_; }
  static void SetFixedDeltaTime(float seconds) { fixedDelta_ = seconds > 1e-4f ? seconds : 1e-4f; }
  // Frames started since the run began; 1 during the first frame.
  static int64_t frameCount() { return frameCount_; }
  static bool inFixedTimeStep() { return inFixed_; }
  // Unscaled seconds since the run began (the virtual clock's in headless runs).
  static float realtimeSinceStartup() { return float(unscaledTime_); }

  // Back to the start of a run: time 0, scale 1, frame 0, fixed step 0.02 s.
  static void Reset();

 private:
  friend class FrameLoop;
  static inline double delta_ = 0.0, unscaledDelta_ = 0.0;
  static inline double time_ = 0.0, unscaledTime_ = 0.0, fixedTime_ = 0.0;
  static inline float timeScale_ = 1.0f;
  static inline float fixedDelta_ = 0.02f;
  static inline int64_t frameCount_ = 0;
  static inline bool inFixed_ = false;
};

inline const RunStateReset kForgetTime{"Time", &Time::Reset};

}  // namespace engine
