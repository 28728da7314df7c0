#pragma once
// Delayed, next-frame and conditional actions, all frame-driven on the main thread.
// Waits started here run on one persistent scene object named "Timer", made on first use
// (in the current world) and kept across scene changes. Times are scaled game seconds.
#include <functional>

#include "engine/loop/Sequence.h"
#include "engine/scene/Object.h"

class Timer {
 public:
  using Action = std::function<void()>;
  // A started wait; Stop cancels it. Reads as done once it ran or was stopped.
  using WaitHandle = engine::SequenceHandle;

  // Runs `action` on the frame `time` seconds from now; never inside the call (0 or less:
  // next frame).
  static WaitHandle Wait(float time, Action action);
  // `time` <= 0 runs `action` at once, inside the call. Otherwise the wait runs on `owner`,
  // so it ends without the action if owner is destroyed or deactivated first, or if its
  // sequences are stopped.
  static WaitHandle Wait(engine::Component& owner, float time, Action action);
  static WaitHandle WaitNextUpdate(Action action);
  // Runs `sequence` to its end, then `action`.
  static WaitHandle Wait(engine::Sequence sequence, Action action);
  // Waits for a sequence already running elsewhere, then runs `action`.
  static WaitHandle Wait(WaitHandle sequence, Action action);
  // Checks now and then once per frame: while `refGo` is alive and active, runs `action`
  // as soon as `condition()` holds (possibly inside this call); stops without it once
  // `refGo` is gone or inactive.
  static WaitHandle Wait(std::function<bool()> condition, Action action, engine::ObjectRef refGo);
  static void Stop(WaitHandle& handle);

  // The object the waits run on (made when missing). Transient.
  static engine::GameObject& Host();
};
