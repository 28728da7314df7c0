/*
 * Exercises behaviour trees made by BehaviorBuilder or from bare nodes, and the flat ActionRun
 * that must act like a sequence of actions. Step records each hook call in its Agent's log, so
 * most tests tick a tree and compare the log with the exact order of enter, update and exit calls.
 * HookStep adds a reset from inside a tick, and message turns a thrown BehaviorTreeError into text
 * that the tests of refused structures can compare.
 */
#include "game/ai/BehaviorTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Vantor;

namespace {

// The agent of the fixture: a journal of hook calls.
struct Agent {
  std::vector<std::string> log;
};

// Done after `updates` calls of OnUpdate (1 = done on the first).
class Step : public ActionContext<Agent> {
 public:
  Step(Agent* a, std::string name, int updates = 1)
      : ActionContext(a), name_(std::move(name)), updates_(updates) {}
  void OnEnter() override {
    // Reloaded on every entry, so a step that is entered again after a reset needs its full number
    // of updates once more.
    left_ = updates_;
    self->log.push_back(name_ + ".enter");
  }
  bool OnUpdate() override {
    self->log.push_back(name_ + ".update");
    // Decrements before comparing: with updates_ at 3, left_ goes 2, 1, 0 and the third call
    // reports done. A count of 0 or less also finishes on the first call.
    return --left_ <= 0;
  }
  void OnExit() override { self->log.push_back(name_ + ".exit"); }
  std::string ToString() const override { return name_; }

 private:
  std::string name_;
  int updates_;
  int left_ = 0;
};

using Log = std::vector<std::string>;

std::shared_ptr<Step> MakeStep(Agent& a, const char* name, int updates = 1) {
  return std::make_shared<Step>(&a, name, updates);
}

// What building something throws, or "no error".
template <class F>
std::string message(F&& build) {
  // Catches just the tree's own error type; another exception passes through and fails the test
  // instead of being compared as text.
  try {
    build();
  } catch (const BehaviorTreeError& e) {
    return e.what();
  }
  return "no error";
}

}  // namespace

TEST(BehaviorTree, SequenceOfInstantActionsCompletesInOneTick) {
  Agent a;
  auto tree = BehaviorBuilder<Agent>::Create()
                  .StartSequence()
                  .Do(MakeStep(a, "a"))
                  .Do(MakeStep(a, "b"))
                  .Do(MakeStep(a, "c"))
                  .EndSequence()
                  .ToBehaviorNode();
  // A child that succeeds hands over to the next within the same tick, so three one-update steps
  // need a single Tick.
  EXPECT_EQ(tree->Tick(), BehaviourStatus::Succeeded);
  EXPECT_EQ(a.log, (Log{"a.enter", "a.update", "a.exit", "b.enter", "b.update", "b.exit", "c.enter",
                        "c.update", "c.exit"}));
  // Finished sequence stays finished without running anything again.
  a.log.clear();
  EXPECT_EQ(tree->Tick(), BehaviourStatus::Succeeded);
  EXPECT_TRUE(a.log.empty());
}

TEST(BehaviorTree, ActionRunsOverSeveralTicksWithOneEnterAndOneExit) {
  Agent a;
  BehaviorAction<Agent> act(MakeStep(a, "walk", 3));
  EXPECT_EQ(act.Tick(), BehaviourStatus::Running);
  EXPECT_EQ(act.CurState(), BehaviourStatus::Running);
  EXPECT_EQ(act.Tick(), BehaviourStatus::Running);
  EXPECT_EQ(act.Tick(), BehaviourStatus::Succeeded);
  EXPECT_EQ(a.log, (Log{"walk.enter", "walk.update", "walk.update", "walk.update", "walk.exit"}));
  // Ticked again without a reset, a succeeded wrapper repeats OnExit.
  a.log.clear();
  EXPECT_EQ(act.Tick(), BehaviourStatus::Succeeded);
  EXPECT_EQ(a.log, (Log{"walk.exit"}));
}

