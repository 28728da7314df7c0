#pragma once
// A small behaviour tree for agent states. A description tree is assembled with
// BehaviorBuilder and converted into the runtime tree that is ticked. Actions cannot fail:
// each runs until its OnUpdate reports done.
//
// Errors: malformed trees and a corrupted action state are programming faults and throw
// BehaviorTreeError (never caught by the game); its what() is the game's message text.
#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "game/ai/TypeName.h"

namespace Vantor {

enum class BehaviourStatus { Ready = 0, Running = 1, Succeeded = 2, Failed = 3 };

class BehaviorTreeError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// ---- Runtime layer ----

class BehaviorNode {
 public:
  virtual ~BehaviorNode() = default;
  std::string ToString() const { return ToString(""); }
  virtual BehaviourStatus Tick() = 0;
  virtual void Reset() {}
  // The debug text of the subtree, every line starting with `prefix`.
  virtual std::string ToString(std::string_view prefix) const = 0;
  static std::string_view GetColor(BehaviourStatus status);
};

using BehaviorNodePtr = std::unique_ptr<BehaviorNode>;

class Composite : public BehaviorNode {
 public:
  // Throws BehaviorTreeError when `childs` is empty or holds an empty element.
  explicit Composite(std::vector<BehaviorNodePtr> childs);
  using BehaviorNode::ToString;
  void Reset() override;
  std::string ToString(std::string_view prefix) const override;
  int CurIndex() const { return curIndex; }

 protected:
  int curIndex = 0;
  const std::vector<BehaviorNodePtr> childs;
};

// Runs its children in order until one succeeds; fails when all have failed.
class Selector : public Composite {
 public:
  using Composite::Composite;
  BehaviourStatus Tick() override;
};

// Runs its children in order; succeeds when all have, fails at the first failure.
class Sequence : public Composite {
 public:
  using Composite::Composite;
  BehaviourStatus Tick() override;
};

// One action of an agent of type T. `self` is the owner agent, which owns (through its
// states) every context bound to it, so it outlives them.
template <class T>
class ActionContext {
 public:
  explicit ActionContext(T* owner) : self(owner) {}
  virtual ~ActionContext() = default;
  virtual void OnEnter() {}
  virtual void OnExit() {}
  // True when the action is done.
  virtual bool OnUpdate() = 0;
  // The action's debug text: its type name unless it supplies its own.
  virtual std::string ToString() const { return TypeName(typeid(*this)); }

 protected:
  T* const self;
};

template <class T>
class BehaviorAction : public BehaviorNode {
 public:
  explicit BehaviorAction(std::shared_ptr<ActionContext<T>> ctx) : context(std::move(ctx)) {}
  using BehaviorNode::ToString;

  BehaviourStatus Tick() override {
    for (;;) {
      switch (curState) {
        case BehaviourStatus::Ready:
          curState = BehaviourStatus::Running;
          context->OnEnter();
          continue;
        case BehaviourStatus::Running:
          if (!context->OnUpdate()) return BehaviourStatus::Running;
          curState = BehaviourStatus::Succeeded;
          continue;
        case BehaviourStatus::Succeeded:
          context->OnExit();
          return BehaviourStatus::Succeeded;
        case BehaviourStatus::Failed:
          break;
      }
      throw BehaviorTreeError("错误的逻辑处理");
    }
  }
  // Back to Ready without calling OnExit, even mid-run.
  void Reset() override { curState = BehaviourStatus::Ready; }
  std::string ToString(std::string_view prefix) const override {
    return fmt::format("<color={0}>{1}{2} {3}</color>", GetColor(curState), prefix, context->ToString(),
                       "\n");
  }
  BehaviourStatus CurState() const { return curState; }
  const std::shared_ptr<ActionContext<T>>& Context() const { return context; }

 private:
  BehaviourStatus curState = BehaviourStatus::Ready;
  std::shared_ptr<ActionContext<T>> context;
};

// A Sequence over actions kept flat: the same hooks in the same order, the same results and
// the same text as a Sequence node of BehaviorActions, without a node, a vector slot and a
// virtual Tick per action. Every agent ticks one each frame.
template <class T>
class ActionRun {
 public:
  static constexpr std::size_t kCapacity = 3;

  // Throws BehaviorTreeError for no actions, an empty one or more than kCapacity, with the
  // messages the builder and the Sequence give.
  ActionRun(std::initializer_list<std::shared_ptr<ActionContext<T>>> actions) {
    if (actions.size() == 0) throw BehaviorTreeError("CompositeNode的子节点列表数量必须大于0");
    if (actions.size() > kCapacity) throw BehaviorTreeError("结构出错");
    for (const auto& a : actions) {
      if (!a) throw BehaviorTreeError("结构出错");
      owned[count] = a;
      steps[count].context = a.get();
      ++count;
    }
  }

  // Written as Sequence::Tick over BehaviorAction::Tick, step for step: a hook that resets
  // the run meets the same state as it would in the tree.
  BehaviourStatus Tick() {
    while (curIndex < count) {
      Step& step = steps[curIndex];
      if (!TickStep(step)) return BehaviourStatus::Running;
      ++curIndex;
    }
    return BehaviourStatus::Succeeded;
  }

  void Reset() {
    curIndex = 0;
    for (std::size_t i = 0; i < count; ++i) steps[i].state = BehaviourStatus::Ready;
  }

