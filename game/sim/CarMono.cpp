/*
 * Runs a car through four states, each an action sequence, claiming and freeing points on the
 * route as it goes. A transition's condition claims the next point, the state then entered starts
 * the drive to it, Update moves the car, and IsMoveOk tells the waiting action that the drive has
 * ended. curOneOrder ties the car to OrderManager from ordering until pickup. Awake has to run
 * before Init, which adds its transitions to the machine made there.
 */
#include "game/sim/CarMono.h"

#include <cmath>

#include "engine/loop/Time.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/SimCounters.h"

using Vantor::AutoTransitionType;

void CarGotoOrder::Exit() {
  if (CustomerManager* m = CustomerManager::I())
    if (m->CustomerOrder) m->CustomerOrder->isFree = true;
}

void CarMono::Awake() {
  if (!stateMachine) stateMachine = std::make_unique<Vantor::StateMachine<CarMono>>();
}

void CarMono::Init(int id) {
  CustomerID = id;
  gameObject().SetName("NPC:" + std::to_string(id));
  if (const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level()))
    moveSpeed = row->DefaultCustomerSpeed;
  carWait = std::make_unique<CarWait>(this, ActionSequence<CarMono>(std::make_shared<CarWaitAction>(this)));
  carGotoOrder = std::make_unique<CarGotoOrder>(
      this, ActionSequence<CarMono>(std::make_shared<CarMoveAction>(this, MoveType::Orderind),
                                    std::make_shared<CarOrderAction>(this)));
  carMoveNextTarget = std::make_unique<CarMoveNextTargetPoint>(
      this, ActionSequence<CarMono>(std::make_shared<CarMoveAction>(this, MoveType::NextTargetPos)));
  carGotoDeliveryOrder = std::make_unique<CarGotoDeliveryOrder>(
      this, ActionSequence<CarMono>(std::make_shared<CarMoveAction>(this, MoveType::PickingUp),
                                    std::make_shared<CarDelivery>(this),
                                    std::make_shared<CarMoveAction>(this, MoveType::MealIng)));
  for (Vantor::FSMState<CarMono>* s : std::initializer_list<Vantor::FSMState<CarMono>*>{
           carWait.get(), carGotoOrder.get(), carMoveNextTarget.get(), carGotoDeliveryOrder.get()})
    s->SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
  auto& m = *stateMachine;
  // The conditions have effects: one that returns true has already changed the car's points, so it
  // must not be called just to ask.
  m.AddForceTransition(carWait.get(), carGotoOrder.get(), [this] { return TakeOrderPoint(); });
  m.AddAutoTransition(carGotoOrder.get(), carMoveNextTarget.get(), [this] { return TakeNextHoldingPoint(); });
  m.AddAutoTransition(carGotoOrder.get(), carGotoDeliveryOrder.get(), [this] { return TakePickupPoint(); });
  m.AddAutoTransition(carMoveNextTarget.get(), carMoveNextTarget.get(),
                      [this] { return TakeNextHoldingPoint(); });
  m.AddAutoTransition(carMoveNextTarget.get(), carGotoDeliveryOrder.get(),
                      [this] { return TakePickupPoint(); });
  // The pickup state ends with the car: it is off the update list before its tree ends.
  m.SetCurState(carWait.get());
}

void CarMono::Car_LateUpdate() {
  if (stateMachine) stateMachine->Update();
}

// ---- points

bool CarMono::TakeOrderPoint() {
  CustomerManager* m = CustomerManager::I();
  if (!m || !m->GetCustomerMonoPoint()) return false;
  m->CustomerOrder->isFree = false;
  // Not done through Exchange: the car holds no point yet, so there is none to free.
  lastcurQueuePoint = m->GetStartPoint();
  curQueuePoint = m->CustomerOrder;
  return true;
}

void CarMono::Exchange(const std::shared_ptr<QueuePoint>& next) {
  if (curQueuePoint) curQueuePoint->isFree = true;
  // Has to be set before curQueuePoint is overwritten, as the next drive starts from the point
  // just left.
  lastcurQueuePoint = curQueuePoint;
  curQueuePoint = next;
}

bool CarMono::TakeNextHoldingPoint() {
  CustomerManager* m = CustomerManager::I();
  std::shared_ptr<QueuePoint> next = m ? m->GetNextIsPoint(curQueuePoint) : nullptr;
  // Nothing is changed on failure, so the car keeps its point and the check can be repeated.
  if (!next) return false;
  Exchange(next);
  return true;
}

bool CarMono::TakePickupPoint() {
  CustomerManager* m = CustomerManager::I();
  std::shared_ptr<QueuePoint> next = m ? m->GetCustomerPickUpPoint(this) : nullptr;
  if (!next) return false;
  Exchange(next);
  return true;
}

// ---- driving

