/*
 * Ticks composite nodes that remember which child they reached, so a running child is resumed on
 * the next tick instead of the list starting over. The index returns to zero only through Reset,
 * which the controller calls once the root gives a final result. Description nodes are converted
 * recursively, children first, into these runtime nodes.
 */
#include "game/ai/BehaviorTree.h"

namespace Vantor {

std::string_view BehaviorNode::GetColor(BehaviourStatus status) {
  switch (status) {
    case BehaviourStatus::Ready:
      return "#FFFFFF";
    case BehaviourStatus::Running:
      return "#FFFF00";
    case BehaviourStatus::Succeeded:
      return "#00FF00";
    case BehaviourStatus::Failed:
      return "#FF0000";
  }
  return "#FFFFFF";
}

namespace {
// Runs in the member initializer because childs is const, so no composite is ever built with zero
// children or a null one.
std::vector<BehaviorNodePtr> Checked(std::vector<BehaviorNodePtr> childs) {
  if (childs.empty()) throw BehaviorTreeError("CompositeNode的子节点列表数量必须大于0");
  for (const auto& c : childs)
    if (!c) throw BehaviorTreeError("CompositeNode的子节点不能有任意元素为空");
  return childs;
}
}  // namespace

Composite::Composite(std::vector<BehaviorNodePtr> childNodes) : childs(Checked(std::move(childNodes))) {}

void Composite::Reset() {
  curIndex = 0;
  for (const auto& c : childs) c->Reset();
}

std::string Composite::ToString(std::string_view prefix) const {
  std::string s = fmt::format("{}{}\n", prefix, TypeName(typeid(*this)));
  std::string inner = std::string(prefix) + "  ";
  for (const auto& c : childs) s += c->ToString(inner);
  return s;
}

BehaviourStatus Selector::Tick() {
  while (curIndex < static_cast<int>(childs.size())) {
    BehaviourStatus s = childs[static_cast<size_t>(curIndex)]->Tick();
    // The index stays on the child that succeeded, so ticking again without a Reset ticks that
    // same child.
    if (s == BehaviourStatus::Succeeded) return s;
    if (s != BehaviourStatus::Failed) return BehaviourStatus::Running;
    ++curIndex;
  }
  return BehaviourStatus::Failed;
}

BehaviourStatus Sequence::Tick() {
  while (curIndex < static_cast<int>(childs.size())) {
    BehaviourStatus s = childs[static_cast<size_t>(curIndex)]->Tick();
    if (s == BehaviourStatus::Failed) return s;
    // If the first child succeeds and the second is running, the index stays at 1 and the next
    // tick skips the first.
    if (s != BehaviourStatus::Succeeded) return BehaviourStatus::Running;
    ++curIndex;
  }
  return BehaviourStatus::Succeeded;
}

BehaviourStatus BehaviorController::Tick() {
  BehaviourStatus s = root->Tick();
  // Without the reset a finished Sequence would keep returning Succeeded without ticking any
  // child.
  if (s != BehaviourStatus::Running) root->Reset();
  return s;
}

std::string ParentNode::ToString(std::string_view prefix) const {
  std::string s = fmt::format("{}{}\n", prefix, TypeName(typeid(*this)));
  std::string inner = std::string(prefix) + "  ";
  for (const auto& c : childs) s += c->ToString(inner);
  return s;
}

std::vector<BehaviorNodePtr> ParentNode::ConvertChilds() const {
  std::vector<BehaviorNodePtr> out;
  out.reserve(childs.size());
  for (const auto& c : childs) out.push_back(c->ToBehaviorNode());
  return out;
}

}  // namespace Vantor
