#pragma once
// The actions staff states are built from. Each is bound to its staff member, which owns
// it through its states.
#include <string>

#include "engine/core/Math.h"
#include "game/ai/BehaviorTree.h"
#include "game/sim/staff/MoveType.h"
#include "game/sim/staff/Walker.h"

class WaiterMono;

// A walk to the place of `moveType`: the path is asked of the navigation mesh once, at the
// start, and followed at the staff member's own speed. A target that cannot be reached
// makes a walk that never ends. At the end the staff member turns the place's way.
class WaiterMonoAction : public Vantor::ActionContext<WaiterMono> {
 public:
  WaiterMonoAction(WaiterMono* owner, MoveType t) : ActionContext(owner), moveType(t) {}
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;
  std::string ToString() const override { return "ReceMoveTargetAction:" + MoveTypeName(moveType); }

  MoveType moveType;
  engine::Vec3 target{};
  Walker walker{Walker::kStaffWalk};
};

// Idles; never done.
class WaitAction : public Vantor::ActionContext<WaiterMono> {
 public:
  using ActionContext::ActionContext;
  bool OnUpdate() override { return false; }
};

// The order-taking pause of `Ordertime` seconds, with a progress clock over the staff
// member; at its end the order counts as taken (WaiterMono::TakeOrder).
class WaiterOrderDelivery : public Vantor::ActionContext<WaiterMono> {
 public:
  WaiterOrderDelivery(WaiterMono* owner, float time) : ActionContext(owner), Ordertime(time) {}
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;

  float Ordertime;
  float elapsed = 0.0f;
};

// The making pause of the staff member's `maketime` (done at once when it is 0), between
// WaiterMono::StartMake and EndMake.
class WaiterMakingMaterialAction : public Vantor::ActionContext<WaiterMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;

  float duration = 0.0f;
  float elapsed = 0.0f;
};

// The pick-up moment of a delivery (WaiterMono::StartDeliveryOrder); done at once.
class WaiterDeliveryOrderAction : public Vantor::ActionContext<WaiterMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override;
  bool OnUpdate() override { return true; }
};
