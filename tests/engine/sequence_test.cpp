// Step sequences: each await, ownership (stop on destroy and deactivation), nesting.
#include "engine/loop/Sequence.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/FrameLoop.h"
#include "engine/loop/Time.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// An empty component is enough, as starting and stopping sequences comes from Component.
struct Host : Component {};

// Counts how often its destructor ran, to see that a stopped frame is destroyed.
struct Tracker {
  // Points at a counter in the test, which has to outlive the sequence frame holding the tracker.
  int* destroyed;
  ~Tracker() { ++*destroyed; }
};

// The loop is built from the world, so the world must stay declared before it; members are
// constructed in that order and destroyed in reverse.
class SequenceTest : public ::testing::Test {
 protected:
  // The time state is static and would otherwise carry the frame count of one test into the next.
  SequenceTest() : loop(world) {
    Time::Reset();
    host = GameObject::Create("Host")->AddComponent<Host>();
  }
  // Runs frames of 0.1 s; answers the frame count reached.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) loop.Tick(0.1);
  }
  World world;
  FrameLoop loop;
  Host* host;
  std::vector<std::string> log;
};

// Logs the frame number at each resume, so the entries show when it woke. The vector is held by
// reference across the waits and must outlive the sequence.
Sequence Steps(std::vector<std::string>& out) {
  out.push_back("first");
  co_await NextFrame{};
  out.push_back("f" + std::to_string(Time::frameCount()));
  co_await NextFrame{};
  out.push_back("f" + std::to_string(Time::frameCount()));
}

}  // namespace

// StartSequence runs the body up to its first wait before it returns, so "first" is there before
// any frame. The second resume runs off the end of the body, which makes the handle done.
TEST_F(SequenceTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
  SequenceHandle h = host->StartSequence(Steps(log));
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(h.IsRunning());
  Frames(1);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "f1", "f2"}));
  EXPECT_TRUE(h.IsDone());
}

// Sequences resume after Update in the same frame, so one started in Update could be resumed at
// once. It must skip that pass: started in frame 1, it logs "f2" and no "f1".
TEST_F(SequenceTest, StartedDuringUpdateWaitsForTheNextFrame) {
  struct Starter : Component {
    std::vector<std::string>* out;
    bool once = false;
    void Update() override {
      if (!once) StartSequence(Steps(*out));
      once = true;
    }
  };
  auto* s = GameObject::Create("S")->AddComponent<Starter>();
  s->out = &log;
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "f2"}));
}

TEST_F(SequenceTest, WaitSecondsUsesScaledTimeAndRealSecondsDoNot) {
  int64_t scaledAt = 0, realAt = 0;
  // The lambda takes its state as a parameter and captures nothing. The closure is a temporary
  // that is gone after this statement, while the parameters live in the coroutine frame; a capture
  // would dangle after the first wait.
  host->StartSequence([](int64_t& at) -> Sequence {
    co_await WaitSeconds{0.5};
    at = Time::frameCount();
  }(scaledAt));
  host->StartSequence([](int64_t& at) -> Sequence {
    co_await WaitRealSeconds{0.5};
    at = Time::frameCount();
  }(realAt));
  // Each frame now adds 0.05 s of scaled time, so 0.5 s takes 10 frames, against 5 in real time.
  Time::SetTimeScale(0.5f);
  Frames(20);
  EXPECT_EQ(realAt, 5);     // 5 frames of 0.1 s
  EXPECT_EQ(scaledAt, 10);  // at half speed, twice as many
}

// A wait of zero still suspends, so a loop around it gives way to the frame each time round.
TEST_F(SequenceTest, ZeroSecondsStillWaitsAFrame) {
  bool ran = false;
  host->StartSequence([](bool& r) -> Sequence {
    co_await WaitSeconds{0};
    r = true;
  }(ran));
  EXPECT_FALSE(ran);
  Frames(1);
  EXPECT_TRUE(ran);
}

