/*
 * Alternates a clerk between waiting and making: a successful TryMaking starts the making state,
 * and its end leads back to waiting. OnUnitMade picks the order point and builds the record, Place
 * sends the carrying walk to that point, and MakeOverOne publishes the record, so OnUnitMade has
 * to run before the other two use its results.
 */
#include "game/sim/staff/ProduceMono.h"

#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/TakeOrderPointManager.h"

using Vantor::AutoTransitionType;

void ProduceMono::RegisterAIFSMState() {
  Idle();
  MakingMaterialAction();
  SetStatesRule(AutoTransitionType::ConditionOrWait);
}

void ProduceMono::AllAroundClerk_RegisterAIFSMState() {
  auto& m = *stateMachine;
  m.AddForceTransition(waitOrder.get(), making.get(), [this] { return ReportSearch(TryMaking()); });
  m.AddAutoTransition(making.get(), waitOrder.get(), [] { return true; });
  m.SetCurState(waitOrder.get());
}

engine::Transform* ProduceMono::Place(MoveType moveType) const {
  switch (moveType) {
    case MoveType::MakIng: {
      ProductionMono* s = productionMono.Get();
      return s ? s->GetBuildPoint() : nullptr;
    }
    case MoveType::MealIng: {
      CustomerPointMono* c = customerPoint.Get();
      return c ? c->Pos() : nullptr;
    }
    default:
      throw std::invalid_argument("TODO:" + MoveTypeName(moveType));
  }
}

void ProduceMono::OnUnitMade(const std::shared_ptr<::OrderData>& line, const BigDecimal& price) {
  // Both are dropped first so that an early return below leaves nothing of the previous unit:
  // Place then gives null for MealIng and MakeOverOne publishes no record.
  makingOrderData = nullptr;
  customerPoint = {};
  if (!line) return;
  TakeOrderPointManager* points = TakeOrderPointManager::I();
  CustomerPointMono* point = points ? points->GetCustomerPointMono(transform().position()) : nullptr;
  if (!point) return;
  customerPoint = point;
  makingOrderData = std::make_shared<ProDuctItemData>(
      ProDuctItemData{.mono = customerPoint, .orderdata = line, .isUnperfect = isUnperfect, .reward = price});
  // Other clerks now prefer other points.
  point->SetIsProPresent(true);
}

void ProduceMono::MakeOverOne() {
  if (makingOrderData) {
    if (TakeOrderPointManager* points = TakeOrderPointManager::I()) {
      // The choice mirrors Reception's, which asks for a unit by order line in Multiple levels and
      // for the next unit elsewhere; a missing level row counts as not Multiple.
      const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
      if (row && row->SpecialType == SpecialType::Multiple)
        points->AddProDuctItemData(makingOrderData);
      else
        points->AddOrderData(makingOrderData);
    }
    if (CustomerPointMono* point = customerPoint.Get()) point->CreatFootPrefab(makingOrderData);
  }
  // Cleared so that a later call without a new unit cannot publish this record again.
  makingOrderData = nullptr;
  WaiterMono::MakeOverOne();
}
