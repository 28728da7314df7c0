#pragma once
// One walking customer: walks to its queue place, places its order, waits for every unit,
// frees its place (the queue steps up and a replacement is spawned) and walks out.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "game/ai/BehaviorTree.h"
#include "game/ai/StateMachine.h"
#include "game/sim/AgentTreeState.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/OrderData.h"
#include "game/sim/staff/Walker.h"

namespace engine {
class Animator;
}

enum class Ctr_MoveType { Ordering = 0, Leave = 1 };

class CustomerMono;

class CustomerOrder : public AgentTreeState<CustomerMono> {
  using AgentTreeState::AgentTreeState;
};
class CustomerWait : public AgentTreeState<CustomerMono> {
  using AgentTreeState::AgentTreeState;
};
class DesCustomer : public AgentTreeState<CustomerMono> {
  using AgentTreeState::AgentTreeState;
};

class CustomerMono : public QueueWalker {
 public:
  void Awake() override;
  // While enabled, its machine's text shows in the debug panel (Vantor::AIGuiTools).
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Called once by the spawner right after the component was added; claims the counter's
  // first free place.
  void Init(const std::shared_ptr<::OneOrder>& order, int id);
  void MoveToTarget(engine::Vec3 position) override;
  void ReshCurQueuePoint(const std::shared_ptr<QueuePoint>& point) { CurQueuePoint = point; }
  const std::shared_ptr<::OneOrder>& GetOneOrder() const { return OneOrder; }
  // Leaves the counter: frees the place, lets the queue step up, spawns the replacement.
  void RemoveCustomerData();
  // Throws std::invalid_argument ("TODO:" and the value's name) for an unknown type.
  engine::Vec3 GetTargetPosition(Ctr_MoveType type) const;
  void SetRotation();
  void SetAniSpeed();
  void InitAniSpeed();
  void SendOrderEvent();
  void CreatOrderUI();

  // None when the model has none (an agent is added at Init).
  engine::Ref<engine::nav::NavAgent> nav;
  engine::Ref<engine::Animator> animator;
  std::unique_ptr<Vantor::StateMachine<CustomerMono>> stateMachine;
  std::function<void()> removeGuiText;
  std::unique_ptr<CustomerOrder> ctrOrder;
  std::unique_ptr<CustomerWait> customerWait;
  std::unique_ptr<DesCustomer> desCustomer;
  std::shared_ptr<::OneOrder> OneOrder;
  int CustomerID = 0;
  float movespeed = 1.0f;
  bool isQueuing = false;
  engine::Vec3 targetPos{};
  Walker queueStep{Walker::kQueueStep};
  bool removed = false;  // RemoveCustomerData ran
};

// ---- actions

class CtrMoveAvtion : public Vantor::ActionContext<CustomerMono> {
 public:
  CtrMoveAvtion(CustomerMono* owner, Ctr_MoveType t) : ActionContext(owner), type(t) {}
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;

  Ctr_MoveType type;
  engine::Vec3 target{};
  bool isMoving = false;
  bool reachable = true;
};

class CtrOrderAction : public Vantor::ActionContext<CustomerMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override { self->SendOrderEvent(); }
  bool OnUpdate() override;
  void OnExit() override { self->CreatOrderUI(); }
};

class CtrWaitAction : public Vantor::ActionContext<CustomerMono> {
 public:
  using ActionContext::ActionContext;
  bool OnUpdate() override;
};

class CtrDesAction : public Vantor::ActionContext<CustomerMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override;
  bool OnUpdate() override { return false; }
};
