/*
 * Holds what the clerk kinds share: the state machine, walking, timed steps, the carried product
 * and the card box of a clerk not yet opened. States are sequences of actions that call back into
 * the clerk: the ordering wait ends in TakeOrder, the making step calls StartMake and EndMake, and
 * leaving a making or delivery state calls MakeOverOne. Derived classes supply the destinations
 * through Place. Awake must run before Init, because registering transitions needs the state
 * machine; an unopened clerk registers nothing until Open's delay has passed.
 */
#include "game/sim/WaiterMono.h"

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/BuildMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/OrderManager.h"
#include "game/sim/ProDuctItem.h"

namespace {

// The nodes are move-only and cannot be copied out of an initializer list, so they are pushed one
// at a time; the comma fold keeps them in argument order, which is the order of the steps.
template <class... A>
Vantor::BehaviorNodePtr Seq(A... actions) {
  std::vector<Vantor::BehaviorNodePtr> childs;
  (childs.push_back(std::make_unique<Vantor::BehaviorAction<WaiterMono>>(std::move(actions))), ...);
  return std::make_unique<Vantor::Sequence>(std::move(childs));
}

// Compared with a squared length, so the actual snap radius is about 0.22 units.
constexpr float kSnapSqr = 0.05f;

}  // namespace

std::string MoveTypeName(MoveType type) {
  switch (type) {
    case MoveType::Orderind:
      return "Orderind";
    case MoveType::MakIng:
      return "MakIng";
    case MoveType::MealIng:
      return "MealIng";
    case MoveType::TakeFoot:
      return "TakeFoot";
    case MoveType::PickingUp:
      return "PickingUp";
    case MoveType::NextTargetPos:
      return "NextTargetPos";
  }
  // A value outside the enum still gives a readable number for the error texts built from this.
  return std::to_string(static_cast<int>(type));
}

// ---- states

WaiterWaitOrder::WaiterWaitOrder(WaiterMono* owner)
    : WaiterTreeState(owner, Seq(std::make_shared<WaitAction>(owner))) {}
void WaiterWaitOrder::Enter() {
  WaiterTreeState::Enter();
  self->PlayWaitAni();
}
void WaiterWaitOrder::Exit() { self->CloseWaitPre(); }

// The ordering time is read once, when the state is built; a later change reaches only states
// built after it.
WaiterTakeOrder::WaiterTakeOrder(WaiterMono* owner)
    : WaiterTreeState(owner, Seq(std::make_shared<WaiterMonoAction>(owner, MoveType::Orderind),
                                 std::make_shared<WaiterOrderDelivery>(owner, GameConst::OrderTime()))) {}

WaiterMakingMaterials::WaiterMakingMaterials(WaiterMono* owner)
    : WaiterTreeState(owner, Seq(std::make_shared<WaiterMonoAction>(owner, MoveType::MakIng),
                                 std::make_shared<WaiterMakingMaterialAction>(owner),
                                 std::make_shared<WaiterMonoAction>(owner, MoveType::MealIng))) {}
// The hand-over happens on leaving the state, after the second walk, so the unit is not paid for
// or queued while it is still being carried.
void WaiterMakingMaterials::Exit() { self->MakeOverOne(); }

WaiterDeliveryOrder::WaiterDeliveryOrder(WaiterMono* owner)
    : WaiterTreeState(owner, Seq(std::make_shared<WaiterMonoAction>(owner, MoveType::TakeFoot),
                                 std::make_shared<WaiterDeliveryOrderAction>(owner),
                                 std::make_shared<WaiterMonoAction>(owner, MoveType::MealIng))) {}
void WaiterDeliveryOrder::Exit() { self->MakeOverOne(); }

// ---- WaiterMono

