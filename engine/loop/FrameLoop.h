#pragma once
// One frame of the world on the frame clock: fixed steps (0.02 s accumulator, scaled
// time), Update, sequences, LateUpdate, the destroy queue, then pending preferences are
// written. Input comes before and rendering after; the App does both.
namespace engine {

class World;

class FrameLoop {
 public:
  explicit FrameLoop(World& world) : world_(world) {}
  // Advances the clock by `unscaledDt` seconds (clamped to maximumDeltaTime) and runs
  // one frame.
  void Tick(double unscaledDt);
  // Longest frame the clock accepts; longer gaps (a stall, a breakpoint) are cut to it.
  double maximumDeltaTime = 1.0 / 3.0;

 private:
  World& world_;
  double accumulator_ = 0.0;
};

}  // namespace engine
