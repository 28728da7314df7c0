#pragma once
// A small finite state machine for one agent. Each state works every frame and reports
// when it has finished; the machine then picks the next state from the finished state's
// auto transitions by the rule the state selects. Force transitions interrupt a state as
// soon as their condition holds. The machine has no timing of its own: one step per Update.
//
// States are owned by the agent that builds them and must outlive the machine's use of
// them; the machine only refers to them.
#include <fmt/format.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "game/ai/TypeName.h"
#include "game/framework/MathTools.h"

namespace Vantor {

enum class AutoTransitionType {
  First = 0,              // the first auto transition, whatever its condition
  Random = 1,             // a weighted pick over all auto transitions, conditions ignored
  ConditionOrRandom = 2,  // the first whose condition holds, else as Random
  ConditionOrWait = 3,    // the first whose condition holds, else stay and retry next update
};

template <class T>
class FSMState {
 public:
  // `owner` is the agent; it owns the state.
  explicit FSMState(T* owner) : self(owner) {}
  virtual ~FSMState() = default;
  FSMState(const FSMState&) = delete;
  FSMState& operator=(const FSMState&) = delete;

  AutoTransitionType autoTransitionType() const { return autoTransitionType_; }
  void SetAutoTransitionType(AutoTransitionType type) { autoTransitionType_ = type; }

  virtual void Enter() {}
  virtual void Exit() {}
  // One frame of work; true when the state has finished.
  virtual bool Update() = 0;
  virtual std::string ToString() const { return TypeName(typeid(*this)); }

  T* const self;

 private:
  AutoTransitionType autoTransitionType_ = AutoTransitionType::First;
};

template <class T>
struct Transition {
  FSMState<T>* FromState = nullptr;
  FSMState<T>* ToState = nullptr;
  std::function<bool()> Condition;  // may be empty on auto transitions
  float Weight = 0.0f;              // read only by the weighted pick
};

template <class T>
class StateMachine {
 public:
  using State = FSMState<T>;

  StateMachine() = default;
  // The read-only views below refer to this machine's own maps.
  StateMachine(const StateMachine&) = delete;
  StateMachine& operator=(const StateMachine&) = delete;

  // Exit the old state and enter `state`, unless it is already current.
  void SetCurState(State* state) {
    if (state == currentState) return;
    SwitchTo(state);
  }

  State* GetcurrentState() const { return currentState; }

  void AddAutoTransition(State* fromState, State* toState, std::function<bool()> condition = {},
                         float weight = 0.0f) {
    autoTransitions_[fromState].push_back(Transition<T>{fromState, toState, std::move(condition), weight});
    known_ = Known{};
  }

  // [Limits: condition must be present; a force transition without one is refused and
  // logged, since it could never be evaluated.]
  void AddForceTransition(State* fromState, State* toState, std::function<bool()> condition) {
    if (!condition) {
      engine::Log::Error("StateMachine: force transition {} -> {} has no condition", Name(fromState),
                         Name(toState));
      return;
    }
    forceTransitions_[fromState].push_back(Transition<T>{fromState, toState, std::move(condition), 0.0f});
    known_ = Known{};
  }

  // One step; the owner calls it once per frame.
  void Update() {
    if (currentState == nullptr) return;

    // A force transition may re-enter the current state itself.
    if (const std::vector<Transition<T>>* force = ListsOf(currentState).force) {
      for (const Transition<T>& t : *force) {
        if (t.Condition()) {
          SwitchTo(t.ToState);
          break;
        }
      }
    }

    // The state entered just above gets its first update in this same frame.
    if (currentState == nullptr || !currentState->Update()) return;

    State* next = ChooseNext(currentState);
    if (next == nullptr) return;
    // No same-state check: a self-loop exits and re-enters, restarting the state's work.
    SwitchTo(next);
  }

  // "当前状态:" and the current state's type name, then the state's own text.
  std::string ToString() const {
    if (currentState == nullptr) return "当前状态:\n";
    return fmt::format("当前状态:{}\n{}", TypeName(typeid(*currentState)), currentState->ToString());
  }

  using TransitionMap = std::unordered_map<State*, std::vector<Transition<T>>>;

 private:
  // The transition lists of one state, looked up once rather than in every update. The
  // mapped vectors stay where they are while other keys are added; an Add forgets them.
  struct Known {
    bool valid = false;
    const State* state = nullptr;
    const std::vector<Transition<T>>* force = nullptr;
    const std::vector<Transition<T>>* autos = nullptr;
  };

  // What every update reads comes first.
  State* currentState = nullptr;
  Known known_;
  TransitionMap forceTransitions_;
  TransitionMap autoTransitions_;

 public:
  // Transitions are added only through the two Add functions, which keep `known_` right.
  const TransitionMap& state2ForceTransitions{forceTransitions_};
  const TransitionMap& state2Transitions{autoTransitions_};

 private:
  const Known& ListsOf(State* state) {
    if (!known_.valid || known_.state != state) {
      auto f = forceTransitions_.find(state);
      auto a = autoTransitions_.find(state);
      known_.valid = true;
      known_.state = state;
      known_.force = f == forceTransitions_.end() ? nullptr : &f->second;
      known_.autos = a == autoTransitions_.end() ? nullptr : &a->second;
    }
    return known_;
  }

  static std::string Name(const State* s) { return s ? TypeName(typeid(*s)) : std::string("none"); }

  void SwitchTo(State* state) {
    if (currentState != nullptr) currentState->Exit();
    currentState = state;
    if (currentState != nullptr) currentState->Enter();
  }

  // The next state for a finished one; none means stay and try again on a later update.
  State* ChooseNext(State* finished) {
    const std::vector<Transition<T>>* autos = ListsOf(finished).autos;
    if (autos == nullptr || autos->empty()) {
      // Every state that can finish needs an auto transition; staying is the safe answer.
      // Reported once per state, not on every frame it keeps finishing.
      if (reportedDeadEnds.insert(finished).second)
        engine::Log::Error("StateMachine: state {} finished without an auto transition", Name(finished));
      return nullptr;
    }
    const std::vector<Transition<T>>& list = *autos;
    switch (finished->autoTransitionType()) {
      case AutoTransitionType::First:
        return list.front().ToState;
      case AutoTransitionType::Random:
        return PickWeighted(list);
      case AutoTransitionType::ConditionOrRandom:
        if (State* s = FirstHolding(list)) return s;
        return PickWeighted(list);
      case AutoTransitionType::ConditionOrWait:
        return FirstHolding(list);
    }
    return nullptr;
  }

  static State* FirstHolding(const std::vector<Transition<T>>& list) {
    for (const Transition<T>& t : list)
      if (t.Condition && t.Condition()) return t.ToState;
    return nullptr;
  }

  // Nothing picked (all weights 0) leaves the state where it is; MathTools logs why.
  static State* PickWeighted(const std::vector<Transition<T>>& list) {
    std::vector<std::pair<State*, float>> weighted;
    weighted.reserve(list.size());
    for (const Transition<T>& t : list) weighted.emplace_back(t.ToState, t.Weight);
    return Ostrel::MathTools::GetRandomIndex(weighted);
  }

  std::unordered_set<const State*> reportedDeadEnds;
};

}  // namespace Vantor
