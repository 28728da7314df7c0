/*
 * Lets a clerk alternate between taking orders and delivering finished units, returning to waiting
 * after each. The Try methods search and claim: they fill ProcessingOrder or customOrderData,
 * which Place then reads to find the walk's goal. A delivery runs from TryDeliveryOrder through
 * StartDeliveryOrder at the order point to MakeOverOne at the customer, and the claimed record has
 * to stay set until that last step.
 */
#include "game/sim/staff/Reception.h"

#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/OrderManager.h"
#include "game/sim/TakeOrderPointManager.h"

using Vantor::AutoTransitionType;

// A level without a config row counts as an ordinary one, so every branch on this falls back to
// the counter behaviour.
bool Reception::IsMultiple() const {
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
  return row && row->SpecialType == SpecialType::Multiple;
}

void Reception::RegisterAIFSMState() {
  Idle();
  OrderDelivery();
  DeliveryOrder();
  SetStatesRule(AutoTransitionType::First);
}

void Reception::AllAroundClerk_RegisterAIFSMState() {
  auto& m = *stateMachine;
  // The searches are not reported: a reception clerk shows the idle indicator the whole
  // time it waits.
  if (IsMultiple())
    m.AddForceTransition(waitOrder.get(), takeOrder.get(), [this] { return TryTakeCarOrder(); });
  else
    m.AddForceTransition(waitOrder.get(), takeOrder.get(), [this] { return TryTakeOrder(); });
  m.AddForceTransition(waitOrder.get(), deliveryOrder.get(), [this] { return TryDeliveryOrder(); });
  m.AddAutoTransition(takeOrder.get(), waitOrder.get(), [] { return true; });
  m.AddAutoTransition(deliveryOrder.get(), waitOrder.get(), [] { return true; });
  m.SetCurState(waitOrder.get());
}

bool Reception::TryTakeCarOrder() {
  OrderManager* m = OrderManager::I();
  CustomerPointManager* counters = CustomerPointManager::I();
  std::shared_ptr<OneOrder> order = m ? m->TakeOrder(true) : nullptr;
  CustomerPointMono* window = counters ? counters->GetCustomerMono() : nullptr;
  // Nothing has been claimed up to here, so an order without a free window, or a window without an
  // order, leaves both as they were for the next try.
  if (!order || !window) return false;
  ProcessingOrder = std::move(order);
  ProcessingOrder->mono = window;
  ProcessingOrder->IsLockOrder = true;
  // Held until the order is taken, so no second clerk serves at the window meanwhile.
  window->ChangeQueuePoint(false);
  return true;
}

bool Reception::TryDeliveryOrder() {
  TakeOrderPointManager* points = TakeOrderPointManager::I();
  if (!points) return false;
  std::shared_ptr<ProDuctItemData> unit;
  if (IsMultiple()) {
    // Only the car standing at the pickup point is served.
    const CustomerManager* cars = CustomerManager::I();
    const std::shared_ptr<OneOrder> waiting = cars ? cars->GetWaitPickupOrderData() : nullptr;
    if (!waiting) return false;
    // The first line with a finished unit wins. With lines A and B and only B ready, A yields null
    // and the loop goes on, then B yields the unit and stops it; with neither ready, unit stays
    // null and the check below refuses the delivery.
    for (const std::shared_ptr<OrderData>& line : waiting->orderDatas)
      if (line && (unit = points->GetCorrespondingOneOrderData(*line))) break;
  } else {
    unit = points->GetOneOrderData();
  }
  if (!unit || !unit->orderdata) return false;
  customOrderData = std::move(unit);
  // Takes over the result recorded by the clerk who made the unit, since this one makes nothing
  // itself; both StartDeliveryOrder and MakeOverOne pass it on.
  isUnperfect = customOrderData->isUnperfect;
  // The destination comes from the order line, because the record's own mono is the order point
  // where the unit is picked up.
  deliveryOrderPoint = customOrderData->orderdata->pointmono;
  return true;
}

void Reception::TakeOrder() {
  if (ProcessingOrder && IsMultiple())
    if (CustomerPointMono* c = ProcessingOrder->mono.Get()) c->ChangeQueuePoint(true);
  // Counterpart of the ChangeQueuePoint(false) in TryTakeCarOrder; without it the window would
  // stay held after this order.
  WaiterMono::TakeOrder();
}

void Reception::StartDeliveryOrder() {
  if (!customOrderData) return;
  if (CustomerPointMono* point = customOrderData->mono.Get()) {
    if (IsMultiple())
      point->GetOrderData(*customOrderData->orderdata, isUnperfect, customOrderData->reward);
    else
      point->GetOrderData(isUnperfect, customOrderData->reward);
  }
  CreatFootPrefab(customOrderData->orderdata, customOrderData->reward);
}

void Reception::MakeOverOne() {
  if (customOrderData && customOrderData->orderdata)
    customOrderData->orderdata->MakeOverOne(isUnperfect, customOrderData->reward);
  // Cleared so that the same unit cannot be handed over, and its reward passed on, a second time.
  customOrderData = nullptr;
  WaiterMono::MakeOverOne();
}

engine::Transform* Reception::Place(MoveType moveType) const {
  switch (moveType) {
    case MoveType::Orderind: {
      CustomerPointMono* c = ProcessingOrder ? ProcessingOrder->mono.Get() : nullptr;
      return c ? c->Pos() : nullptr;
    }
    case MoveType::TakeFoot: {
      CustomerPointMono* c = customOrderData ? customOrderData->mono.Get() : nullptr;
      return c ? c->SalesPrePos() : nullptr;
    }
    case MoveType::MealIng: {
      CustomerPointMono* c = deliveryOrderPoint.Get();
      if (!c) return nullptr;
      return IsMultiple() ? c->SalesPrePos() : c->Pos();
    }
    default:
      throw std::invalid_argument("TODO:" + MoveTypeName(moveType));
  }
}
