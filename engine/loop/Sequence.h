#pragma once
// Step sequences: C++20 coroutines that run across frames on the main thread.
//
//   engine::Sequence Blink(engine::ObjectRef target) {
//     for (int i = 0; i < 3; ++i) {
//       co_await engine::WaitSeconds{0.5};
//       if (auto* go = target.Get()) go->SetActive(!go->activeSelf());
//     }
//   }
//   SequenceHandle h = component->StartSequence(Blink(someRef));
//
// A sequence belongs to the component that started it: it stops (its frame is destroyed,
// running the destructors of its locals) when that component is destroyed or its object
// becomes inactive, and on StopSequence/StopAllSequences. Starting runs its first step at
// once, inside the call. A waiting sequence resumes, at the earliest, in the sequence phase
// of the next frame (after Update, before LateUpdate). Never keep a raw pointer to a scene
// object across a co_await: hold a handle and resolve it again after each resume.
// A coroutine lambda must not capture: the lambda object dies at the end of the statement
// that started it, while the sequence lives on. Pass what it needs as parameters, which the
// coroutine frame keeps (by value unless they are references).
//
// What a sequence can await:
//   NextFrame{}                resume next frame
//   WaitSeconds{s}             until s scaled seconds have passed (s <= 0: next frame)
//   WaitRealSeconds{s}         the same in unscaled seconds
//   WaitUntil{pred}            until pred() is true, checked once per frame
//   WaitWhile{pred}            while pred() is true
//   another Sequence           started at once on the same owner; resumes after it ends
//   a SequenceHandle           until that sequence is done (or stopped)
//   anything Waitable          a type with `bool IsComplete() const`, polled once per frame
//                              (how other engine modules add their own, e.g. a load handle)
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/Handle.h"

namespace engine {

struct NextFrame {};
struct WaitSeconds {
  double seconds = 0.0;
};
struct WaitRealSeconds {
  double seconds = 0.0;
};
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

template <class T>
concept Waitable = requires(const T& t) {
  { t.IsComplete() } -> std::convertible_to<bool>;
};

class Sequence;

namespace detail {

enum class WaitKind : uint8_t { None, Frame, Scaled, Real, Predicate, Child };

struct SequenceState;

// What runs sequences for their owners (the World): a sequence awaiting another starts it
// on its own owner through the runner that started it.
class SequenceRunner {
 public:
  virtual ~SequenceRunner() = default;
  // Starts `child` on `owner`; none when the owner is gone.
  virtual std::shared_ptr<SequenceState> LaunchChild(HandleId owner, Sequence child) = 0;
};

struct SequenceState {
  std::coroutine_handle<> handle;
  HandleId owner;                    // the component
  SequenceRunner* runner = nullptr;  // finishes every sequence it runs before it goes
  WaitKind wait = WaitKind::None;
  int64_t suspendFrame = 0;
  double deadline = 0.0;
  std::function<bool()> predicate;
  std::weak_ptr<SequenceState> child;
  bool done = false;
  bool running = false;
  bool stopRequested = false;
  ~SequenceState();
};

// Suspends the awaiting sequence with the wait already written into its state.
struct SuspendAlways {
  bool ready = false;
  bool await_ready() const noexcept { return ready; }
  void await_suspend(std::coroutine_handle<>) const noexcept {}
  void await_resume() const noexcept {}
};

// Starts `child` on the owner of `parent`; answers its state (done when it ended at once).
std::shared_ptr<SequenceState> StartChild(SequenceState& parent, Sequence&& child);
void Prepare(SequenceState& s, WaitKind kind);

}  // namespace detail

class Sequence {
 public:
  struct promise_type {
    detail::SequenceState* state = nullptr;  // set when the sequence is started

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // No exception crosses the frame loop: the sequence ends and the fault is logged.
    void unhandled_exception();

    detail::SuspendAlways await_transform(NextFrame);
    detail::SuspendAlways await_transform(WaitSeconds w);
    detail::SuspendAlways await_transform(WaitRealSeconds w);
    detail::SuspendAlways await_transform(WaitUntil w);
    detail::SuspendAlways await_transform(WaitWhile w);
    detail::SuspendAlways await_transform(Sequence&& child);
    detail::SuspendAlways await_transform(const class SequenceHandle& other);
    template <Waitable W>
    detail::SuspendAlways await_transform(W w) {
      return await_transform(WaitUntil{[w = std::move(w)] { return bool(w.IsComplete()); }});
    }
  };

  Sequence() = default;
  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() { Reset(); }
  explicit operator bool() const { return bool(handle_); }

  // Hands the coroutine over to the runner (engine use).
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

// Weak view of a started sequence. Copies refer to the same sequence.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(std::weak_ptr<detail::SequenceState> s) : state_(std::move(s)) {}
  // True once it ended, was stopped, or its owner went away; also for an empty handle.
  bool IsDone() const;
  bool IsComplete() const { return IsDone(); }
  bool IsRunning() const { return !IsDone(); }
  // Stops it; its frame is destroyed now, or when it next suspends if it is running.
  void Stop();

 private:
  friend struct Sequence::promise_type;
  std::weak_ptr<detail::SequenceState> state_;
};

}  // namespace engine
