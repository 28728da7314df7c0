#pragma once
// One frame of the world on the frame clock: fixed steps (0.02 s accumulator, scaled
// time), Update, sequences, LateUpdate, the destroy queue, then pending preferences are
// written and the loop's end-of-frame actions run. Input comes before and rendering
// after; the App does both.
#include <functional>
#include <vector>

namespace engine {

// What one frame runs, phase by phase (the World).
class FramePhases {
 public:
  virtual ~FramePhases() = default;
  virtual void FixedUpdate() = 0;
  virtual void Update() = 0;
  virtual void RunSequences() = 0;
  virtual void LateUpdate() = 0;
  virtual void FlushDestroyed() = 0;
};

class FrameLoop {
 public:
  explicit FrameLoop(FramePhases& world) : world_(world) {}
  // Advances the clock by `unscaledDt` seconds (clamped to maximumDeltaTime) and runs
  // one frame.
  void Tick(double unscaledDt);
  // Longest frame the clock accepts; longer gaps (a stall, a breakpoint) are cut to it.
  double maximumDeltaTime = 1.0 / 3.0;

  // Work that must run once at the very end of every frame of this loop, after the destroy
  // queue (the save file's one write per frame, for example). The actions go with the
  // loop. Answers an id for removal.
  int AddEndOfFrame(std::function<void()> action);
  void RemoveEndOfFrame(int id);

 private:
  struct EndAction {
    int id;
    std::function<void()> action;
  };

  FramePhases& world_;
  double accumulator_ = 0.0;
  std::vector<EndAction> endOfFrame_;
  int nextEndId_ = 1;
  bool runningEnd_ = false;
};

}  // namespace engine
