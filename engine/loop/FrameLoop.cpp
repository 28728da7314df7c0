#include "engine/loop/FrameLoop.h"

#include <algorithm>

#include "engine/core/Prefs.h"
#include "engine/loop/Time.h"

namespace engine {

void Time::Reset() {
  delta_ = unscaledDelta_ = 0.0;
  time_ = unscaledTime_ = fixedTime_ = 0.0;
  timeScale_ = 1.0f;
  fixedDelta_ = 0.02f;
  frameCount_ = 0;
  inFixed_ = false;
}

void FrameLoop::Tick(double unscaledDt) {
  double dt = std::clamp(unscaledDt, 0.0, maximumDeltaTime);
  ++Time::frameCount_;
  Time::unscaledDelta_ = dt;
  Time::delta_ = dt * Time::timeScale_;
  Time::unscaledTime_ += dt;
  Time::time_ += Time::delta_;

  // Fixed steps catch the fixed clock up with scaled time.
  accumulator_ += Time::delta_;
  const double step = Time::fixedDelta_;
  Time::inFixed_ = true;
  // The step is a float (0.1f is a hair above 0.1): a microsecond of slack keeps a frame of
  // exactly one step from missing its fixed update.
  while (accumulator_ + 1e-6 >= step) {
    accumulator_ -= step;
    Time::fixedTime_ += step;
    world_.FixedUpdate();
  }
  Time::inFixed_ = false;

  world_.Update();
  world_.RunSequences();
  world_.LateUpdate();
  world_.FlushDestroyed();
  if (Prefs::IsDirty()) Prefs::Save();
  // An action may remove itself or others (they are blanked, then dropped) or add one
  // (it runs from the next frame); the list is not copied, so a frame allocates nothing.
  runningEnd_ = true;
  const size_t count = endOfFrame_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!endOfFrame_[i].action) continue;
    std::function<void()> action = endOfFrame_[i].action;  // the list may grow under the call
    action();
  }
  runningEnd_ = false;
  std::erase_if(endOfFrame_, [](const EndAction& a) { return !a.action; });
}

int FrameLoop::AddEndOfFrame(std::function<void()> action) {
  const int id = nextEndId_++;
  endOfFrame_.push_back({id, std::move(action)});
  return id;
}

void FrameLoop::RemoveEndOfFrame(int id) {
  for (EndAction& a : endOfFrame_)
    if (a.id == id) a.action = nullptr;
  if (!runningEnd_) std::erase_if(endOfFrame_, [](const EndAction& a) { return !a.action; });
}

}  // namespace engine
