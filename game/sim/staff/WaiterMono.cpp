/*
 * Carries a staff member from a locked or open start into its state machine, then through
 * claiming, making and carrying units. Awake gathers the handles, Init chooses between working and
 * waiting behind a card box, and Open leads the locked one to the same StartWorking. The work
 * steps share fields: TryMaking sets the slot, the order and maketime, StartMake adds the perfect
 * roll, EndMake prices the unit and starts the carrying, and MakeOverOne ends it. Callbacks that
 * come later hold weak handles and check them, since the staff member or slot may be gone by then.
 */
#include "game/sim/staff/WaiterMono.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/nav/NavAgent.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/GuideManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/LevelManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/ProDuctItem.h"
#include "game/sim/staff/PreRoleOpenObjMono.h"

// ---- life

void WaiterMono::Awake() {
  if (!stateMachine) stateMachine = std::make_unique<Vantor::StateMachine<WaiterMono>>();
  animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  nav = gameObject().GetComponentInChildren<engine::nav::NavAgent>(true);
  // The marker is sought under PointMono first, then directly under the root; with neither,
  // ProductPos stays empty.
  engine::Transform* marker = transform().Find("PointMono/ProductPos");
  if (!marker) marker = transform().Find("ProductPos");
  if (marker) ProductPos = engine::ObjectRef(&marker->gameObject());
  ProDuctItem* item = gameObject().GetComponentInChildren<ProDuctItem>(true);
  // Model files name the carried display's object; the behaviour is added here.
  if (!item)
    if (engine::Transform* d = transform().Find("ProDuctItem"))
      item = d->gameObject().AddComponent<ProDuctItem>();
  ductItem = item;
}

void WaiterMono::OnDestroy() {
  // The opening delay runs on the timer host and would otherwise go on after this object is
  // destroyed.
  Timer::Stop(openDelay);
  // The card box belongs to the scene like the staff member; it goes with it.
  cardBox = nullptr;
}

void WaiterMono::Init(const RoleData& role) {
  roleData = role;
  isOpen = role.isUnlock;
  modelType = role.modelType;
  // Must follow the modelType assignment, because the speed is looked up by model type.
  SetMoveSpeed();
  // The shipped models carry no agent; one is only used to ask for paths.
  if (!nav) nav = gameObject().AddComponent<engine::nav::NavAgent>();
  nav->SetEnabled(false);
  if (isOpen) {
    StartWorking();
    return;
  }
  gameObject().SetActive(false);
  ShowCardBox();
}

// The order matters: the second call links states that the first one builds.
void WaiterMono::StartWorking() {
  RegisterAIFSMState();
  AllAroundClerk_RegisterAIFSMState();
}

// The box goes under the staff member's parent, because the staff object itself has just been made
// inactive and would hide its children. The position is taken now, so the box lands there whenever
// its load completes.
void WaiterMono::ShowCardBox() {
  engine::Transform* parent = transform().parent();
  cardBox = GameAsset::LoadPreOpenObj(parent ? &parent->gameObject() : nullptr);
  LevelManager::KeepPrefab("Assets/GameAssets/Prefab/fx_cardbox.prefab");
  const engine::Ref<WaiterMono> self(this);
  const engine::Vec3 at = transform().position();
  cardBox->Wait([self, at](engine::GameObject* go) {
    if (!go) return;
    auto* mono = go->GetComponent<PreRoleOpenObjMono>();
    if (!mono) mono = go->AddComponent<PreRoleOpenObjMono>();
    mono->waiter = self;
    go->SetTag("PreRoleOpenObj");
    go->transform().SetPosition(at);
  });
}

void WaiterMono::Open() {
  if (isOpen) {
    engine::Log::Info("该角色已被开启过");
    return;
  }
  GameData::CompleteGuide(3);
  GuideManager::CloseCurGuide();
  // Set before the half-second delay, so a second tap during the opening only logs and cannot
  // start the work twice.
  isOpen = true;
  if (cardBox) {
    // Released at once, or as soon as it arrives. A waiter holding the handle instead would
    // keep it alive for ever when the box never arrives or is gone already.
    cardBox->Release();
    cardBox = nullptr;
  }
  // The stored role data is told by index; roleData here is a separate copy and needs its own flag
  // set.
  GameData::ReshProRoleLockData(roleData.index);
  roleData.isUnlock = true;
  engine::Transform* parent = transform().parent();
  const engine::Vec3 at = transform().position();
  auto fx = GameAsset::LoadFx("fx_cardbox_open", 0.5f, parent ? &parent->gameObject() : nullptr);
  LevelManager::KeepPrefab("Assets/GameAssets/Fx/fx_cardbox_open.prefab");
  fx->Wait([at](engine::GameObject* go) {
    if (go) go->transform().SetPosition(at);
  });
  const engine::Ref<WaiterMono> self(this);
  // The timer host outlives the inactive staff object, so the delay runs there.
  openDelay = Timer::Wait(0.5f, [self] {
    // The staff member may have been destroyed during the delay. It is activated before its states
    // are built and started.
    WaiterMono* w = self.Get();
    if (!w) return;
    w->gameObject().SetActive(true);
    w->StartWorking();
  });
}