void WaiterMono::Awake() {
  if (!stateMachine) stateMachine = std::make_unique<Vantor::StateMachine<WaiterMono>>();
  animator = gameObject().GetComponentInChildren<engine::Animator>(true);
  nav = gameObject().GetComponentInChildren<engine::nav::NavAgent>(true);
  // The nested marker is preferred, and a direct child is the fallback; with neither, ProductPos
  // stays empty.
  engine::Transform* marker = transform().Find("PointMono/ProductPos");
  if (!marker) marker = transform().Find("ProductPos");
  if (marker) ProductPos = engine::ObjectRef(&marker->gameObject());
  ductItem = gameObject().GetComponentInChildren<ProDuctItem>(true);
  // Model files name the carried display's object; the behaviour is added here.
  if (!ductItem)
    if (engine::Transform* d = transform().Find("ProDuctItem"))
      ductItem = d->gameObject().AddComponent<ProDuctItem>();
}

void WaiterMono::OnDestroy() {
  Timer::Stop(openDelay);
  // The card box belongs to the scene like the staff member; it goes with it.
  cardBox = nullptr;
}

void WaiterMono::Init(const RoleData& role) {
  roleData = role;
  isOpen = role.isUnlock;
  modelType = role.modelType;
  SetMoveSpeed();
  // The shipped models carry no agent; one is only used to ask for paths.
  if (!nav) nav = gameObject().AddComponent<engine::nav::NavAgent>();
  // The agent stays disabled outside path queries, because WaiterMonoAction moves the transform
  // itself.
  nav->SetEnabled(false);
  // An open clerk starts working at once. Otherwise the object is hidden behind a card box and the
  // states are created later, in Open.
  if (isOpen) {
    RegisterAIFSMState();
    AllAroundClerk_RegisterAIFSMState();
    return;
  }
  gameObject().SetActive(false);
  ShowCardBox();
}

void WaiterMono::ShowCardBox() {
  engine::Transform* parent = transform().parent();
  cardBox = GameAsset::LoadPreOpenObj(parent ? &parent->gameObject() : nullptr);
  const engine::Ref<WaiterMono> self(this);
  // The position is captured now because the box may finish loading later. The clerk is held
  // weakly, so a pending load does not depend on its survival.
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
  // Set before the delay, so a second tap during the half second is refused above.
  isOpen = true;
  if (cardBox) {
    const GameAsset::ObjectHandle box = cardBox;
    // The box may still be loading, so its release waits for the load while the member is cleared
    // immediately.
    box->Wait([box](engine::GameObject*) { box->Release(); });
    cardBox = nullptr;
  }
  GameData::ReshProRoleLockData(roleData.index);
  // This clerk's own copy of the role data is updated alongside the saved record.
  roleData.isUnlock = true;
  engine::Transform* parent = transform().parent();
  const engine::Vec3 at = transform().position();
  auto fx = GameAsset::LoadFx("fx_cardbox_open", 0.5f, parent ? &parent->gameObject() : nullptr);
  fx->Wait([at](engine::GameObject* go) {
    if (go) go->transform().SetPosition(at);
  });
  const engine::Ref<WaiterMono> self(this);
  // The timer host outlives the inactive staff object, so the delay runs there.
  openDelay = Timer::Wait(0.5f, [self] {
    WaiterMono* w = self.Get();
    if (!w) return;
    w->gameObject().SetActive(true);
    w->RegisterAIFSMState();
    w->AllAroundClerk_RegisterAIFSMState();
  });
}

void WaiterMono::OnLateUpdate() {
  if (stateMachine) stateMachine->Update();
}

void WaiterMono::SetMoveSpeed() {
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
  // Without a level row the base speed falls back to 1.
  movespeed = GameCommon::GetModelTypeMoveSpeed(modelType, row ? row->DefaultStaffSpeed : 1.0f);
}

