/*
 * Turns clock readings into frame steps and deadlines; the start that BeginFrame stores becomes
 * EndFrame's anchor when a cap begins or changes.
 */
#include "engine/app/FramePacer.h"

namespace engine {

double FramePacer::BeginFrame(double now, std::optional<double> fixedDt) {
  double measured = started_ ? now - frameStart_ : 1.0 / 60.0;
  started_ = true;
  frameStart_ = now;
  return fixedDt ? *fixedDt : measured;
}

double FramePacer::EndFrame(double now, int targetFps) {
  if (targetFps <= 0) {
    paced_ = false;
    return now;
  }
  if (!paced_ || fps_ != targetFps) {
    // Count from this frame's start, so its own work is inside the first frame.
    paced_ = true;
    fps_ = targetFps;
    anchor_ = started_ ? frameStart_ : now;
    frames_ = 0;
  }
  const double period = 1.0 / fps_;
  double next = anchor_ + double(++frames_) * period;
  // At 50 fps from anchor 0 the first deadline is 0.020: ending at 0.030 keeps the count, ending
  // at 0.050 restarts it.
  if (now - next > kMaxLagFrames * period) {
    anchor_ = now;
    frames_ = 0;
    return now;
  }
  return next;
}

int FramePacer::VSyncCountFor(int refreshHz, int targetFps) {
  if (targetFps <= 0 || refreshHz <= targetFps) return 1;
  // Rounds down: 144 Hz with a target of 60 gives 2 blanks, so 72 frames a second.
  return refreshHz / targetFps;
}

}  // namespace engine
