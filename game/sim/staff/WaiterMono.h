#pragma once
// The staff agent: the common base of the all-around clerk (VersatileMono), the reception
// clerk (Reception) and the production clerk (ProduceMono). It holds what all staff share
// and every step more than one role takes: the locked/opened life of a hired role, the
// walking speed, the idle indicator, the carried product, the four states and the actions
// they are built from (WaiterStates.h, WaiterActions.h), claiming an order, claiming a unit
// to make, the making itself. A role adds only its places (where each walk goes), its
// transitions and what happens at its hand-over.
//
// Components and objects the staff member keeps across frames are weak handles.
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/ai/StateMachine.h"
#include "game/config/ConfigEnums.h"
#include "game/data/PlayerData.h"
#include "game/numbers/BigDecimal.h"
#include "game/shell/GameAsset.h"
#include "game/sim/staff/MoveType.h"
#include "game/sim/staff/WaiterStates.h"
#include "game/util/Timer.h"

namespace engine {
class Animator;
namespace nav {
class NavAgent;
}
}  // namespace engine
class OneOrder;
class OrderData;
class ProDuctItem;
class ProductionMono;

class WaiterMono : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  // ---- life; called by the roster and the card box

  // Called by the roster once the model stands on its point: an open role starts working
  // at once, a locked one hides behind a card box.
  void Init(const RoleData& role);
  // Opens a locked staff member (a tap on its card box); it works 0.5 seconds later.
  // An open one only logs.
  void Open();
  // One update of the state machine; the roster calls it every frame.
  void OnLateUpdate();
  // The level's staff speed scaled by this model type's walking boosts.
  void SetMoveSpeed();

  // ---- what a role overrides, in the order a working day calls them

  // Builds the states the role uses (with the four builders below) and sets the rule they
  // finish by. Called once, when the staff member starts working. Base: nothing.
  virtual void RegisterAIFSMState() {}
  // Links those states with the role's force and auto transitions and sets the start
  // state. Called right after RegisterAIFSMState. Base: nothing.
  virtual void AllAroundClerk_RegisterAIFSMState() {}
  // The place a walk of `moveType` heads for; its position is the walk's target and its
  // rotation the facing at the end. Null when the place has gone (the walk then ends where
  // the staff member stands). A role throws std::invalid_argument ("TODO:" and the kind's
  // name) for a kind it does not use. Base: null.
  virtual engine::Transform* Place(MoveType) const { return nullptr; }
  // Where a walk goes; asked when the walk starts. Base: the position of Place(moveType).
  virtual engine::Vec3 GetTargetPosition(MoveType moveType);
  // The end of the order-taking pause, at the counter. Base: the claimed order counts as
  // taken (its customer stops waiting, its units can be made).
  virtual void TakeOrder();
  // The making pause begins, at the slot. Base: the progress clock over the staff member,
  // the slot's making animation, the perfect roll.
  virtual void StartMake();
  // The making pause ends, at the slot. Base: the slot gives up the line, the unit is
  // priced, the role notes it (OnUnitMade), the slot's animation stops a moment later, the
  // instant and perfect rolls pop up, and the unit is carried.
  virtual void EndMake();
  // Called by EndMake with the line and price of the unit just made (null line, zero
  // price when the slot went away meanwhile), before the unit is carried. Base: nothing.
  virtual void OnUnitMade(const std::shared_ptr<::OrderData>& line, const BigDecimal& price);
  // The pick-up moment of a delivery, at the order point. Base: nothing.
  virtual void StartDeliveryOrder() {}
  // The hand-over that ends a making or a delivery, at its last place. Base: the carried
  // product is put away.
  virtual void MakeOverOne();

  // ---- shared steps the roles build on

  // Builders of the four states (each made once): idle, order taking, making, delivery.
  void Idle();
  void OrderDelivery();
  void MakingMaterialAction();
  void DeliveryOrder();
  // Sets the finishing rule of every state built.
  void SetStatesRule(Vantor::AutoTransitionType type);
  // The facing at the end of a walk: that of Place(moveType), else the current one.
  engine::Quat SetRotation(MoveType moveType);
  // Claims the oldest unclaimed placed order into ProcessingOrder.
  bool TryTakeOrder();
  // Hands the next unit of the oldest taken orders to a free slot of its station: on
  // success MakingOrder and productionMono name them and `maketime` is rolled.
  bool TryMaking();
  // A work search's result, also counted by the idle bookkeeping.
  bool ReportSearch(bool found) {
    SetWaitTime(found);
    return found;
  }
  // The chance rolls of this model type (no building bonus): a perfect unit, an instant one.
  bool GetTriggerPerfectProduct();
  bool GetIsPreImComplete();
  // Starts carrying a unit of `line` worth `reward` (perfect as `isUnperfect` says).
  void CreatFootPrefab(const std::shared_ptr<::OrderData>& line, const BigDecimal& reward);
  // The line of the product carried; null when nothing is carried.
  const std::shared_ptr<::OrderData>& orderData() const { return orderData_; }
  // Nothing calls it; it does nothing.
  void CreatMoneyReward(const std::shared_ptr<::OrderData>&) {}

  // Idle bookkeeping: after a second of failed searches the idle indicator shows; found
  // work hides it and restarts the count.
  void SetWaitTime(bool isOK);
  void PlayWaitAni();
  void CloseWaitPre();
  // The instant and perfect pop-ups at a slot.
  void CreatUninstant(engine::Vec3 target);
  void CreatUnPerfect(engine::Vec3 target);
  // Walking ("idle2") and standing ("idle1") animations.
  void SetAniSpeed();
  void InitAniSpeed();

  // None when the model has none (a navigation agent is added at Init: it answers paths).
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::nav::NavAgent> nav;
  // The carried-product display.
  engine::Ref<ProDuctItem> ductItem;
  engine::ObjectRef ProductPos;

  ModelType modelType = ModelType::None;
  float movespeed = 1.0f;
  float maketime = 0.0f;
  bool isOpen = false;
  RoleData roleData;
  float WaitTime = 0.0f;
  bool IsplayIng = false;
  engine::ObjectRef WaitPre;
  bool isUninstant = false;  // the making under way was rolled instant
  bool isUnperfect = false;  // the unit made or carried was rolled perfect

  // The roles that take orders: the order being taken (or last taken).
  std::shared_ptr<OneOrder> ProcessingOrder;
  // The roles that make: the order of the unit being made, and its slot.
  std::shared_ptr<OneOrder> MakingOrder;
  engine::Ref<ProductionMono> productionMono;

  std::unique_ptr<WaiterWaitOrder> waitOrder;
  std::unique_ptr<WaiterTakeOrder> takeOrder;
  std::unique_ptr<WaiterMakingMaterials> making;
  std::unique_ptr<WaiterDeliveryOrder> deliveryOrder;
  std::unique_ptr<Vantor::StateMachine<WaiterMono>> stateMachine;

  // The card box shown while locked; none once opened.
  const GameAsset::ObjectHandle& CardBox() const { return cardBox; }

 private:
  void StartWorking();
  void ShowCardBox();
  // The end of making at `slot`: its animation stops a moment later and the instant and
  // perfect rolls pop up over it (the perfect one after the instant one).
  void ShowMakingEnd(ProductionMono& slot);

  std::shared_ptr<::OrderData> orderData_;
  GameAsset::ObjectHandle cardBox;
  bool waitPreLoading = false;
  Timer::WaitHandle openDelay;
};
