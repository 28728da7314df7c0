/*
 * Drives one walking customer through three states set up in Init: go to the queue place and
 * order, wait for the goods, then leave and be destroyed. The states run the action classes
 * defined at the end, which call back into the customer for positions, animations and order events
 * and share its OneOrder and CurQueuePoint. Awake has to run before Init, since it creates the
 * machine that Init fills.
 */
#include "game/sim/CustomerMono.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "game/ai/AIGuiTools.h"
#include "game/ai/TypeName.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/SimCounters.h"

void CustomerMono::Awake() {
  if (!stateMachine) stateMachine = std::make_unique<Vantor::StateMachine<CustomerMono>>();
  nav = gameObject().GetComponentInChildren<engine::nav::NavAgent>(true);
  // The agent is on only during a CtrMoveAvtion, so it does not work against the queue steps,
  // which move the transform directly.
  if (engine::nav::NavAgent* agent = nav.Get()) agent->SetEnabled(false);
  animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  InitAniSpeed();
}

void CustomerMono::Init(const std::shared_ptr<::OneOrder>& order, int id) {
  OneOrder = order;
  CustomerID = id;
  if (CustomerPointMono* counter = order ? order->mono.Get() : nullptr) {
    // The place is claimed before the machine starts because the first action walks to it; without
    // one the customer orders where it stands.
    CurQueuePoint = counter->GetQueue();
    if (CurQueuePoint) counter->Placeholder(engine::Ref<QueueWalker>(this), CurQueuePoint);
  }
  const int level = GameData::level();
  if (const LevelConfig* row = ConfigManager::TryGetLevelConfig(level)) movespeed = row->DefaultCustomerSpeed;
  // The shipped models carry no agent yet; without one a customer would jump to its place.
  if (!nav) {
    nav = gameObject().AddComponent<engine::nav::NavAgent>();
    nav->speed = movespeed;
    nav->SetEnabled(false);
  }
  ctrOrder = std::make_unique<CustomerOrder>(
      this, ActionSequence<CustomerMono>(std::make_shared<CtrMoveAvtion>(this, Ctr_MoveType::Ordering),
                                         std::make_shared<CtrOrderAction>(this)));
  customerWait = std::make_unique<CustomerWait>(
      this, ActionSequence<CustomerMono>(std::make_shared<CtrWaitAction>(this)));
  desCustomer = std::make_unique<DesCustomer>(
      this, ActionSequence<CustomerMono>(std::make_shared<CtrMoveAvtion>(this, Ctr_MoveType::Leave),
                                         std::make_shared<CtrDesAction>(this)));
  stateMachine->AddAutoTransition(ctrOrder.get(), customerWait.get());
  stateMachine->AddAutoTransition(customerWait.get(), desCustomer.get());
  stateMachine->SetCurState(ctrOrder.get());
}

void CustomerMono::OnEnable() {
  const engine::Ref<CustomerMono> self(this);
  removeGuiText = Vantor::AIGuiTools::Regist([self] {
    const CustomerMono* c = self.Get();
    return c && c->stateMachine ? c->stateMachine->ToString() : std::string();
  });
}

void CustomerMono::OnDisable() {
  if (removeGuiText) removeGuiText();
  removeGuiText = nullptr;
}

void CustomerMono::LateUpdate() {
  stateMachine->Update();
  if (isQueuing && queueStep.Update(transform(), movespeed, engine::Time::deltaTime())) isQueuing = false;
}

void CustomerMono::MoveToTarget(engine::Vec3 position) {
  targetPos = position;
  isQueuing = true;
  queueStep.StepTo(position);
}

void CustomerMono::RemoveCustomerData() {
  // Only the first call has an effect; a second would give up the place again and spawn another
  // replacement.
  if (removed) return;
  removed = true;
  isQueuing = false;
  queueStep.Stop();
  if (OneOrder && !OneOrder->orderDatas.empty() && OneOrder->IsComplete()) SimCounters::customersServed += 1;
  if (CustomerPointMono* counter = OneOrder ? OneOrder->mono.Get() : nullptr) {
    // Giving up the place comes first, so that it is free when the queue steps up.
    counter->LeavePlaceholder(engine::Ref<QueueWalker>(this), CurQueuePoint);
    counter->CustomerMoveForward();
  }
  if (CustomerManager* m = CustomerManager::I()) {
    m->DestoryCustomer(this);
    m->CreatPre();
  }
}

