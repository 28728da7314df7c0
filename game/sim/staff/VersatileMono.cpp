/*
 * Drives one clerk through the whole job: taking an order, making a unit and handing it over. From
 * waiting or from the counter it goes on to another order or to making, and making leads back to
 * waiting. OnUnitMade keeps the line and price until MakeOverOne passes them on, so it has to come
 * first.
 */
#include "game/sim/staff/VersatileMono.h"

#include "game/sim/BuildMono.h"
#include "game/sim/CustomerPointMono.h"

using Vantor::AutoTransitionType;

void VersatileMono::RegisterAIFSMState() {
  Idle();
  OrderDelivery();
  MakingMaterialAction();
  SetStatesRule(AutoTransitionType::ConditionOrWait);
}

void VersatileMono::AllAroundClerk_RegisterAIFSMState() {
  auto& m = *stateMachine;
  m.AddForceTransition(waitOrder.get(), takeOrder.get(), [this] { return TryTakeOrder(); });
  m.AddForceTransition(waitOrder.get(), making.get(), [this] { return TryMaking(); });
  // At the counter: the next waiting order first, else a unit to make; failed searches
  // count toward the idle indicator.
  m.AddAutoTransition(takeOrder.get(), takeOrder.get(), [this] { return ReportSearch(TryTakeOrder()); });
  m.AddAutoTransition(takeOrder.get(), making.get(), [this] { return ReportSearch(TryMaking()); });
  // Returning to waiting instead of going straight to the next unit gives a newly arrived order
  // its turn, as the waiting state also tries TryTakeOrder.
  m.AddAutoTransition(making.get(), waitOrder.get(), [] { return true; });
  m.SetCurState(waitOrder.get());
}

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
      // The unit goes to the customer of the order being made, which need not be the one last
      // taken in ProcessingOrder.
      CustomerPointMono* c = MakingOrder ? MakingOrder->mono.Get() : nullptr;
      return c ? c->Pos() : nullptr;
    }
    default:
      throw std::invalid_argument("TODO:" + MoveTypeName(moveType));
  }
}

void VersatileMono::OnUnitMade(const std::shared_ptr<::OrderData>& line, const BigDecimal& price) {
  CurOrder = line;
  reward = price;
}

void VersatileMono::MakeOverOne() {
  // A slot that vanished mid-making leaves nothing to hand over.
  if (CurOrder) CurOrder->MakeOverOne(isUnperfect, reward);
  // Clearing the line is enough: reward is read here only while CurOrder is set.
  CurOrder = nullptr;
  WaiterMono::MakeOverOne();
}
