#pragma once
// One drive-through car: waits at the start of the route until the ordering point is free,
// drives there, orders while the window calls, moves up through the holding points, collects
// its order at the pickup point and drives to the end, where it goes. The next car is
// spawned as it drives off. CustomerManager owns the route and steps every car's machine
// once a frame after the regular updates; the drives themselves run in the car's Update.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/ai/BehaviorTree.h"
#include "game/ai/StateMachine.h"
#include "game/sim/AgentTreeState.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/OrderData.h"
#include "game/sim/staff/MoveType.h"
// Tweeny uses <cstdint>'s types without including it: it comes after.
#include "tweeny.h"

class CarMono;

// At the start of the route; left through the force transition once the ordering point is free.
class CarWait : public AgentTreeState<CarMono> {
  using AgentTreeState::AgentTreeState;
};
// Drives to the ordering point and orders. Leaving it frees the ordering point.
class CarGotoOrder : public AgentTreeState<CarMono> {
 public:
  using AgentTreeState::AgentTreeState;
  void Exit() override;
};
// Drives up to the holding point it was given.
class CarMoveNextTargetPoint : public AgentTreeState<CarMono> {
  using AgentTreeState::AgentTreeState;
};
// Drives to the pickup point, collects every unit and drives off.
class CarGotoDeliveryOrder : public AgentTreeState<CarMono> {
  using AgentTreeState::AgentTreeState;
};

class CarMono : public engine::Component {
 public:
  void Awake() override;
  // Steps the drive under way.
  void Update() override;

  // Called once by the spawner right after the component was added: keeps the id, names
  // the object "NPC:<id>", takes the level's customer speed and builds the machine.
  void Init(int id);
  // One step of the machine; CustomerManager calls it every frame while the car is listed.
  void Car_LateUpdate();
  // Drives along the route from `from` to `target` (both on the route) at moveSpeed, over a
  // whole number of seconds (none for a stretch shorter than one second's travel: a jump on
  // the next update). At the end IsMoveOk is set and, when `isleave`, the car is destroyed.
  void MoveTargetPos(const std::shared_ptr<QueuePoint>& target, const std::shared_ptr<QueuePoint>& from,
                     bool isleave);
  // Draws the car's order, places it and starts the window's call animation.
  void SendOrderEvent();
  // The car's bubble group (one bubble per line) over it.
  void CreatOrderUI();
  bool GetOneOrderIsComplete() const { return curOneOrder && curOneOrder->IsComplete(); }

  // The transitions' checks: a point ahead is taken when it can be, and the points are
  // exchanged (the one left is freed and becomes lastcurQueuePoint).
  bool TakeOrderPoint();
  bool TakeNextHoldingPoint();
  bool TakePickupPoint();

  bool driving() const { return drive_.has_value(); }
  // The seconds the drive under way takes in all; 0 without one.
  float driveDuration() const { return drive_ ? drive_->duration : 0.0f; }

  int CustomerID = 0;
  std::unique_ptr<Vantor::StateMachine<CarMono>> stateMachine;
  std::unique_ptr<CarWait> carWait;
  std::unique_ptr<CarGotoOrder> carGotoOrder;
  std::unique_ptr<CarMoveNextTargetPoint> carMoveNextTarget;
  std::unique_ptr<CarGotoDeliveryOrder> carGotoDeliveryOrder;
  std::shared_ptr<OneOrder> curOneOrder;
  std::shared_ptr<QueuePoint> curQueuePoint;
  std::shared_ptr<QueuePoint> lastcurQueuePoint;
  float moveSpeed = 1.0f;  // route units per second
  bool IsMoveOk = false;

 private:
  void Exchange(const std::shared_ptr<QueuePoint>& next);

  struct Drive {
    std::vector<engine::Vec3> points;
    std::vector<float> along;  // distance from the first point to each point
    float duration = 0.0f;     // whole seconds
    float elapsed = 0.0f;
    bool leave = false;
    tweeny::tween<float> tween;
  };
  std::optional<Drive> drive_;
};

// ---- actions

// A drive of one kind: Orderind from the start to the ordering point, NextTargetPos from the
// point left to the one taken, PickingUp to the pickup point, MealIng from the pickup point
// to the end (the car goes on arrival). Done when the drive has ended; another kind starts
// nothing and is never done.
class CarMoveAction : public Vantor::ActionContext<CarMono> {
 public:
  CarMoveAction(CarMono* owner, MoveType t) : ActionContext(owner), moveType(t) {}
  void OnEnter() override;
  bool OnUpdate() override;
  std::string ToString() const override { return "CarMoveAction:" + MoveTypeName(moveType); }

  MoveType moveType;
};

// Never done.
class CarWaitAction : public Vantor::ActionContext<CarMono> {
 public:
  using ActionContext::ActionContext;
  bool OnUpdate() override { return false; }
};

// Places the order; done once a clerk has taken it. Leaving shows the bubbles and stops the
// window's call.
class CarOrderAction : public Vantor::ActionContext<CarMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;
};

// Waits at the pickup point until every unit has arrived; leaving takes the car off the
// update list and spawns the next one.
class CarDelivery : public Vantor::ActionContext<CarMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;
};
