#pragma once
// The states of the restaurant's agents (customers, staff) each run one behaviour tree:
// entering resets the tree, each update ticks it once, and the state has finished as soon
// as the tree is no longer running. Its debug text is the tree's.
#include <memory>
#include <string>

#include "game/ai/BehaviorTree.h"
#include "game/ai/StateMachine.h"

template <class T>
class AgentTreeState : public Vantor::FSMState<T> {
 public:
  AgentTreeState(T* owner, Vantor::ActionRun<T> tree) : Vantor::FSMState<T>(owner), root(std::move(tree)) {}
  void Enter() override { root.Reset(); }
  bool Update() override { return root.Tick() != Vantor::BehaviourStatus::Running; }
  std::string ToString() const override { return root.ToString(); }

 private:
  // Kept in the state: an agent's update reaches its actions without a walk through nodes.
  Vantor::ActionRun<T> root;
};

// The tree of a sequence of `actions` (action contexts of T), in order.
template <class T, class... A>
Vantor::ActionRun<T> ActionSequence(std::shared_ptr<A>... actions) {
  static_assert(sizeof...(A) <= Vantor::ActionRun<T>::kCapacity,
                "a longer sequence needs a larger ActionRun");
  return Vantor::ActionRun<T>{std::shared_ptr<Vantor::ActionContext<T>>(std::move(actions))...};
}