void CarMono::MoveTargetPos(const std::shared_ptr<QueuePoint>& target,
                            const std::shared_ptr<QueuePoint>& from, bool isleave) {
  const CustomerManager* m = CustomerManager::I();
  Drive d;
  d.points = m ? m->GetGotoPoints(target, from) : std::vector<engine::Vec3>{};
  d.leave = isleave;
  float length = 0;
  for (size_t i = 0; i < d.points.size(); ++i) {
    if (i > 0) length += engine::Vec3::Distance(d.points[i - 1], d.points[i]);
    // Points 3 and then 4 units apart give 0, 3 and 7.
    d.along.push_back(length);
  }
  // Rounded down: 7 units at speed 2 take 3 seconds, a little faster than moveSpeed, and 1 unit
  // takes none. A speed of 0 also gives no duration instead of a division by zero.
  d.duration = moveSpeed > 0 ? std::floor(length / moveSpeed) : 0.0f;
  // Tweeny keeps its time in whole 16-bit steps, too few for the milliseconds of a long
  // drive: the drive is sought by its share of the time, at a fixed number of steps.
  d.tween = tweeny::from(0.0f).to(1.0f).during(10000).via(tweeny::easing::linear);
  drive_ = std::move(d);
}

void CarMono::Update() {
  if (!drive_) return;
  Drive& d = *drive_;
  d.elapsed += engine::Time::deltaTime();
  // The share of the route's length covered; a drive of no time jumps to its end.
  const bool done = d.elapsed >= d.duration;
  // A finished drive seeks exactly 1, which puts the car on the last point and keeps a duration of
  // 0 out of the division.
  const float t = d.tween.seek(done ? 1.0f : d.elapsed / d.duration);
  if (d.points.size() >= 2) {
    const float at = t * d.along.back();
    // Finds the stretch holding the distance: on 0, 3, 7 a share of 0.5 is 3.5, so the second
    // stretch is used with k = 0.5 / 4 = 0.125. The search stops at the last point, so the index
    // stays in range.
    size_t i = 1;
    while (i + 1 < d.points.size() && d.along[i] < at) ++i;
    const float span = d.along[i] - d.along[i - 1];
    const float k = span > 0 ? (at - d.along[i - 1]) / span : 1.0f;
    const engine::Vec3 a = d.points[i - 1], b = d.points[i];
    transform().SetPosition(a + (b - a) * k);
    if ((b - a).SqrLength() > 0) transform().SetRotation(engine::Quat::LookRotation(b - a));
  } else if (d.points.size() == 1) {
    transform().SetPosition(d.points.front());
  }
  if (!done) return;
  // Read before the reset, which destroys the drive that d refers to.
  const bool leave = d.leave;
  drive_.reset();
  if (leave) engine::GameObject::Destroy(&gameObject());
  IsMoveOk = true;
}

// ---- ordering

void CarMono::SendOrderEvent() {
  CustomerManager* m = CustomerManager::I();
  if (!m) return;
  curOneOrder = m->GetSpecialRandomCommodityConfig(this);
  if (OrderManager* orders = OrderManager::I()) orders->SendOrederData(curOneOrder);
  m->PlayerCallAni(true);
}

void CarMono::CreatOrderUI() {
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, std::shared_ptr<OneOrder>>(
      Ostrel::GameEventCode::OnRefreshOrderMentLists, engine::ObjectRef(&gameObject()), curOneOrder);
}

// ---- actions

void CarMoveAction::OnEnter() {
  const CustomerManager* m = CustomerManager::I();
  if (!m) return;
  switch (moveType) {
    case MoveType::Orderind:
      self->MoveTargetPos(m->CustomerOrder, m->GetStartPoint(), false);
      break;
    case MoveType::NextTargetPos:
      // The transition check has already exchanged the points, so the car drives from the one just
      // left to the one just taken.
      self->MoveTargetPos(self->curQueuePoint, self->lastcurQueuePoint, false);
      break;
    case MoveType::PickingUp:
      self->MoveTargetPos(m->CustomerPickupPoint, self->lastcurQueuePoint, false);
      break;
    case MoveType::MealIng:
      // CarDelivery has marked the pickup point free by now, but curQueuePoint still names it as
      // the start.
      self->MoveTargetPos(m->GetEndQueuePoint(), self->curQueuePoint, true);
      break;
    default:
      break;
  }
}

bool CarMoveAction::OnUpdate() {
  if (!self->IsMoveOk) return false;
  // The flag is used up here; left set, it would end the next drive's action at once.
  self->IsMoveOk = false;
  return true;
}

void CarOrderAction::OnEnter() { self->SendOrderEvent(); }

bool CarOrderAction::OnUpdate() {
  const OrderManager* m = OrderManager::I();
  return m && m->GetIsExistreceiveOrders(self->curOneOrder);
}

void CarOrderAction::OnExit() {
  self->CreatOrderUI();
  if (CustomerManager* m = CustomerManager::I()) m->PlayerCallAni(false);
}

void CarDelivery::OnEnter() {
  if (CustomerManager* m = CustomerManager::I()) m->SetWaitPickupOrderData(self->curOneOrder);
}

bool CarDelivery::OnUpdate() {
  if (!self->GetOneOrderIsComplete()) return false;
  if (OrderManager* m = OrderManager::I()) m->DeleteOrder(self->curOneOrder);
  // Marked free as soon as the order is complete, before the drive to the end begins.
  if (self->curQueuePoint) self->curQueuePoint->isFree = true;
  return true;
}

void CarDelivery::OnExit() {
  SimCounters::customersServed += 1;
  CustomerManager* m = CustomerManager::I();
  if (!m) return;
  // Cleared only while it is still this car's order, so an order set by another car is kept.
  if (m->GetWaitPickupOrderData() == self->curOneOrder) m->SetWaitPickupOrderData(nullptr);
  // The object itself has to outlive this call: the drive to the end is still to come, and Update
  // destroys the car on arrival.
  m->DestoryCar(self);
  m->CreatPre();
}