void WaiterMono::OnLateUpdate() {
  if (stateMachine) stateMachine->Update();
}

void WaiterMono::SetMoveSpeed() {
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
  // A level without a config row falls back to a base speed of 1.
  movespeed = GameCommon::GetModelTypeMoveSpeed(modelType, row ? row->DefaultStaffSpeed : 1.0f);
}

// ---- states

void WaiterMono::Idle() { waitOrder = std::make_unique<WaiterWaitOrder>(this); }
void WaiterMono::OrderDelivery() { takeOrder = std::make_unique<WaiterTakeOrder>(this); }
void WaiterMono::MakingMaterialAction() { making = std::make_unique<WaiterMakingMaterials>(this); }
void WaiterMono::DeliveryOrder() { deliveryOrder = std::make_unique<WaiterDeliveryOrder>(this); }

// Reaches only the states that exist at the time of the call, so a role calls it after its
// builders. States a role doesn't use are null and skipped.
void WaiterMono::SetStatesRule(Vantor::AutoTransitionType type) {
  if (waitOrder) waitOrder->SetAutoTransitionType(type);
  if (takeOrder) takeOrder->SetAutoTransitionType(type);
  if (making) making->SetAutoTransitionType(type);
  if (deliveryOrder) deliveryOrder->SetAutoTransitionType(type);
}

// ---- places

engine::Quat WaiterMono::SetRotation(MoveType moveType) {
  const engine::Transform* t = Place(moveType);
  return t ? t->rotation() : transform().rotation();
}

engine::Vec3 WaiterMono::GetTargetPosition(MoveType moveType) {
  const engine::Transform* t = Place(moveType);
  // When the place is gone the target is the staff member's own position, so the walk has no
  // distance to cover.
  return t ? t->position() : transform().position();
}

// ---- taking orders

bool WaiterMono::TryTakeOrder() {
  OrderManager* m = OrderManager::I();
  std::shared_ptr<OneOrder> order = m ? m->TakeOrder(false) : nullptr;
  if (!order) return false;
  // Replaced only on success: a failed search leaves the previous order in place.
  ProcessingOrder = std::move(order);
  return true;
}

// ProcessingOrder is kept afterwards, so it still names the last order taken.
void WaiterMono::TakeOrder() {
  if (!ProcessingOrder) return;
  if (OrderManager* m = OrderManager::I()) m->RemoveAllOrders(ProcessingOrder);
}

// ---- making

bool WaiterMono::TryMaking() {
  OrderManager* m = OrderManager::I();
  if (!m) return false;
  std::shared_ptr<OneOrder> claimed;
  ProductionMono* free = m->GetNotAcceOrdersData(claimed);
  if (!free) return false;
  // Slot, order and time are written together, and only once a free slot is found, so a failed
  // search leaves the previous claim's values untouched.
  productionMono = free;
  MakingOrder = std::move(claimed);
  // The instant roll comes first because the making time depends on it. ShowMakingEnd reads the
  // same flag later, so the pop-up agrees with the time that was used.
  isUninstant = GetIsPreImComplete();
  maketime = free->GetMakeTime(false, modelType, isUninstant);
  return true;
}

bool WaiterMono::GetTriggerPerfectProduct() { return GameCommon::IsPerfectProduct(modelType, 0); }
bool WaiterMono::GetIsPreImComplete() { return GameCommon::IsPreImComplete(modelType, 0); }

// Needs a successful TryMaking before it, since the clock is sent the maketime rolled there. The
// perfect roll is made once here and kept, so the price, the pop-up and the carried display all
// agree.
void WaiterMono::StartMake() {
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, float>(Ostrel::GameEventCode::OnRefreshTimeUI,
                                                           engine::ObjectRef(&gameObject()), maketime);
  if (ProductionMono* s = productionMono.Get()) s->ReshAni(true);
  isUnperfect = GetTriggerPerfectProduct();
}