// Called with the result of each claim attempt. Failures add up frame time until one second has
// passed, then show the waiting effect once: at 0.25 s per frame, the fourth failure in a row
// reaches 1.0. A success resets the sum and hides the effect.
void WaiterMono::SetWaitTime(bool isOK) {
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
  // Prevents a second copy from being requested while the first is loading. Once the load ends the
  // flag drops, so if no object came, a later call tries again.
  if (waitPreLoading) return;
  waitPreLoading = true;
  const engine::Ref<WaiterMono> self(this);
  auto h = GameAsset::LoadFx("fx_waiting", &gameObject());
  h->Wait([self](engine::GameObject* go) {
    WaiterMono* w = self.Get();
    if (!w) return;
    w->waitPreLoading = false;
    w->WaitPre = engine::ObjectRef(go);
  });
}

void WaiterMono::CloseWaitPre() {
  if (engine::GameObject* go = WaitPre.Get()) go->SetActive(false);
}

namespace {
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

void WaiterMono::ShowMakingEnd(ProductionMono& slot) {
  const engine::Ref<ProductionMono> ref(&slot);
  Timer::Wait(0.1f, [ref] {
    if (ProductionMono* s = ref.Get()) s->ReshAni(false);
  });
  // Worked out now, because the delayed pop-up below may run when the slot no longer exists.
  const engine::Vec3 at =
      slot.GetBuildPoint() ? slot.GetBuildPoint()->position() : slot.transform().position();
  if (isUninstant) {
    CreatUninstant(at);
    if (isUnperfect) {
      const engine::Ref<WaiterMono> self(this);
      // When a unit is both instant and perfect, the second pop-up comes half a second later,
      // since both appear at the same place.
      Timer::Wait(0.5f, [self, at] {
        if (WaiterMono* w = self.Get()) w->CreatUnPerfect(at);
      });
    }
  } else if (isUnperfect) {
    CreatUnPerfect(at);
  }
}

void WaiterMono::CreatFootPrefab(const std::shared_ptr<::OrderData>& line, const BigDecimal& reward) {
  // The base copy of the line must be set even for a clerk without a display, as ProduceMono and
  // Reception return it from orderData().
  orderData_ = line;
  if (ductItem) ductItem->Init(line, isUnperfect, reward);
}

void WaiterMono::MakeOverOne() {
  if (ductItem) ductItem->ReleaseObj();
}

engine::Quat WaiterMono::SetRotation(MoveType moveType) {
  const engine::Transform* t = Place(moveType);
  // If the destination has gone, the clerk keeps its present rotation.
  return t ? t->rotation() : transform().rotation();
}

engine::Vec3 WaiterMono::GetTargetPosition(MoveType moveType) {
  const engine::Transform* t = Place(moveType);
  // If the destination has gone, the clerk's own position becomes the target, so it has nowhere to
  // go.
  return t ? t->position() : transform().position();
}

void WaiterMono::SetAniSpeed() {
  // Switches the clip rather than a speed: idle2 plays during a walk, and InitAniSpeed returns to
  // idle1 when the walk ends.
  if (animator) animator->Play("idle2");
}
void WaiterMono::InitAniSpeed() {
  if (animator) animator->Play("idle1");
}

bool WaiterMono::ClaimUnitToMake(std::shared_ptr<OneOrder>& order, engine::Ref<ProductionMono>& slot) {
  OrderManager* m = OrderManager::I();
  if (!m) return false;
  std::shared_ptr<OneOrder> claimed;
  ProductionMono* free = m->GetNotAcceOrdersData(claimed);
  // Both output arguments are written only after a slot is found, so a failed attempt leaves the
  // caller's order and slot as they were.
  if (!free) return false;
  slot = engine::Ref<ProductionMono>(free);
  order = std::move(claimed);
  // Must be drawn before the making time, which depends on it; ShowMakingEnd later uses the same
  // result for its pop-up.
  isUninstant = GetIsPreImComplete();
  maketime = free->GetMakeTime(false, modelType, isUninstant);
  return true;
}

void PreRoleOpenObjMono::OnClick() {
  // A tap after the clerk has been destroyed does nothing.
  if (WaiterMono* w = waiter.Get()) w->Open();
}

// ---- actions

void WaiterMonoAction::OnEnter() {
  index = 0;
  isMoving = true;
  corners.clear();
  // Read once on entry, so the walk does not follow a destination that moves afterwards.
  target = self->GetTargetPosition(moveType);
  if (engine::nav::NavAgent* nav = self->nav) {
    nav->SetEnabled(true);
    // The corners are copied before ResetPath discards the path; the agent is needed only for this
    // query.
    if (nav->SetDestination(target)) corners = nav->corners();
    nav->ResetPath();
    nav->SetEnabled(false);
  }
  const engine::Ref<WaiterMono> ref(self);
  Timer::Wait(0.1f, [ref] {
    if (WaiterMono* w = ref.Get()) w->SetAniSpeed();
  });
}

bool WaiterMonoAction::OnUpdate() {
  // An unreachable target: the walk never ends and the staff member stays put.
  if (corners.empty()) return false;
  if (!isMoving) return false;
  engine::Transform& t = self->transform();
  // Passes over corners already within the snap radius, then makes at most one move per frame.
  // With movespeed 3 and a 0.1 s frame the step is 0.3: a corner 1.2 away is approached by a
  // quarter of the gap, while one 0.25 away is reached exactly. Arrival at the last corner is
  // noticed on the next update.
  while (index < corners.size()) {
    const engine::Vec3 p = t.position();
    const engine::Vec3 d = corners[index] - p;
    if (d.SqrLength() <= kSnapSqr) {
      t.SetPosition(corners[index]);
      ++index;
      continue;
    }
    const float dist = d.Length();
    const float step = self->movespeed * engine::Time::deltaTime();
    if (step >= dist) {
      t.SetPosition(corners[index]);
    } else {
      // The distance cannot be zero here, since anything within the snap radius was handled above.
      t.SetPosition(p + d * (step / dist));
    }
    // Height is dropped so the clerk stays upright on a slope; a purely vertical move gives no
    // direction and keeps the old rotation.
    const engine::Vec3 flat{d.x, 0, d.z};
    if (flat.SqrLength() > 0) t.SetRotation(engine::Quat::LookRotation(flat));
    return false;
  }
  isMoving = false;
  if (self->nav) self->nav->SetEnabled(false);
  return true;
}

void WaiterMonoAction::OnExit() {
  isMoving = false;
  index = 0;
  if (self->nav) self->nav->SetEnabled(false);
  // On arrival the clerk takes the destination's own rotation instead of the direction it walked
  // in.
  self->transform().SetRotation(self->SetRotation(moveType));
  self->InitAniSpeed();
}

void WaiterOrderDelivery::OnEnter() {
  elapsed = 0.0f;
  Ostrel::EventSystem::CallEvent<engine::ObjectRef, float>(Ostrel::GameEventCode::OnRefreshTimeUI,
                                                           engine::ObjectRef(&self->gameObject()), Ordertime);
}
bool WaiterOrderDelivery::OnUpdate() {
  elapsed += engine::Time::deltaTime();
  // A time of zero or less ends the wait on the first update.
  return elapsed >= Ordertime;
}
void WaiterOrderDelivery::OnExit() { self->TakeOrder(); }

void WaiterMakingMaterialAction::OnEnter() {
  elapsed = 0.0f;
  // Copied from the value ClaimUnitToMake set, so a change to the clerk's maketime does not alter
  // a step already running.
  duration = self->maketime;
  self->StartMake();
}
bool WaiterMakingMaterialAction::OnUpdate() {
  elapsed += engine::Time::deltaTime();
  return elapsed >= duration;
}
void WaiterMakingMaterialAction::OnExit() {
  elapsed = 0.0f;
  // The result is settled before the sequence moves to its second walk, whose destination can
  // depend on what EndMake chose.
  self->EndMake();
}
