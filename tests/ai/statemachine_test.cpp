/*
 * Drives StateMachine with Probe states that log their hooks and finish after a set number of
 * updates. An Update first tries the current state's force transitions, then updates the state
 * that is current, and if that one finishes picks an auto transition by the state's
 * AutoTransitionType. The tests check this order through the shared log, the current state and,
 * for faults, the captured engine log. States are registered by address, so each must outlive its
 * use by the machine.
 */
#include "game/ai/StateMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ai/BehaviorTree.h"

using namespace Vantor;

namespace {

struct Agent {
  std::vector<std::string> log;
};
using Journal = std::vector<std::string>;

// Finishes on its `finishAfter`-th update since entering (0: never).
class Probe : public FSMState<Agent> {
 public:
  Probe(Agent* a, std::string name, int finishAfter = 1)
      : FSMState(a), name_(std::move(name)), after_(finishAfter) {}
  void Enter() override {
    // Cleared on entry, which lets a test tell a state that was re-entered from one that merely
    // stayed current.
    updates = 0;
    self->log.push_back(name_ + ".enter");
  }
  void Exit() override { self->log.push_back(name_ + ".exit"); }
  bool Update() override {
    self->log.push_back(name_ + ".update");
    // With after_ at 0 the && stops early, so the state never finishes and updates is not counted
    // either.
    return after_ > 0 && ++updates >= after_;
  }
  int updates = 0;

 private:
  std::string name_;
  int after_;
};

}  // namespace

TEST(StateMachine, SetCurStateEntersOnceAndIgnoresTheCurrentState) {
  Agent a;
  Probe s1(&a, "s1"), s2(&a, "s2");
  StateMachine<Agent> m;
  m.Update();  // nothing current: nothing happens
  m.SetCurState(&s1);
  m.SetCurState(&s1);
  m.SetCurState(&s2);
  EXPECT_EQ(a.log, (Journal{"s1.enter", "s1.exit", "s2.enter"}));
  EXPECT_EQ(m.GetcurrentState(), &s2);
}

TEST(StateMachine, ForceThenUpdateThenAutoAllInOneStep) {
  Agent a;
  Probe idle(&a, "idle", 0), hit(&a, "hit"), fall(&a, "fall", 0);
  StateMachine<Agent> m;
  bool struck = false;
  m.AddForceTransition(&idle, &hit, [&] { return struck; });
  m.AddAutoTransition(&hit, &fall);
  m.SetCurState(&idle);
  m.Update();
  struck = true;
  a.log.clear();
  // The forced change to hit comes first, then hit gets its update in the same call, finishes at
  // once and passes on to fall. There is no fall.update, since a state entered by an auto
  // transition waits for the next call.
  m.Update();
  EXPECT_EQ(a.log, (Journal{"idle.exit", "hit.enter", "hit.update", "hit.exit", "fall.enter"}));
  EXPECT_EQ(m.GetcurrentState(), &fall);
}

TEST(StateMachine, ForceTransitionsAreWalkedInOrderAndMayReenterTheSameState) {
  Agent a;
  Probe s(&a, "s", 0), other(&a, "other", 0);
  StateMachine<Agent> m;
  int evaluated = 0;
  // The comma operator counts the call and then yields the fixed answer.
  m.AddForceTransition(&s, &other, [&] { return ++evaluated, false; });
  m.AddForceTransition(&s, &s, [&] { return ++evaluated, true; });
  m.AddForceTransition(&s, &other, [&] { return ++evaluated, true; });
  m.SetCurState(&s);
  a.log.clear();
  m.Update();
  // The second condition holds, so the third is not evaluated and the count stops at 2.
  EXPECT_EQ(evaluated, 2);
  // A force transition to the current state does exit and enter it, unlike SetCurState, which
  // ignores the state it already has.
  EXPECT_EQ(a.log, (Journal{"s.exit", "s.enter", "s.update"}));
}

