#pragma once
// Frame pacing on the real clock. Each frame starts on a deadline that steps by exactly
// 1/target from a fixed anchor, so a sleep that rounds or overshoots is made up by the next
// frame and the average rate is the target itself. The pacer reads no clock of its own:
// callers pass the readings (and, to wait, the clock and the sleep), so a fake clock can
// drive it.
//
//   FramePacer pacer;
//   while (running) {
//     double dt = pacer.BeginFrame(clock(), fixedDt);
//     Frame(dt);
//     FramePacer::WaitUntil(pacer.EndFrame(clock(), targetFps), clock, sleepMs, Wait::Sleep);
//   }
#include <cmath>
#include <cstdint>
#include <optional>

namespace engine {

class FramePacer {
 public:
  // A frame that ends more than this many frames past its deadline is a stall (loading, a
  // debugger, a suspended app): the count starts again from that moment instead of racing
  // through the missed frames.
  static constexpr double kMaxLagFrames = 1.0;
  // With less than this left to wait the pacer spins on the clock: a sleep asked in whole
  // milliseconds may overshoot by about one.
  static constexpr double kSpinSeconds = 0.002;

  // Start of a frame at clock reading `now` (seconds). Answers the step for the frame:
  // `fixedDt` when given, else the time since the previous frame's start (1/60 on the
  // first). The pacer tracks frame starts either way, so a fixed step keeps the cap.
  double BeginFrame(double now, std::optional<double> fixedDt = std::nullopt);

  // The frame's work is done at `now`. Answers when the next frame should start: one frame
  // of `targetFps` after this frame's deadline, or `now` when there is no cap (targetFps
  // <= 0) or the frame has fallen behind (the next one starts at once).
  double EndFrame(double now, int targetFps);

  // Forgets the deadline and the last frame start (the next frame counts as the first).
  void Reset() { *this = FramePacer{}; }

  // How a wait ends: spinning on the clock for the last kSpinSeconds, to start the frame on
  // time; or asleep all along, where vsync paces the frames anyway (or nothing is drawn),
  // so a millisecond late costs nothing and a spin only burns the battery.
  enum class Wait { Spin, Sleep };

  // Holds until `clock()` reaches `deadline`: sleeps whole milliseconds through
  // `sleepMs(uint32_t)` while more than kSpinSeconds remain, then spins on the clock; with
  // Wait::Sleep, sleeps the whole of it, rounded up to the millisecond.
  template <class Clock, class SleepFn>
  static void WaitUntil(double deadline, Clock&& clock, SleepFn&& sleepMs, Wait how = Wait::Spin) {
    for (double left = deadline - clock(); left > 0.0; left = deadline - clock()) {
      if (how == Wait::Sleep) {
        sleepMs(uint32_t(std::ceil(left * 1000.0)));
      } else if (left > kSpinSeconds) {
        sleepMs(uint32_t(std::floor((left - kSpinSeconds) * 1000.0)) + 1u);
      }
    }
  }

  // Vsync count for a display of `refreshHz` under a frame-rate target: whole blanks per
  // target frame, and never below 1 (a display at or under the target keeps vsync on, so
  // 50 Hz and 30 Hz screens do not tear).
  static int VSyncCountFor(int refreshHz, int targetFps);

 private:
  bool started_ = false;
  double frameStart_ = 0.0;
  // Deadlines are anchor_ + frames_ / fps_: counted, not summed, so no rounding builds up.
  bool paced_ = false;
  int fps_ = 0;
  double anchor_ = 0.0;
  int64_t frames_ = 0;
};

}  // namespace engine
