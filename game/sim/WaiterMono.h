#pragma once
// The common base of every staff member: the locked/opened life of a hired role, the
// walking speed, the idle indicator, the carried product, the four states staff can be in
// and the actions they are built from. Subclasses pick the states, link them and say
// where each walk goes and what happens at the hand-over points.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Math.h"
#include "engine/nav/NavAgent.h"
#include "game/ai/BehaviorTree.h"
#include "game/ai/StateMachine.h"
#include "game/config/ConfigEnums.h"
#include "game/data/PlayerData.h"
#include "game/numbers/BigDecimal.h"
#include "game/shell/GameAsset.h"
#include "game/util/Timer.h"

class OneOrder;
class OrderData;
class ProDuctItem;
class ProductionMono;

enum class MoveType { Orderind = 0, MakIng = 1, MealIng = 2, TakeFoot = 3, PickingUp = 4, NextTargetPos = 5 };
std::string MoveTypeName(MoveType type);

class WaiterMono;

// A state that runs one behaviour tree and finishes when the tree does.
class WaiterTreeState : public Vantor::FSMState<WaiterMono> {
 public:
  WaiterTreeState(WaiterMono* owner, Vantor::BehaviorNodePtr tree)
      : Vantor::FSMState<WaiterMono>(owner), root(std::move(tree)) {}
  void Enter() override { root->Reset(); }
  bool Update() override { return root->Tick() != Vantor::BehaviourStatus::Running; }
  std::string ToString() const override { return root->ToString(); }

 private:
  Vantor::BehaviorNodePtr root;
};

class WaiterWaitOrder : public WaiterTreeState {
 public:
  explicit WaiterWaitOrder(WaiterMono* owner);
  void Enter() override;
  void Exit() override;
};
class WaiterTakeOrder : public WaiterTreeState {
 public:
  explicit WaiterTakeOrder(WaiterMono* owner);
};
class WaiterMakingMaterials : public WaiterTreeState {
 public:
  explicit WaiterMakingMaterials(WaiterMono* owner);
  void Exit() override;
};
class WaiterDeliveryOrder : public WaiterTreeState {
 public:
  explicit WaiterDeliveryOrder(WaiterMono* owner);
  void Exit() override;
};

class WaiterMono : public engine::Component {
 public:
  void Awake() override;
  void OnDestroy() override;

  // The roster calls it once the model stands on its point.
  void Init(const RoleData& role);
  // Opens a locked staff member (a tap on its card box); it works 0.5 seconds later.
  void Open();
  // One update of the state machine; the roster calls it every frame.
  void OnLateUpdate();
  void SetWaitTime(bool isOK);
  void PlayWaitAni();
  void CloseWaitPre();
  void CreatUninstant(engine::Vec3 target);
  void CreatUnPerfect(engine::Vec3 target);
  void CreatFootPrefab(const std::shared_ptr<::OrderData>& line, const BigDecimal& reward);
  void SetAniSpeed();
  void InitAniSpeed();

  virtual const std::shared_ptr<::OrderData>& orderData() const { return orderData_; }
  virtual void RegisterAIFSMState() {}
  virtual void Idle() {}
  virtual void DeliveryOrder() {}
  virtual void OrderDelivery() {}
  virtual void MakingMaterialAction() {}
  virtual void AllAroundClerk_RegisterAIFSMState() {}
  // The facing at the end of a walk: that of Place(moveType).
  virtual engine::Quat SetRotation(MoveType moveType);
  // Where a walk goes: Place(moveType); a place that has gone ends the walk where the
  // clerk stands.
  virtual engine::Vec3 GetTargetPosition(MoveType moveType);
  // The place a walk of that kind goes to; null when it has gone. Subclasses throw
  // std::invalid_argument ("TODO:" and the kind's name) for a kind they do not use.
  virtual engine::Transform* Place(MoveType) const { return nullptr; }
  virtual void CreatMoneyReward(const std::shared_ptr<::OrderData>&) {}
  virtual void MakeOverOne();
  virtual void StartMake() {}
  virtual void EndMake() {}
  virtual void StartDeliveryOrder() {}
  virtual void TakeOrder() {}
  virtual void SetMoveSpeed();
  virtual bool GetTriggerPerfectProduct() { return false; }
  virtual bool GetIsPreImComplete() { return false; }

  // Null when the model has none.
  engine::Animator* animator = nullptr;
  engine::nav::NavAgent* nav = nullptr;
  ProDuctItem* ductItem = nullptr;
  engine::ObjectRef ProductPos;

  ModelType modelType = ModelType::None;
  float movespeed = 1.0f;
  float maketime = 0.0f;
  bool isOpen = false;
  RoleData roleData;
  float WaitTime = 0.0f;
  bool IsplayIng = false;
  engine::ObjectRef WaitPre;
  bool isUninstant = false;
  bool isUnperfect = false;

  std::unique_ptr<WaiterWaitOrder> waitOrder;
  std::unique_ptr<WaiterTakeOrder> takeOrder;
  std::unique_ptr<WaiterMakingMaterials> making;
  std::unique_ptr<WaiterDeliveryOrder> deliveryOrder;
  std::unique_ptr<Vantor::StateMachine<WaiterMono>> stateMachine;

 protected:
  // Hands the next unit of the oldest taken orders to a free slot of its station: on
  // success `order` and `slot` name them and this staff member's making time is rolled.
  bool ClaimUnitToMake(std::shared_ptr<OneOrder>& order, engine::Ref<ProductionMono>& slot);
  // The end of making at `slot`: its animation stops a moment later and the instant and
  // perfect rolls pop up over it (the perfect one after the instant one).
  void ShowMakingEnd(ProductionMono& slot);

  std::shared_ptr<::OrderData> orderData_;

 private:
  void ShowCardBox();
  GameAsset::ObjectHandle cardBox;
  bool waitPreLoading = false;
  Timer::WaitHandle openDelay;
};

// On a staff member's card box: the staff member it stands for.
class PreRoleOpenObjMono : public engine::Component {
 public:
  void OnClick();
  engine::Ref<WaiterMono> waiter;
};

// ---- actions

class WaiterMonoAction : public Vantor::ActionContext<WaiterMono> {
 public:
  WaiterMonoAction(WaiterMono* owner, MoveType t) : ActionContext(owner), moveType(t) {}
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;
  std::string ToString() const override { return "ReceMoveTargetAction:" + MoveTypeName(moveType); }

  MoveType moveType;
  engine::Vec3 target{};
  std::vector<engine::Vec3> corners;
  size_t index = 0;
  bool isMoving = false;
};

class WaitAction : public Vantor::ActionContext<WaiterMono> {
 public:
  using ActionContext::ActionContext;
  bool OnUpdate() override { return false; }
};

class WaiterOrderDelivery : public Vantor::ActionContext<WaiterMono> {
 public:
  WaiterOrderDelivery(WaiterMono* owner, float time) : ActionContext(owner), Ordertime(time) {}
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;

  float Ordertime;
  float elapsed = 0.0f;
};

class WaiterMakingMaterialAction : public Vantor::ActionContext<WaiterMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override;
  bool OnUpdate() override;
  void OnExit() override;

  float duration = 0.0f;
  float elapsed = 0.0f;
};

class WaiterDeliveryOrderAction : public Vantor::ActionContext<WaiterMono> {
 public:
  using ActionContext::ActionContext;
  void OnEnter() override { self->StartDeliveryOrder(); }
  bool OnUpdate() override { return true; }
};
