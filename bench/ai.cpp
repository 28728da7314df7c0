// One frame of agent thinking: each agent steps its state machine, whose state ticks a
// three-action behaviour tree; states loop back to themselves as the clerks' do.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "game/ai/BehaviorTree.h"
#include "game/ai/StateMachine.h"

namespace {

struct Agent {
  int work = 0;
};

// Stays busy for a set number of updates: with frames = 5, left_ falls from 5 to 0 and the fifth
// update returns true. OnEnter reloads the count, so the same action can run again on the next
// pass.
class Busy : public Vantor::ActionContext<Agent> {
 public:
  Busy(Agent* a, int frames) : ActionContext(a), frames_(frames) {}
  void OnEnter() override { left_ = frames_; }
  bool OnUpdate() override {
    ++self->work;
    return --left_ <= 0;
  }

 private:
  int frames_;
  int left_ = 0;
};

// One pass through the sequence takes 2 * frames + 1 Busy updates: 61 for walk (30) and 11 for
// serve (5).
class TreeState : public Vantor::FSMState<Agent> {
 public:
  TreeState(Agent* a, int frames)
      : FSMState(a),
        tree_(Vantor::BehaviorBuilder<Agent>::Create()
                  .StartSequence()
                  .Do(std::make_shared<Busy>(a, frames))
                  .Do(std::make_shared<Busy>(a, 1))
                  .Do(std::make_shared<Busy>(a, frames))
                  .EndSequence()
                  .ToBehaviorNode()) {}
  // Without the reset, a state entered again would meet the tree as its last pass left it.
  void Enter() override { tree_->Reset(); }
  bool Update() override { return tree_->Tick() != Vantor::BehaviourStatus::Running; }

 private:
  Vantor::BehaviorNodePtr tree_;
};

// The states keep a pointer to agent and the machine keeps pointers to the states, so a Brain must
// not move; the benchmark holds each one in a unique_ptr.
struct Brain {
  Agent agent;
  TreeState walk{&agent, 30}, serve{&agent, 5};
  Vantor::StateMachine<Agent> machine;
  bool hurry = false;

  explicit Brain(bool weighted) {
    if (weighted) walk.SetAutoTransitionType(Vantor::AutoTransitionType::Random);
    // Nothing here sets hurry, so this condition is false whenever it is asked.
    machine.AddForceTransition(&walk, &serve, [this] { return hurry; });
    machine.AddAutoTransition(&walk, &walk, {}, 1.0f);
    machine.AddAutoTransition(&walk, &serve, {}, 2.0f);
    machine.AddAutoTransition(&serve, &walk);
    machine.SetCurState(&walk);
  }
};

void BM_AgentFrame(benchmark::State& state) {
  engine::Random::InitState(1);
  std::vector<std::unique_ptr<Brain>> brains;
  for (int i = 0; i < state.range(0); ++i) brains.push_back(std::make_unique<Brain>(i % 2 == 0));
  for (auto _ : state)
    for (auto& b : brains) b->machine.Update();
  // Counts one item per agent per frame, so the rates for 100 and 1000 agents can be compared
  // directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AgentFrame)->Arg(100)->Arg(1000);

}  // namespace