engine::Vec3 CustomerMono::GetTargetPosition(Ctr_MoveType type) const {
  switch (type) {
    case Ctr_MoveType::Ordering:
      // Falling back to its own position leaves the customer no distance to cover, so the move can
      // end and the sequence goes on.
      return CurQueuePoint ? CurQueuePoint->Point : transform().position();
    case Ctr_MoveType::Leave: {
      const CustomerManager* m = CustomerManager::I();
      const engine::Transform* end = m ? m->GetEndPos() : nullptr;
      return end ? end->position() : transform().position();
    }
  }
  throw std::invalid_argument("TODO:" + std::to_string(static_cast<int>(type)));
}

void CustomerMono::SetRotation() {
  const CustomerPointMono* counter = OneOrder ? OneOrder->mono.Get() : nullptr;
  if (const engine::Transform* pre = counter ? counter->SalesPrePos() : nullptr)
    transform().SetRotation(pre->rotation());
}

// Changes no speed: it plays idle2, which CtrMoveAvtion uses while walking. InitAniSpeed goes back
// to idle1 when the move ends.
void CustomerMono::SetAniSpeed() {
  if (engine::Animator* a = animator.Get()) a->Play("idle2");
}

void CustomerMono::InitAniSpeed() {
  if (engine::Animator* a = animator.Get()) a->Play("idle1");
}

void CustomerMono::SendOrderEvent() {
  if (OrderManager* m = OrderManager::I()) m->SendOrederData(OneOrder);
}

void CustomerMono::CreatOrderUI() {
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, std::shared_ptr<::OneOrder>, std::shared_ptr<QueuePoint>>(
      Ostrel::GameEventCode::OnRefreshOrderMents, engine::ObjectRef(&gameObject()), OneOrder, CurQueuePoint);
}

// ---- actions

void CtrMoveAvtion::OnEnter() {
  // The place is freed and the replacement requested before the walk out begins, so the queue does
  // not wait for this customer to reach the exit.
  if (type == Ctr_MoveType::Leave) self->RemoveCustomerData();
  target = self->GetTargetPosition(type);
  isMoving = true;
  reachable = true;
  if (engine::nav::NavAgent* nav = self->nav.Get()) {
    nav->SetEnabled(true);
    reachable = nav->SetDestination(target);
    if (!reachable) engine::Log::Warning("顾客{0}无法到达目标", self->CustomerID);
  }
  self->SetAniSpeed();
}

bool CtrMoveAvtion::OnUpdate() {
  if (!isMoving) return false;
  engine::nav::NavAgent* nav = self->nav.Get();
  if (!nav) {
    // A model without an agent steps straight there.
    self->transform().SetPosition(target);
  } else {
    // An unreachable target keeps the customer where it is: it never arrives.
    if (!reachable) return false;
    // Having no path counts as arrived. The floor of 0.01 lets a stopping distance of 0 end the
    // walk without an exact hit.
    if (nav->hasPath() && nav->remainingDistance() > std::max(nav->stoppingDistance, 0.01f)) return false;
    nav->SetEnabled(false);
  }
  isMoving = false;
  return true;
}

void CtrMoveAvtion::OnExit() {
  isMoving = false;
  if (engine::nav::NavAgent* nav = self->nav.Get()) nav->SetEnabled(false);
  self->SetRotation();
  self->InitAniSpeed();
}

// Ordering lasts while GetIsExistOrder is true for this order; with no OrderManager it ends at
// once. OnExit then raises the event that carries the order and the queue place.
bool CtrOrderAction::OnUpdate() {
  const OrderManager* m = OrderManager::I();
  return !m || !m->GetIsExistOrder(self->GetOneOrder());
}

// Polled until the order is complete; a customer without an order stays in this state. The order
// is deleted from the OrderManager before the customer moves on to leaving.
bool CtrWaitAction::OnUpdate() {
  const std::shared_ptr<OneOrder>& order = self->GetOneOrder();
  if (!order || !order->IsComplete()) return false;
  if (OrderManager* m = OrderManager::I()) m->DeleteOrder(order);
  return true;
}

// OnUpdate keeps returning false, so the sequence does not finish once destruction has been
// requested.
void CtrDesAction::OnEnter() { engine::GameObject::Destroy(&self->gameObject()); }
