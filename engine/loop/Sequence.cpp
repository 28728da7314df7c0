/*
 * Turns each thing a sequence can co_await into a wait written in its SequenceState, and ends
 * sequences on request. An await_transform runs before the suspension: it records the kind of wait
 * with its deadline, predicate or child, then returns an awaiter that suspends, or a ready one
 * when there is nothing to wait for. Nothing here resumes a coroutine; that is left to the runner.
 * The state owns the coroutine frame, which goes in Stop or in the state's destructor.
 */
#include "engine/loop/Sequence.h"

#include <exception>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"

namespace engine {
namespace detail {

// Stop leaves the handle empty, so a frame it destroyed is not destroyed again here.
SequenceState::~SequenceState() {
  if (handle) handle.destroy();
}

void Prepare(SequenceState& s, WaitKind kind) {
  s.wait = kind;
  s.suspendFrame = Time::frameCount();
}

std::shared_ptr<SequenceState> StartChild(SequenceState& parent, Sequence&& child) {
  if (!parent.runner) return nullptr;
  return parent.runner->LaunchChild(parent.owner, std::move(child));
}

}  // namespace detail

namespace {
detail::SequenceState& StateOf(detail::SequenceState* s) {
  Assert(s != nullptr, "a Sequence was resumed without being started on a component (use StartSequence)");
  return *s;
}
}  // namespace

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("a sequence ended with an exception: {}", e.what());
  } catch (...) {
    Log::Error("a sequence ended with an exception");
  }
}

detail::SuspendAlways Sequence::promise_type::await_transform(NextFrame) {
  detail::Prepare(StateOf(state), detail::WaitKind::Frame);
  return {};
}

detail::SuspendAlways Sequence::promise_type::await_transform(WaitSeconds w) {
  auto& s = StateOf(state);
  detail::Prepare(s, detail::WaitKind::Scaled);
  // Counted from the start of this frame, not from the moment of the await: at time 10.0 a wait of
  // 0.5 ends at 10.5.
  s.deadline = Time::timeAsDouble() + w.seconds;
  return {};
}

detail::SuspendAlways Sequence::promise_type::await_transform(WaitRealSeconds w) {
  auto& s = StateOf(state);
  detail::Prepare(s, detail::WaitKind::Real);
  s.deadline = Time::unscaledTimeAsDouble() + w.seconds;
  return {};
}

detail::SuspendAlways Sequence::promise_type::await_transform(WaitUntil w) {
  // Already true: go on without waiting a frame.
  if (!w.predicate || w.predicate()) return {true};
  auto& s = StateOf(state);
  detail::Prepare(s, detail::WaitKind::Predicate);
  s.predicate = std::move(w.predicate);
  return {};
}

detail::SuspendAlways Sequence::promise_type::await_transform(WaitWhile w) {
  if (!w.predicate) return {true};
  auto p = std::move(w.predicate);
  return await_transform(WaitUntil{[p = std::move(p)] { return !p(); }});
}

detail::SuspendAlways Sequence::promise_type::await_transform(Sequence&& child) {
  auto& s = StateOf(state);
  auto c = detail::StartChild(s, std::move(child));
  // A child that could not start, or that ended in its first step, costs the parent no frame.
  if (!c || c->done) return {true};
  detail::Prepare(s, detail::WaitKind::Child);
  s.child = c;
  return {};
}

detail::SuspendAlways Sequence::promise_type::await_transform(const SequenceHandle& other) {
  auto c = other.state_.lock();
  if (!c || c->done) return {true};
  auto& s = StateOf(state);
  detail::Prepare(s, detail::WaitKind::Child);
  s.child = c;
  return {};
}

bool SequenceHandle::IsDone() const {
  auto s = state_.lock();
  return !s || s->done;
}

void SequenceHandle::Stop() {
  auto s = state_.lock();
  if (!s || s->done) return;
  // A coroutine must not be destroyed while it executes, for example when it stops itself, so only
  // the request is noted.
  if (s->running) {
    s->stopRequested = true;
    return;
  }
  // Set before the frame goes, so destructors of its locals that ask IsDone or call Stop find it
  // finished.
  s->done = true;
  s->predicate = nullptr;
  if (auto h = std::exchange(s->handle, {})) h.destroy();
}

}  // namespace engine
