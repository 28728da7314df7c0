/*
 * Runs a clerk that makes units and leaves them for others to deliver. It waits until TryMaking
 * claims a unit, then the making state walks to the slot, calls StartMake and EndMake, walks to
 * the chosen order point and, on leaving, calls MakeOverOne, which queues the unit.
 * RegisterAIFSMState must come before AllAroundClerk_RegisterAIFSMState, which links the states
 * the first one creates.
 */
#include "game/sim/ProduceMono.h"

#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/OrderManager.h"
#include "game/sim/TakeOrderPointManager.h"

using Vantor::AutoTransitionType;

void ProduceMono::RegisterAIFSMState() {
  Idle();
  MakingMaterialAction();
  waitOrder->SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
  making->SetAutoTransitionType(AutoTransitionType::ConditionOrWait);
}

void ProduceMono::Idle() { waitOrder = std::make_unique<WaiterWaitOrder>(this); }
void ProduceMono::MakingMaterialAction() { making = std::make_unique<WaiterMakingMaterials>(this); }

void ProduceMono::AllAroundClerk_RegisterAIFSMState() {
  auto& m = *stateMachine;
  // The condition itself makes the claim, so a true result means a unit and a slot are already
  // assigned. Its failures also feed SetWaitTime, which brings up the waiting effect.
  m.AddForceTransition(waitOrder.get(), making.get(), [this] {
    const bool ok = TryMaking();
    SetWaitTime(ok);
    return ok;
  });
  m.AddAutoTransition(making.get(), waitOrder.get(), [] { return true; });
  m.SetCurState(waitOrder.get());
}

bool ProduceMono::TryMaking() { return ClaimUnitToMake(MakingOrder, productionMono); }

// A null result makes the base class use the clerk's own position and rotation. MealIng means the
// order point picked in EndMake, so it is only meaningful after making; walk types this clerk's
// states do not use throw.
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

void ProduceMono::StartMake() {
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, float>(Ostrel::GameEventCode::OnRefreshTimeUI,
                                                           engine::ObjectRef(&gameObject()), maketime);
  if (ProductionMono* s = productionMono.Get()) s->ReshAni(true);
  // Drawn once per unit, before EndMake, which uses the result for the price, the model and the
  // pop-up alike.
  isUnperfect = GetTriggerPerfectProduct();
}

void ProduceMono::EndMake() {
  // The previous unit's data is cleared before the slot is checked, so a slot that has gone leaves
  // nothing for MakeOverOne to queue again.
  makingOrderData = nullptr;
  customerPoint = engine::Ref<CustomerPointMono>();
  ProductionMono* slot = productionMono.Get();
  if (!slot) return;
  std::shared_ptr<::OrderData> line = slot->BulidOver();
  TakeOrderPointManager* points = TakeOrderPointManager::I();
  CustomerPointMono* point = points ? points->GetCustomerPointMono(transform().position()) : nullptr;
  const BigDecimal price = slot->GetCurGoodsPrice(false, isUnperfect, modelType);
  if (point) {
    customerPoint = engine::Ref<CustomerPointMono>(point);
    makingOrderData = std::make_shared<ProDuctItemData>(ProDuctItemData{
        .mono = customerPoint, .orderdata = line, .isUnperfect = isUnperfect, .reward = price});
    // Other clerks now prefer other points.
    point->SetIsProPresent(true);
  }
  ShowMakingEnd(*slot);
  CreatFootPrefab(line, price);
}

void ProduceMono::MakeOverOne() {
  if (makingOrderData) {
    if (TakeOrderPointManager* points = TakeOrderPointManager::I()) {
      // Multiple levels use the list searched by customer, and other levels the first-in,
      // first-out queue. Reception must read from the same one, or the unit would not be found.
      const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
      if (row && row->SpecialType == SpecialType::Multiple)
        points->AddProDuctItemData(makingOrderData);
      else
        points->AddOrderData(makingOrderData);
    }
  }
  makingOrderData = nullptr;
  WaiterMono::MakeOverOne();
}

bool ProduceMono::GetTriggerPerfectProduct() { return GameCommon::IsPerfectProduct(modelType, 0); }
bool ProduceMono::GetIsPreImComplete() { return GameCommon::IsPreImComplete(modelType, 0); }