// Conditions are looked at during a frame, not when the variable changes. The gate set to 1 after
// frame 3 is seen in frame 4, and the 2 set after frame 6 in frame 7.
TEST_F(SequenceTest, WaitUntilAndWaitWhile) {
  int gate = 0;
  std::vector<int64_t> at;
  host->StartSequence([](int& g, std::vector<int64_t>& out) -> Sequence {
    co_await WaitUntil{[] { return true; }};  // already true: no wait
    out.push_back(Time::frameCount());
    // This inner lambda may capture, since it is kept in the coroutine frame for as long as the
    // wait lasts.
    co_await WaitUntil{[&g] { return g >= 1; }};
    out.push_back(Time::frameCount());
    co_await WaitWhile{[&g] { return g < 2; }};
    out.push_back(Time::frameCount());
  }(gate, at));
  Frames(3);
  gate = 1;
  Frames(1);
  Frames(2);
  gate = 2;
  Frames(1);
  EXPECT_EQ(at, (std::vector<int64_t>{0, 4, 7}));
}

TEST_F(SequenceTest, AwaitingAnotherSequenceAndAWaitable) {
  // A type becomes awaitable by having IsComplete. The shared pointer lets the copy held by the
  // sequence see the flag the test sets later.
  struct Load {
    std::shared_ptr<bool> complete;
    bool IsComplete() const { return *complete; }
  };
  Load load{std::make_shared<bool>(false)};
  host->StartSequence([](std::vector<std::string>& out, Load l) -> Sequence {
    co_await Steps(out);  // runs inline to its first wait
    out.push_back("after child");
    co_await l;
    out.push_back("loaded");
  }(log, load));
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  Frames(2);
  EXPECT_EQ(log.back(), "f2");
  // The child ends in frame 2, but the parent goes on only in the next one.
  Frames(1);
  EXPECT_EQ(log.back(), "after child");
  Frames(2);
  EXPECT_EQ(log.back(), "after child");
  *load.complete = true;
  Frames(1);
  EXPECT_EQ(log.back(), "loaded");
}

TEST_F(SequenceTest, AwaitingAHandleOfAnotherSequence) {
  SequenceHandle first = host->StartSequence([]() -> Sequence { co_await WaitSeconds{0.3}; }());
  bool after = false;
  host->StartSequence([](SequenceHandle h, bool& a) -> Sequence {
    co_await h;
    a = true;
  }(first, after));
  // Only 0.2 s of the 0.3 s have passed, so the first sequence is still waiting when it is
  // stopped.
  Frames(2);
  EXPECT_FALSE(after);
  first.Stop();  // a stopped sequence counts as done
  Frames(1);
  EXPECT_TRUE(after);
}

TEST_F(SequenceTest, OwnerGoneStopsTheSequenceAndDestroysItsFrame) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the owner and
    // handle as arguments.
    void (*end)(Host*, SequenceHandle&);
    int steps;  // a destroy takes effect at the end of the frame, so one more step runs
  };
  const Case cases[] = {
      {"destroy", [](Host* h, SequenceHandle&) { GameObject::Destroy(&h->gameObject()); }, 4},
      {"deactivate", [](Host* h, SequenceHandle&) { h->gameObject().SetActive(false); }, 3},
      {"stop", [](Host* h, SequenceHandle& s) { h->StopSequence(s); }, 3},
      {"stop all", [](Host* h, SequenceHandle&) { h->StopAllSequences(); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Host* owner = GameObject::Create("Owner")->AddComponent<Host>();
    int destroyed = 0, steps = 0;
    // The loop has no exit, so the tracker's destructor can run only when the frame itself is
    // destroyed.
    SequenceHandle h = owner->StartSequence([](int* d, int& s) -> Sequence {
      Tracker t{d};
      for (;;) {
        ++s;
        co_await NextFrame{};
      }
    }(&destroyed, steps));
    Frames(2);
    // One step at the start and one in each of the two frames.
    EXPECT_EQ(steps, 3);
    c.end(owner, h);
    Frames(2);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(h.IsDone());
  }
  // The fixture's own host started nothing here, so a count above zero would be a sequence left
  // over from the cases.
  EXPECT_EQ(world.RunningSequenceCount(), 0u);
}

// Disabling the component differs from deactivating its object, which does stop the sequence; here
// it keeps stepping, 1 + 2 = 3.
TEST_F(SequenceTest, DisablingTheComponentDoesNotStopIt) {
  int steps = 0;
  host->StartSequence([](int& s) -> Sequence {
    for (;;) {
      ++s;
      co_await NextFrame{};
    }
  }(steps));
  host->SetEnabled(false);
  Frames(2);
  EXPECT_EQ(steps, 3);
}

// A coroutine may be destroyed only while suspended, so a stop that comes from its own body cannot
// free the frame on the spot. The body runs on to its next wait, is not resumed from there, and
// the frame is destroyed exactly once.
TEST_F(SequenceTest, SequenceThatDeactivatesItsOwnObjectEndsSafely) {
  int destroyed = 0;
  bool pastStop = false;
  SequenceHandle h = host->StartSequence([](Host* self, int* d, bool& past) -> Sequence {
    Tracker t{d};
    co_await NextFrame{};
    self->gameObject().SetActive(false);  // stops this very sequence
    co_await NextFrame{};
    past = true;
  }(host, &destroyed, pastStop));
  Frames(3);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(pastStop);
  EXPECT_TRUE(h.IsDone());
}

// Calling the lambda only creates the coroutine; its body waits for StartSequence to run it, which
// is why a refused start leaves ran false.
TEST_F(SequenceTest, StartingOnAnInactiveObjectAnswersADoneHandle) {
  host->gameObject().SetActive(false);
  LogCapture capture;
  bool ran = false;
  SequenceHandle h = host->StartSequence([](bool& r) -> Sequence {
    r = true;
    // Makes the lambda a coroutine; without it, this would be a plain function that returns no
    // Sequence.
    co_return;
  }(ran));
  EXPECT_TRUE(h.IsDone());
  EXPECT_FALSE(ran);
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "inactive"));
}