TEST(BehaviorTree, ResetMidRunRestartsFromTheFirstActionWithoutExit) {
  Agent a;
  auto tree = BehaviorBuilder<Agent>::Create()
                  .StartSequence()
                  .Do(MakeStep(a, "a"))
                  .Do(MakeStep(a, "b", 5))
                  .EndSequence()
                  .ToBehaviorNode();
  // This tick finishes a and enters b, whose count drops from 5 to 4. The Reset below therefore
  // interrupts b between its enter and its exit, and the expected log has no b.exit.
  EXPECT_EQ(tree->Tick(), BehaviourStatus::Running);
  a.log.clear();
  tree->Reset();
  EXPECT_EQ(tree->Tick(), BehaviourStatus::Running);
  EXPECT_EQ(a.log, (Log{"a.enter", "a.update", "a.exit", "b.enter", "b.update"}));
}

TEST(BehaviorTree, SelectorMovesPastAFailedSequenceInTheSameTick) {
  // Actions never fail, so the failing leaf is a bare node.
  class Fails : public BehaviorNode {
   public:
    using BehaviorNode::ToString;
    BehaviourStatus Tick() override { return BehaviourStatus::Failed; }
    // Declaring this overload hides the inherited ones of the same name; the using-declaration
    // above keeps them callable.
    std::string ToString(std::string_view p) const override { return std::string(p) + "Fails\n"; }
  };
  Agent a;
  std::vector<BehaviorNodePtr> seq;
  seq.push_back(std::make_unique<BehaviorAction<Agent>>(MakeStep(a, "first")));
  seq.push_back(std::make_unique<Fails>());
  seq.push_back(std::make_unique<BehaviorAction<Agent>>(MakeStep(a, "skipped")));
  std::vector<BehaviorNodePtr> sel;
  sel.push_back(std::make_unique<Sequence>(std::move(seq)));
  sel.push_back(std::make_unique<BehaviorAction<Agent>>(MakeStep(a, "second")));
  Selector selector(std::move(sel));

  EXPECT_EQ(selector.Tick(), BehaviourStatus::Succeeded);
  // The index stays on the child that succeeded: child 0, the sequence, failed and child 1 took
  // over.
  EXPECT_EQ(selector.CurIndex(), 1);
  // "skipped" is missing from the log because the sequence stops at its failing child. The step
  // before it still ran in full, and its effects are not undone.
  EXPECT_EQ(a.log, (Log{"first.enter", "first.update", "first.exit", "second.enter", "second.update",
                        "second.exit"}));

  // Once every child has failed the selector fails.
  std::vector<BehaviorNodePtr> allFail;
  allFail.push_back(std::make_unique<Fails>());
  allFail.push_back(std::make_unique<Fails>());
  Selector none(std::move(allFail));
  EXPECT_EQ(none.Tick(), BehaviourStatus::Failed);
  // A second tick gives the same answer, so a failed selector does not start over without a reset.
  EXPECT_EQ(none.Tick(), BehaviourStatus::Failed);
}

TEST(BehaviorTree, ControllerRestartsATreeThatFinished) {
  Agent a;
  BehaviorController ctl(BehaviorBuilder<Agent>::Create()
                             .StartSequence()
                             .Do(MakeStep(a, "a"))
                             .Do(MakeStep(a, "b", 2))
                             .EndSequence()
                             .ToBehaviorNode());
  // Step a finishes and b uses the first of its two updates, so the tick ends Running; the next
  // one completes b and the tree.
  EXPECT_EQ(ctl.Tick(), BehaviourStatus::Running);
  EXPECT_EQ(ctl.Tick(), BehaviourStatus::Succeeded);
  a.log.clear();
  // A bare tree would repeat Succeeded here without running anything. The controller starts the
  // finished tree over, so the log begins again at a.enter.
  EXPECT_EQ(ctl.Tick(), BehaviourStatus::Running);
  EXPECT_EQ(a.log, (Log{"a.enter", "a.update", "a.exit", "b.enter", "b.update"}));
}

TEST(BehaviorTree, ConvertingTwiceSharesTheContexts) {
  Agent a;
  auto step = MakeStep(a, "a", 2);
  auto builder = BehaviorBuilder<Agent>::Create();
  builder.StartSelector().Do(step).EndSelector();
  auto t1 = builder.ToBehaviorNode();
  auto t2 = builder.ToBehaviorNode();
  EXPECT_EQ(t1->Tick(), BehaviourStatus::Running);
  // The second tree has its own wrapper state but drives the same context object.
  EXPECT_EQ(t2->Tick(), BehaviourStatus::Running);
  // The step's counter is shared: t1 enters (2) and updates (1), t2 enters (back to 2) and updates
  // (1), then t1 updates (0) and finishes. Without the sharing t2 could not affect the count that
  // t1 sees.
  EXPECT_EQ(t1->Tick(), BehaviourStatus::Succeeded);
  EXPECT_EQ(a.log, (Log{"a.enter", "a.update", "a.enter", "a.update", "a.update", "a.exit"}));
  EXPECT_EQ(step.use_count(), 4);  // ours, the builder's and the two wrappers'
}

