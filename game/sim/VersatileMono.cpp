/*
 * Runs a clerk that both takes orders and makes units. From waiting it goes to taking an order or
 * to making; after an order it may take another or start making, and after making it returns to
 * waiting. ProcessingOrder is the order being taken, while MakingOrder, productionMono and
 * CurOrder follow the unit being made, which may belong to a different order. The states must be
 * created before the transitions that link them.
 */
#include "game/sim/VersatileMono.h"

#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/OrderManager.h"

using Vantor::AutoTransitionType;

void VersatileMono::RegisterAIFSMState() {
  Idle();
  OrderDelivery();
  MakingMaterialAction();
  waitOrder->SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
  takeOrder->SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
  making->SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
}

void VersatileMono::Idle() { waitOrder = std::make_unique<WaiterWaitOrder>(this); }
void VersatileMono::OrderDelivery() { takeOrder = std::make_unique<WaiterTakeOrder>(this); }
void VersatileMono::MakingMaterialAction() { making = std::make_unique<WaiterMakingMaterials>(this); }

void VersatileMono::AllAroundClerk_RegisterAIFSMState() {
  auto& m = *stateMachine;
  // Taking is registered ahead of making from both source states, which keeps orders first;
  // preserve this sequence when adding transitions. The conditions claim work as they succeed, so
  // they are not mere tests.
  m.AddForceTransition(waitOrder.get(), takeOrder.get(), [this] { return TryTakeOrder(); });
  m.AddForceTransition(waitOrder.get(), making.get(), [this] { return TryMaking(); });
  // A transition back into the same state lets the clerk serve several counters in a row before
  // making anything.
  m.AddAutoTransition(takeOrder.get(), takeOrder.get(), [this] {
    const bool ok = TryTakeOrder();
    SetWaitTime(ok);
    return ok;
  });
  m.AddAutoTransition(takeOrder.get(), making.get(), [this] {
    const bool ok = TryMaking();
    SetWaitTime(ok);
    return ok;
  });
  m.AddAutoTransition(making.get(), waitOrder.get(), [] { return true; });
  m.SetCurState(waitOrder.get());
}

bool VersatileMono::TryTakeOrder() {
  OrderManager* m = OrderManager::I();
  // Passing false locks the order, so another clerk cannot claim it during the walk. It stays
  // among the placed orders until TakeOrder removes it at the counter.
  std::shared_ptr<OneOrder> order = m ? m->TakeOrder(false) : nullptr;
  if (!order) return false;
  ProcessingOrder = std::move(order);
  return true;
}

bool VersatileMono::TryMaking() { return ClaimUnitToMake(MakingOrder, productionMono); }

// Orderind and MealIng both lead to a customer's counter, but through different orders: a clerk
// who has just taken order B may be making a unit of order A, and must carry that unit to A's
// customer.
engine::Transform* VersatileMono::Place(MoveType moveType) const {
  switch (moveType) {
    case MoveType::Orderind: {
      CustomerPointMono* c = ProcessingOrder ? ProcessingOrder->mono.Get() : nullptr;
      return c ? c->Pos() : nullptr;
    }
    case MoveType::MakIng: {
      ProductionMono* s = productionMono.Get();
      return s ? s->GetBuildPoint() : nullptr;
    }
    case MoveType::MealIng: {
      CustomerPointMono* c = MakingOrder ? MakingOrder->mono.Get() : nullptr;
      return c ? c->Pos() : nullptr;
    }
    default:
      throw std::invalid_argument("TODO:" + MoveTypeName(moveType));
  }
}

void VersatileMono::TakeOrder() {
  // Runs when the ordering time at the counter is over, from WaiterOrderDelivery::OnExit.
  if (OrderManager* m = OrderManager::I()) m->RemoveAllOrders(ProcessingOrder);
}

void VersatileMono::StartMake() {
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, float>(Ostrel::GameEventCode::OnRefreshTimeUI,
                                                           engine::ObjectRef(&gameObject()), maketime);
  if (ProductionMono* s = productionMono.Get()) s->ReshAni(true);
  isUnperfect = GetTriggerPerfectProduct();
}

void VersatileMono::EndMake() {
  ProductionMono* slot = productionMono.Get();
  if (!slot) {
    // Clearing the line tells MakeOverOne that there is no unit to pay for.
    CurOrder = nullptr;
    return;
  }
  ShowMakingEnd(*slot);
  CurOrder = slot->BulidOver();
  // The price is fixed here with the perfect result drawn in StartMake and kept for MakeOverOne,
  // so the tag shown on the way and the amount handed over agree.
  reward = slot->GetCurGoodsPrice(false, isUnperfect, modelType);
  CreatFootPrefab(CurOrder, reward);
}

void VersatileMono::MakeOverOne() {
  // A slot that vanished mid-making leaves nothing to hand over.
  if (CurOrder) CurOrder->MakeOverOne(isUnperfect, reward);
  CurOrder = nullptr;
  WaiterMono::MakeOverOne();
}

bool VersatileMono::GetTriggerPerfectProduct() { return GameCommon::IsPerfectProduct(modelType, 0); }
bool VersatileMono::GetIsPreImComplete() { return GameCommon::IsPreImComplete(modelType, 0); }