TEST(StateMachine, ConditionOrWaitStaysUntilAConditionHolds) {
  Agent a;
  Probe work(&a, "work"), plain(&a, "plain", 0), go(&a, "go", 0);
  work.SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
  StateMachine<Agent> m;
  bool ready = false;
  m.AddAutoTransition(&work, &plain);  // no condition: never chosen by this rule
  m.AddAutoTransition(&work, &go, [&] { return ready; });
  m.SetCurState(&work);
  m.Update();
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &work);
  // The state reports finished on both updates but is kept without a new Enter, which would have
  // put the count back to 0.
  EXPECT_EQ(work.updates, 2);
  ready = true;
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &go);
  // The state gets its third update before it leaves, because auto transitions are looked at after
  // the update.
  EXPECT_EQ(work.updates, 3);
}

TEST(StateMachine, FirstTakesTheFirstTransitionWhateverItsCondition) {
  Agent a;
  Probe s(&a, "s"), x(&a, "x", 0), y(&a, "y", 0);
  StateMachine<Agent> m;
  // No transition type is set on s, so this checks the default rule: x wins with a false condition
  // although y's is true.
  m.AddAutoTransition(&s, &x, [] { return false; });
  m.AddAutoTransition(&s, &y, [] { return true; });
  m.SetCurState(&s);
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &x);
}

TEST(StateMachine, AutoSelfLoopRestartsTheStatesTree) {
  // A state that runs a tree: reset on Enter, one tick per Update.
  struct Step : ActionContext<Agent> {
    using ActionContext::ActionContext;
    void OnEnter() override { self->log.push_back("step.enter"); }
    bool OnUpdate() override { return true; }
  };
  struct TreeState : FSMState<Agent> {
    explicit TreeState(Agent* a)
        : FSMState(a),
          tree(BehaviorBuilder<Agent>::Create()
                   .StartSequence()
                   .Do(std::make_shared<Step>(a))
                   .EndSequence()
                   .ToBehaviorNode()) {}
    void Enter() override { tree->Reset(); }
    // Failed counts as finished too, so a failing tree would not hold the state forever.
    bool Update() override { return tree->Tick() != BehaviourStatus::Running; }
    BehaviorNodePtr tree;
  };
  Agent a;
  TreeState loop(&a);
  StateMachine<Agent> m;
  m.AddAutoTransition(&loop, &loop);
  m.SetCurState(&loop);
  m.Update();
  m.Update();
  // The second entry depends on the reset in Enter: a finished tree answers Succeeded without
  // running its steps, which would leave a single step.enter.
  EXPECT_EQ(a.log, (Journal{"step.enter", "step.enter"}));
}

TEST(StateMachine, MisregisteredStatesStayPutAndSayWhy) {
  Agent a;
  Probe s(&a, "s"), t(&a, "t", 0);
  StateMachine<Agent> m;
  engine::LogCapture cap;
  m.AddForceTransition(&s, &t, {});  // refused: could never be evaluated
  EXPECT_TRUE(m.state2ForceTransitions.empty());
  m.SetCurState(&s);
  m.Update();
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &s);
  // Both updates reach the dead end but it is logged once, so one refusal and one dead end make 2.
  EXPECT_EQ(cap.Count(engine::LogLevel::Error), 2u);  // the refusal, and the dead end once
  EXPECT_TRUE(cap.Contains("finished without an auto transition"));

  // A weighted pick over zero weights finds nothing: the state stays.
  s.SetAutoTransitionType(AutoTransitionType::Random);
  m.AddAutoTransition(&s, &t, {}, 0.0f);
  cap.Clear();
  // s is still current and past its finishing count, so this update finishes again and goes
  // straight to the weighted pick.
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &s);
  EXPECT_TRUE(cap.Contains(engine::LogLevel::Error, "各项权重之和等于0"));
}