TEST(BehaviorTree, StructuralFaultsThrowTheGameMessages) {
  Agent a;
  // A composite still open when the tree is requested is refused, though the step in it is valid.
  EXPECT_EQ(message([&] {
              BehaviorBuilder<Agent>::Create().StartSequence().Do(MakeStep(a, "x")).ToBehaviorNode();
            }),
            "结构出错");
  // An action needs an open composite to go into; it cannot be the root by itself.
  EXPECT_EQ(message([&] { BehaviorBuilder<Agent>::Create().Do(MakeStep(a, "x")); }), "结构出错");
  EXPECT_EQ(message([&] { BehaviorBuilder<Agent>::Create().EndSequence(); }), "结构出错");
  EXPECT_EQ(message([&] { BehaviorBuilder<Agent>::Create().StartSequence().Do(nullptr); }), "结构出错");
  EXPECT_EQ(message([&] { BehaviorBuilder<Agent>::Create().ToBehaviorNode(); }), "结构出错");
  // A second top-level node would otherwise vanish from the tree.
  EXPECT_EQ(message([&] { BehaviorBuilder<Agent>::Create().StartSequence().EndSequence().StartSelector(); }),
            "结构出错");
  EXPECT_EQ(message([] { Sequence s(std::vector<BehaviorNodePtr>{}); }),
            "CompositeNode的子节点列表数量必须大于0");
  // Closing an empty composite is accepted by the builder. The fault shows when the nodes are
  // made, hence the composite's message and not the builder's.
  EXPECT_EQ(message([&] { BehaviorBuilder<Agent>::Create().StartSequence().EndSequence().ToBehaviorNode(); }),
            "CompositeNode的子节点列表数量必须大于0");
  EXPECT_EQ(message([] {
              std::vector<BehaviorNodePtr> v;
              v.push_back(nullptr);
              Selector s(std::move(v));
            }),
            "CompositeNode的子节点不能有任意元素为空");
}

TEST(BehaviorTree, DebugTextShowsStructureAndActionColours) {
  Agent a;
  auto builder = BehaviorBuilder<Agent>::Create();
  builder.StartSequence()
      .Do(MakeStep(a, "move"))
      .StartSelector()
      .Do(MakeStep(a, "wait", 9))
      .EndSelector()
      .EndSequence();
  // The builder's text names the agent type, not the action, and indents each level by two spaces.
  // The expected type name is spelled as GCC and Clang demangle a type in an unnamed namespace.
  EXPECT_EQ(builder.ToString(),
            "SequenceNode\n  ActionNode<(anonymous namespace)::Agent> \n  SelectorNode\n"
            "    ActionNode<(anonymous namespace)::Agent> \n");
  auto tree = builder.ToBehaviorNode();
  // One tick finishes move, shown in green, and leaves wait with 8 of its 9 updates, shown in
  // yellow. The tree's text uses the step's own ToString, and the indent falls inside the colour
  // tag.
  tree->Tick();
  EXPECT_EQ(tree->ToString(),
            "Sequence\n"
            "<color=#00FF00>  move \n</color>"
            "  Selector\n"
            "<color=#FFFF00>    wait \n</color>");
}

namespace {

// A step that calls back into its run from its first exit, as an agent's hook can switch
// the agent's state (and so reset the run) while the run ticks.
class HookStep : public Step {
 public:
  HookStep(Agent* a, std::string name, int updates, std::function<void()> onExit)
      : Step(a, std::move(name), updates), onExit_(std::move(onExit)) {}
  void OnExit() override {
    // Logs the exit before the hook runs, so the journal shows the exit ahead of whatever the
    // reset leads to.
    Step::OnExit();
    // The hook is taken out of the member before it is called, so it fires once. If it stayed,
    // every later exit of this step would reset the run again.
    if (auto hook = std::exchange(onExit_, nullptr)) hook();
  }

 private:
  std::function<void()> onExit_;
};

}  // namespace