// The exception must not leave Tick, or the test would fail at the frame call. It ends the
// sequence, and its text goes to the log.
TEST_F(SequenceTest, ExceptionEndsTheSequenceWithALoggedError) {
  LogCapture capture;
  SequenceHandle h = host->StartSequence([]() -> Sequence {
    co_await NextFrame{};
    throw std::runtime_error("bad step");
  }());
  Frames(1);
  EXPECT_TRUE(h.IsDone());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "bad step"));
}

TEST_F(SequenceTest, SequencesResumeBetweenUpdateAndLateUpdate) {
  struct Phases : Component {
    std::vector<std::string>* out;
    void FixedUpdate() override { out->push_back("fixed"); }
    void Update() override { out->push_back("update"); }
    void LateUpdate() override { out->push_back("late"); }
  };
  auto* p = GameObject::Create("P")->AddComponent<Phases>();
  p->out = &log;
  // Matches the 0.1 s frame, so exactly one fixed step falls into it.
  Time::SetFixedDeltaTime(0.1f);
  p->StartSequence([](std::vector<std::string>& out) -> Sequence {
    for (;;) {
      // Waiting before the push keeps the start itself out of the log, which then holds just what
      // the frame did.
      co_await NextFrame{};
      out.push_back("sequence");
    }
  }(log));
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"fixed", "update", "sequence", "late"}));
}

TEST(FrameLoopEnd, RunsAfterTheDestroyQueueOncePerFrameAndCanBeRemovedFromWithin) {
  engine::World world;
  engine::FrameLoop loop{world};
  engine::ObjectRef doomed = engine::GameObject::Create("Doomed");
  std::vector<std::string> seen;
  int self = 0;
  // The reference turns false once its object is destroyed, so "gone" in the first frame shows
  // that the destroy queue ran before this action.
  const int watcher = loop.AddEndOfFrame([&] { seen.push_back(doomed ? "alive" : "gone"); });
  // The action needs its own id, known only after AddEndOfFrame returns, so it captures the
  // variable by reference and reads it when it runs. Removing itself during the pass must not
  // disturb the other action, which runs again in the second frame.
  self = loop.AddEndOfFrame([&] {
    seen.push_back("once");
    loop.RemoveEndOfFrame(self);
  });
  engine::GameObject::Destroy(doomed.Get());
  loop.Tick(1.0 / 60.0);
  loop.Tick(1.0 / 60.0);
  loop.RemoveEndOfFrame(watcher);
  // Both actions are removed by now, so this frame adds nothing to the list.
  loop.Tick(1.0 / 60.0);
  EXPECT_EQ(seen, (std::vector<std::string>{"gone", "once", "gone"}));

  // The actions belong to their loop: the next loop (a next run) starts with none.
  int ran = 0;
  {
    engine::FrameLoop first{world};
    first.AddEndOfFrame([&ran] { ++ran; });
    first.Tick(1.0 / 60.0);
  }
  engine::FrameLoop next{world};
  next.Tick(1.0 / 60.0);
  EXPECT_EQ(ran, 1);
}
