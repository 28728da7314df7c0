/*
 * Turns delayed calls into small coroutines that each await something and then call the action
 * through Run. The overloads without an owner start theirs on the TimerHost found by
 * HostComponent, which goes through Timer::Host and so creates the object on first need. The
 * reference in HostRef is the state shared between calls.
 */
#include "game/util/Timer.h"

#include "engine/scene/World.h"

namespace {

// The component that owns the facade's waits.
class TimerHost : public engine::Component {};

engine::ObjectRef& HostRef() {
  static engine::ObjectRef ref;
  return ref;
}

void Run(const Timer::Action& action) {
  if (action) action();
}

// Parameters are taken by value so that they live in the coroutine frame; a reference to the
// caller's action could dangle once Wait has returned.
engine::Sequence AfterSeconds(float time, Timer::Action action) {
  co_await engine::WaitSeconds{time};
  Run(action);
}

engine::Sequence AfterFrame(Timer::Action action) {
  co_await engine::NextFrame{};
  Run(action);
}

engine::Sequence AfterSequence(engine::Sequence sequence, Timer::Action action) {
  co_await std::move(sequence);
  Run(action);
}

engine::Sequence AfterHandle(engine::SequenceHandle other, Timer::Action action) {
  co_await other;
  Run(action);
}

engine::Sequence WhenTrue(std::function<bool()> condition, Timer::Action action, engine::ObjectRef refGo) {
  for (;;) {
    {
      // Looked up afresh on each pass and scoped, so no raw pointer is held across the co_await,
      // during which the object may be destroyed. Checking before the condition lets the condition
      // rely on the object.
      const engine::GameObject* go = refGo.Get();
      if (go == nullptr || !go->activeInHierarchy()) co_return;
    }
    if (condition && condition()) {
      Run(action);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

TimerHost& HostComponent() {
  engine::GameObject& go = Timer::Host();
  auto* host = go.GetComponent<TimerHost>();
  return host ? *host : *go.AddComponent<TimerHost>();
}

}  // namespace

engine::GameObject& Timer::Host() {
  engine::ObjectRef& ref = HostRef();
  // An object already being destroyed counts as missing, so new waits go to a fresh host.
  if (engine::GameObject* go = ref.Get(); go != nullptr && !go->IsDestroying()) return *go;
  engine::GameObject* go = engine::GameObject::Create("Timer");
  engine::GameObject::DontDestroyOnLoad(go);
  go->AddComponent<TimerHost>();
  ref = go;
  return *go;
}

Timer::WaitHandle Timer::Wait(float time, Action action) {
  return HostComponent().StartSequence(AfterSeconds(time, std::move(action)));
}

Timer::WaitHandle Timer::Wait(engine::Component& owner, float time, Action action) {
  if (time <= 0.0f) {
    Run(action);
    return {};
  }
  return owner.StartSequence(AfterSeconds(time, std::move(action)));
}

Timer::WaitHandle Timer::WaitNextUpdate(Action action) {
  return HostComponent().StartSequence(AfterFrame(std::move(action)));
}

Timer::WaitHandle Timer::Wait(engine::Sequence sequence, Action action) {
  return HostComponent().StartSequence(AfterSequence(std::move(sequence), std::move(action)));
}

Timer::WaitHandle Timer::Wait(WaitHandle sequence, Action action) {
  return HostComponent().StartSequence(AfterHandle(std::move(sequence), std::move(action)));
}

Timer::WaitHandle Timer::Wait(std::function<bool()> condition, Action action, engine::ObjectRef refGo) {
  return HostComponent().StartSequence(WhenTrue(std::move(condition), std::move(action), refGo));
}

void Timer::Stop(WaitHandle& handle) { handle.Stop(); }