// Runs the same steps through a builder-made sequence and through an ActionRun, one agent each,
// and requires equal status, log and debug text after every tick. The tree serves as the
// reference, so no expected logs are written out.
TEST(BehaviorTree, ActionRunTicksAsASequenceOfActions) {
  struct Case {
    std::vector<int> updates;  // per step
    int ticks;
    int resetAfter;  // tick after which both are reset (0: never)
    int hookOn;      // step whose first exit resets its own run (-1: none)
  };
  // Tick counts run past the finish on purpose. For {2, 3} with 8 ticks, a ends in tick 2, where b
  // also gets its first update, b ends in tick 4, and ticks 5 to 8 poll a finished run.
  const Case cases[] = {
      {{1}, 3, 0, -1},    {{1, 1, 1}, 2, 0, -1}, {{2, 3}, 8, 0, -1},   {{1, 4, 2}, 9, 3, -1},
      {{3, 1}, 6, 1, -1}, {{1, 2}, 5, 0, 0},     {{2, 1, 1}, 6, 2, 1}, {{1, 1, 1}, 3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.updates) + " hook " + std::to_string(c.hookOn));
    Agent inTree, inRun;
    // The hooks capture these two pointers by reference because the steps must exist before the
    // tree and the run do. Both are set before the first tick, which is the earliest a hook can
    // fire.
    BehaviorNode* tree = nullptr;
    ActionRun<Agent>* run = nullptr;
    auto build = [&](Agent& a, bool forRun, int i) -> std::shared_ptr<ActionContext<Agent>> {
      const std::string name(1, static_cast<char>('a' + i));
      std::function<void()> hook;
      if (i == c.hookOn)
        hook = forRun ? std::function<void()>([&run] { run->Reset(); })
                      : std::function<void()>([&tree] { tree->Reset(); });
      // Called separately for the tree and the run, because a step holds its own countdown and
      // hook; a shared one would be advanced by both sides.
      return std::make_shared<HookStep>(&a, name, c.updates[static_cast<size_t>(i)], hook);
    };
    auto builder = BehaviorBuilder<Agent>::Create();
    builder.StartSequence();
    std::vector<std::shared_ptr<ActionContext<Agent>>> runSteps;
    for (int i = 0; i < static_cast<int>(c.updates.size()); ++i) {
      builder.Do(build(inTree, false, i));
      runSteps.push_back(build(inRun, true, i));
    }
    builder.EndSequence();
    BehaviorNodePtr treeRoot = builder.ToBehaviorNode();
    tree = treeRoot.get();
    // The length of a braced list is fixed at compile time, so each size needs its own branch. The
    // last branch reads three elements, so a case must have one to three steps.
    ActionRun<Agent> flat = runSteps.size() == 1   ? ActionRun<Agent>{runSteps[0]}
                            : runSteps.size() == 2 ? ActionRun<Agent>{runSteps[0], runSteps[1]}
                                                   : ActionRun<Agent>{runSteps[0], runSteps[1], runSteps[2]};
    run = &flat;
    for (int t = 1; t <= c.ticks; ++t) {
      SCOPED_TRACE("tick " + std::to_string(t));
      EXPECT_EQ(run->Tick(), tree->Tick());
      EXPECT_EQ(inRun.log, inTree.log);
      EXPECT_EQ(run->ToString(), tree->ToString());
      if (t == c.resetAfter) {
        run->Reset();
        tree->Reset();
        // Compared again before the next tick, so that a colour left over from before the reset
        // would show up.
        EXPECT_EQ(run->ToString(), tree->ToString());
      }
    }
  }
}

TEST(BehaviorTree, ActionRunRefusesWhatATreeWouldRefuse) {
  Agent a;
  EXPECT_EQ(
      message([] { ActionRun<Agent> run(std::initializer_list<std::shared_ptr<ActionContext<Agent>>>{}); }),
      "CompositeNode的子节点列表数量必须大于0");
  // A null step gets the same message as Do(nullptr) on the builder.
  EXPECT_EQ(message([] { ActionRun<Agent> run{std::shared_ptr<ActionContext<Agent>>()}; }), "结构出错");
  // Three steps are accepted in the cases above; a fourth is refused with the builder's structural
  // message.
  EXPECT_EQ(message([&] {
              ActionRun<Agent> run{MakeStep(a, "a"), MakeStep(a, "b"), MakeStep(a, "c"), MakeStep(a, "d")};
            }),
            "结构出错");
}