  // The text a Sequence of BehaviorActions gives.
  std::string ToString() const {
    std::string s = TypeName(typeid(Sequence)) + "\n";
    for (std::size_t i = 0; i < count; ++i)
      s += fmt::format("<color={0}>{1}{2} {3}</color>", BehaviorNode::GetColor(steps[i].state), "  ",
                       steps[i].context->ToString(), "\n");
    return s;
  }

  std::size_t CurIndex() const { return curIndex; }

 private:
  struct Step {
    ActionContext<T>* context = nullptr;
    BehaviourStatus state = BehaviourStatus::Ready;
  };

  // True when the step has succeeded (BehaviorAction::Tick; actions never fail).
  static bool TickStep(Step& step) {
    for (;;) {
      switch (step.state) {
        case BehaviourStatus::Ready:
          step.state = BehaviourStatus::Running;
          step.context->OnEnter();
          continue;
        case BehaviourStatus::Running:
          if (!step.context->OnUpdate()) return false;
          step.state = BehaviourStatus::Succeeded;
          continue;
        case BehaviourStatus::Succeeded:
          step.context->OnExit();
          return true;
        case BehaviourStatus::Failed:
          break;
      }
      throw BehaviorTreeError("错误的逻辑处理");
    }
  }

  // What a tick reads comes first.
  std::size_t curIndex = 0;
  std::size_t count = 0;
  std::array<Step, kCapacity> steps{};
  std::array<std::shared_ptr<ActionContext<T>>, kCapacity> owned{};
};

// Drives a tree on its own: after any result but Running the tree starts over.
class BehaviorController {
 public:
  explicit BehaviorController(BehaviorNodePtr rootNode) : root(std::move(rootNode)) {}
  BehaviourStatus Tick();
  BehaviorNode& Root() { return *root; }

 private:
  BehaviorNodePtr root;
};

// ---- Description layer ----

class Node {
 public:
  virtual ~Node() = default;
  virtual std::string ToString(std::string_view prefix) const = 0;
  virtual BehaviorNodePtr ToBehaviorNode() const = 0;
};

class ParentNode : public Node {
 public:
  void AddChild(std::unique_ptr<Node> node) { childs.push_back(std::move(node)); }
  std::string ToString(std::string_view prefix) const override;

 protected:
  std::vector<BehaviorNodePtr> ConvertChilds() const;
  std::vector<std::unique_ptr<Node>> childs;
};

class SelectorNode : public ParentNode {
 public:
  BehaviorNodePtr ToBehaviorNode() const override { return std::make_unique<Selector>(ConvertChilds()); }
};

class SequenceNode : public ParentNode {
 public:
  BehaviorNodePtr ToBehaviorNode() const override { return std::make_unique<Sequence>(ConvertChilds()); }
};

template <class T>
class ActionNode : public Node {
 public:
  explicit ActionNode(std::shared_ptr<ActionContext<T>> ctx) : context(std::move(ctx)) {}
  std::string ToString(std::string_view prefix) const override {
    return fmt::format("{0}{1} {2}", prefix, TypeName(typeid(*this)), "\n");
  }
  // Each conversion makes a new wrapper over the same context.
  BehaviorNodePtr ToBehaviorNode() const override { return std::make_unique<BehaviorAction<T>>(context); }

 private:
  std::shared_ptr<ActionContext<T>> context;
};

// Fluent builder: Create().StartSequence().Do(a).Do(b).EndSequence().ToBehaviorNode().
// Structural mistakes (an action or an end with nothing open, an empty action, a second
// root, a tree left open) throw BehaviorTreeError("结构出错").
template <class T>
class BehaviorBuilder {
 public:
  static BehaviorBuilder Create() { return BehaviorBuilder(); }

  BehaviorBuilder& StartSequence() { return Open(std::make_unique<SequenceNode>()); }
  BehaviorBuilder& StartSelector() { return Open(std::make_unique<SelectorNode>()); }
  // The two ends are one operation; kinds are not matched.
  BehaviorBuilder& EndSequence() { return Close(); }
  BehaviorBuilder& EndSelector() { return Close(); }

  BehaviorBuilder& Do(std::shared_ptr<ActionContext<T>> context) {
    if (curParentNode == nullptr || context == nullptr) throw BehaviorTreeError("结构出错");
    curParentNode->AddChild(std::make_unique<ActionNode<T>>(std::move(context)));
    return *this;
  }

  BehaviorNodePtr ToBehaviorNode() const {
    if (curParentNode != nullptr || root == nullptr) throw BehaviorTreeError("结构出错");
    return root->ToBehaviorNode();
  }

  std::string ToString() const { return root ? root->ToString("") : std::string(); }

 private:
  BehaviorBuilder() = default;

  BehaviorBuilder& Open(std::unique_ptr<ParentNode> node) {
    ParentNode* raw = node.get();
    if (root == nullptr) {
      root = std::move(node);
    } else if (curParentNode != nullptr) {
      curParentNode->AddChild(std::move(node));
    } else {
      // A second top-level node would be silently dropped from the tree.
      throw BehaviorTreeError("结构出错");
    }
    stacks.push_back(raw);
    curParentNode = raw;
    return *this;
  }

  BehaviorBuilder& Close() {
    if (stacks.empty()) throw BehaviorTreeError("结构出错");
    stacks.pop_back();
    curParentNode = stacks.empty() ? nullptr : stacks.back();
    return *this;
  }

  // Open parents, innermost last; they point into the tree that `root` owns.
  std::vector<ParentNode*> stacks;
  ParentNode* curParentNode = nullptr;
  std::unique_ptr<ParentNode> root;
};

}  // namespace Vantor