void WaiterMono::EndMake() {
  // The slot can vanish during the pause. The role's hook still runs, so it can do its own
  // bookkeeping, but nothing is priced, shown or carried.
  ProductionMono* slot = productionMono.Get();
  if (!slot) {
    OnUnitMade(nullptr, BigDecimal::ZERO);
    return;
  }
  const std::shared_ptr<::OrderData> line = slot->BulidOver();
  const BigDecimal price = slot->GetCurGoodsPrice(false, isUnperfect, modelType);
  OnUnitMade(line, price);
  ShowMakingEnd(*slot);
  CreatFootPrefab(line, price);
}

void WaiterMono::OnUnitMade(const std::shared_ptr<::OrderData>&, const BigDecimal&) {}

void WaiterMono::ShowMakingEnd(ProductionMono& slot) {
  const engine::Ref<ProductionMono> ref(&slot);
  Timer::Wait(0.1f, [ref] {
    if (ProductionMono* s = ref.Get()) s->ReshAni(false);
  });
  // Without a build point the pop-ups use the slot's own position. It is copied as a value, so the
  // delayed pop-up still has its place if the slot goes away.
  const engine::Vec3 at =
      slot.GetBuildPoint() ? slot.GetBuildPoint()->position() : slot.transform().position();
  // An instant and perfect unit shows the instant pop-up now and the perfect one 0.5 seconds
  // later, so they don't overlap at the start; a unit with one roll shows that one at once, and a
  // plain unit shows none. isUnperfect is tested now, not in the callback, because the next
  // StartMake may roll it again within that time.
  if (isUninstant) {
    CreatUninstant(at);
    if (isUnperfect) {
      const engine::Ref<WaiterMono> self(this);
      Timer::Wait(0.5f, [self, at] {
        if (WaiterMono* w = self.Get()) w->CreatUnPerfect(at);
      });
    }
  } else if (isUnperfect) {
    CreatUnPerfect(at);
  }
}

// ---- carrying

void WaiterMono::CreatFootPrefab(const std::shared_ptr<::OrderData>& line, const BigDecimal& reward) {
  // The line is kept even when the model has no display, so orderData() still tells what is
  // carried.
  orderData_ = line;
  if (ProDuctItem* item = ductItem.Get()) item->Init(line, isUnperfect, reward);
}

void WaiterMono::MakeOverOne() {
  orderData_ = nullptr;
  if (ProDuctItem* item = ductItem.Get()) item->ReleaseObj();
}

// ---- idle indicator, pop-ups, animations

void WaiterMono::SetWaitTime(bool isOK) {
  // Time adds up per call, so the count is right only with one call a frame. With frames of 0.4
  // seconds the failed searches give 0.4, 0.8 and 1.2, and the third shows the indicator;
  // IsplayIng then stops the count until work is found.
  if (isOK) {
    WaitTime = 0.0f;
    IsplayIng = false;
    CloseWaitPre();
    return;
  }
  if (IsplayIng) return;
  WaitTime += engine::Time::deltaTime();
  if (WaitTime >= 1.0f) {
    IsplayIng = true;
    PlayWaitAni();
  }
}

void WaiterMono::PlayWaitAni() {
  if (engine::GameObject* go = WaitPre.Get()) {
    go->SetActive(true);
    return;
  }
  // One load at a time: repeated calls before the indicator arrives would otherwise each create
  // one.
  if (waitPreLoading) return;
  waitPreLoading = true;
  const engine::Ref<WaiterMono> self(this);
  auto h = GameAsset::LoadFx("fx_waiting", &gameObject());
  h->Wait([self](engine::GameObject* go) {
    WaiterMono* w = self.Get();
    if (!w) return;
    // Cleared even when the load brought no object, so a later call can try again.
    w->waitPreLoading = false;
    w->WaitPre = engine::ObjectRef(go);
  });
}

void WaiterMono::CloseWaitPre() {
  if (engine::GameObject* go = WaitPre.Get()) go->SetActive(false);
}

namespace {
// Placed and turned before it is activated, so it isn't switched on at its old position.
void PopUp(const std::string& key, engine::Vec3 target) {
  auto h = GameAsset::LoadFx(key, 1.0f, nullptr);
  h->Wait([target](engine::GameObject* go) {
    if (!go) return;
    go->transform().SetPosition(target);
    go->transform().SetEulerAngles({0, -90, 0});
    go->SetActive(true);
  });
}
}  // namespace

void WaiterMono::CreatUninstant(engine::Vec3 target) { PopUp("uiInstant", target); }
void WaiterMono::CreatUnPerfect(engine::Vec3 target) { PopUp("uiPerfect", target); }

void WaiterMono::SetAniSpeed() {
  if (engine::Animator* a = animator.Get()) a->Play("idle2");
}
void WaiterMono::InitAniSpeed() {
  if (engine::Animator* a = animator.Get()) a->Play("idle1");
}
