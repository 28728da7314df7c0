/*
 * Checks when delayed actions run and what cancels them, by stepping quarter-second frames and
 * looking at counters the actions change. Waits come in several forms: for a time, for the next
 * frame, for a condition, or for a sequence to end. A time wait may be tied to an owner component
 * and a condition wait to a reference object, and it is dropped without running its action once
 * that object is inactive or destroyed. Waits without an owner keep going across scene changes,
 * thanks to one host object in the persistent scene.
 */
#include "game/util/Timer.h"

#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "util/quarter_app.h"

namespace {

class Owner : public engine::Component {};

class TimerTest : public QuarterSecondAppTest {
 protected:
  // An object with a bare component to own waits.
  engine::Component& MakeOwner(const char* name = "owner") {
    return *engine::GameObject::Create(name)->AddComponent<Owner>();
  }
};

}  // namespace

TEST_F(TimerTest, ZeroWaitRunsNextFrameButOnAnOwnerRunsAtOnce) {
  int ran = 0;
  Timer::Wait(0.0f, [&] { ++ran; });
  EXPECT_EQ(ran, 0);
  app_->StepFrame();
  EXPECT_EQ(ran, 1);

  engine::Component& owner = MakeOwner();
  // Each action adds a different power of ten, so the total tells which ones have run. This one
  // has run before Wait returns.
  Timer::Wait(owner, 0.0f, [&] { ran += 10; });
  EXPECT_EQ(ran, 11);

  Timer::WaitNextUpdate([&] { ran += 100; });
  EXPECT_EQ(ran, 11);
  app_->StepFrame();
  EXPECT_EQ(ran, 111);
}

TEST_F(TimerTest, WaitRunsOnTheFrameItsTimeHasPassed) {
  int ran = 0;
  Timer::Wait(1.0f, [&] { ++ran; });
  app_->StepFrames(3);  // 0.75 s
  EXPECT_EQ(ran, 0);
  app_->StepFrame();  // 1 s
  EXPECT_EQ(ran, 1);
  app_->StepFrames(4);
  EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, WaitOnAnOwnerEndsSilentlyWhenTheOwnerGoesAway) {
  int ran = 0;
  engine::Component& hidden = MakeOwner("hidden");
  engine::Component& doomed = MakeOwner("doomed");
  engine::Component& kept = MakeOwner("kept");
  Timer::Wait(hidden, 0.5f, [&] { ran += 1; });
  Timer::Wait(doomed, 0.5f, [&] { ran += 10; });
  Timer::Wait(kept, 0.5f, [&] { ran += 100; });
  hidden.gameObject().SetActive(false);
  engine::GameObject::Destroy(&doomed.gameObject());
  // Four frames are 1 s, twice the wait, so neither missing action is merely late.
  app_->StepFrames(4);
  EXPECT_EQ(ran, 100);
  // Reactivating the owner doesn't revive its wait; deactivation ended it for good.
  hidden.gameObject().SetActive(true);
  app_->StepFrames(4);
  EXPECT_EQ(ran, 100);
}

TEST_F(TimerTest, StopCancelsAPendingWait) {
  int ran = 0;
  Timer::WaitHandle h = Timer::Wait(0.5f, [&] { ++ran; });
  EXPECT_TRUE(h.IsRunning());
  Timer::Stop(h);
  app_->StepFrames(4);
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(h.IsDone());
}

TEST_F(TimerTest, ConditionWaitChecksAtOnceThenEveryFrameWhileItsObjectLives) {
  engine::GameObject* ref = engine::GameObject::Create("ref");
  int ran = 0;
  Timer::Wait([] { return true; }, [&] { ran += 1; }, ref);
  EXPECT_EQ(ran, 1);

  bool ready = false;
  int checks = 0;
  // Counts the check, then answers with ready. The call itself makes the first check and two
  // frames make two more; the fourth finds ready set.
  Timer::Wait([&] { return ++checks, ready; }, [&] { ran += 10; }, ref);
  app_->StepFrames(2);
  EXPECT_EQ(checks, 3);
  ready = true;
  app_->StepFrame();
  EXPECT_EQ(ran, 11);
  app_->StepFrame();
  EXPECT_EQ(checks, 4);  // it stopped after running

  // Inactive or missing reference objects end the wait without the action.
  Timer::Wait([] { return true; }, [&] { ran += 100; }, engine::ObjectRef());
  ref->SetActive(false);
  Timer::Wait([] { return true; }, [&] { ran += 1000; }, ref);
  ref->SetActive(true);
  bool late = false;
  Timer::Wait([&] { return late; }, [&] { ran += 10000; }, ref);
  // The object is gone before the condition turns true, so the wait must have ended by then.
  engine::GameObject::Destroy(ref);
  app_->StepFrame();
  late = true;
  app_->StepFrames(2);
  EXPECT_EQ(ran, 11);
}

TEST_F(TimerTest, SequenceWaitRunsTheActionAfterTheSequenceEnds) {
  int step = 0;
  // The counter is passed as a parameter because a coroutine copies its parameters into its own
  // frame, while captures would stay in the lambda object.
  auto seq = [](int* s) -> engine::Sequence {
    co_await engine::NextFrame{};
    *s = 1;
    co_await engine::NextFrame{};
    *s = 2;
  };
  int seenAtAction = -1;
  Timer::Wait(seq(&step), [&] { seenAtAction = step; });
  // The sequence needs two resumptions to set 2, and the action must not see an earlier value.
  app_->StepFrames(3);
  EXPECT_EQ(seenAtAction, 2);

  engine::Component& owner = MakeOwner();
  engine::SequenceHandle other = owner.StartSequence(seq(&step));
  bool after = false;
  Timer::Wait(other, [&] { after = true; });
  app_->StepFrame();
  EXPECT_FALSE(after);
  app_->StepFrames(2);
  EXPECT_TRUE(after);
}

TEST_F(TimerTest, OneHostObjectNamedTimerSurvivesSceneChanges) {
  engine::World& world = app_->world();
  engine::Scene level = world.CreateScene("Level");
  world.SetActiveScene(level);
  int ran = 0;
  Timer::Wait(0.5f, [&] { ++ran; });
  engine::GameObject* host = engine::GameObject::Find("Timer");
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host, &Timer::Host());
  // The host was created while Level was the active scene, yet it lives in the persistent one, so
  // unloading Level leaves the wait running.
  EXPECT_EQ(host->scene(), world.persistentScene());
  world.UnloadScene(level);
  app_->StepFrames(4);
  EXPECT_EQ(ran, 1);
  Timer::WaitNextUpdate([] {});
  EXPECT_EQ(engine::GameObject::Find("Timer"), host);
}