// The machine keeps the current state's lists between updates; transitions added later,
// for it or for enough other states to regrow the maps, still count at the next update.
TEST(StateMachine, TransitionsAddedWhileAStateRunsTakeEffect) {
  Agent a;
  Probe work(&a, "work", 0), done(&a, "done", 0), after(&a, "after", 0);
  std::vector<std::unique_ptr<Probe>> others;
  StateMachine<Agent> m;
  m.SetCurState(&work);
  m.Update();
  bool stop = false;
  // Added after an Update has already run with work current, so a lookup that found no list for it
  // must not be kept as final.
  m.AddForceTransition(&work, &done, [&] { return stop; });
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &work);
  for (int i = 0; i < 64; ++i) {
    // Held by pointer because the machine knows states by address; Probes stored directly in the
    // vector would move as it grows.
    others.push_back(std::make_unique<Probe>(&a, "o", 0));
    m.AddAutoTransition(others.back().get(), &work);
    m.AddForceTransition(others.back().get(), &work, [] { return false; });
  }
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &work);
  stop = true;
  m.Update();
  ASSERT_EQ(m.GetcurrentState(), &done);
  // A finished state that had no way out gets one: the next finish takes it.
  Probe quick(&a, "quick");
  m.AddForceTransition(&done, &quick, [] { return true; });
  engine::LogCapture cap;
  // The forced change enters quick and updates it in this same call. It finishes with no auto
  // transition to take, so it stays current and the dead end is reported.
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &quick);
  EXPECT_TRUE(cap.Contains("finished without an auto transition"));
  m.AddAutoTransition(&quick, &after);
  m.Update();
  EXPECT_EQ(m.GetcurrentState(), &after);
}

TEST(StateMachine, TextNamesTheCurrentStateAndShowsItsOwnText) {
  Agent a;
  Probe s(&a, "s");
  StateMachine<Agent> m;
  m.SetCurState(&s);
  // Probe supplies no text, so the second line is its type name again; the name "s" given to it
  // does not appear.
  EXPECT_EQ(m.ToString(), "当前状态:Probe\nProbe");
}

TEST(StateMachine, RandomFollowsTheWeightsAndIgnoresConditions) {
  Agent a;
  Probe s(&a, "s"), light(&a, "light"), heavy(&a, "heavy");
  s.SetAutoTransitionType(AutoTransitionType::Random);
  StateMachine<Agent> m;
  m.AddAutoTransition(
      &s, &light, [] { return false; }, 1.0f);
  m.AddAutoTransition(&s, &heavy, {}, 2.0f);
  m.AddAutoTransition(&light, &s);
  m.AddAutoTransition(&heavy, &s);
  // A fixed seed makes the draws, and so the result below, repeatable.
  engine::Random::InitState(99);
  int lights = 0, heavies = 0;
  for (int i = 0; i < 3000; ++i) {
    m.SetCurState(&s);
    m.Update();
    lights += m.GetcurrentState() == &light;
    heavies += m.GetcurrentState() == &heavy;
  }
  EXPECT_EQ(lights + heavies, 3000);
  // Weights 1 and 2 should give about 1000 and 2000 of the 3000 picks. The tolerance accepts
  // ratios from 1.75 to 2.25, that is 924 to 1090 lights; the cast avoids an integer division.
  EXPECT_NEAR(static_cast<double>(heavies) / lights, 2.0, 0.25);
}

TEST(StateMachine, ConditionOrRandomPrefersAHoldingCondition) {
  Agent a;
  Probe s(&a, "s"), x(&a, "x", 0), y(&a, "y", 0);
  s.SetAutoTransitionType(AutoTransitionType::ConditionOrRandom);
  StateMachine<Agent> m;
  bool yOk = true;
  m.AddAutoTransition(&s, &x, {}, 1.0f);
  m.AddAutoTransition(
      &s, &y, [&] { return yOk; }, 0.0f);
  m.SetCurState(&s);
  m.Update();
  // y wins with weight 0, so weights play no part while a condition holds; x, listed first without
  // a condition, does not count as holding.
  EXPECT_EQ(m.GetcurrentState(), &y);
  // Without a holding condition it falls back to the weights, where only x has any.
  yOk = false;
  engine::Random::InitState(5);
  // x carries the whole weight, so every draw must give it; repeating makes a stray pick of y
  // show.
  for (int i = 0; i < 20; ++i) {
    m.SetCurState(&s);
    m.Update();
    EXPECT_EQ(m.GetcurrentState(), &x);
  }
}
