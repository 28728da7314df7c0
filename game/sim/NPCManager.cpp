/*
 * Turns saved roles into staff figures on the scene's points and steps them every frame. Init
 * sorts this object's descendants into point lists, then CreatPre starts one pooled load for each
 * role. When a load completes, the figure takes a free point, gets the behaviour for its model
 * type and joins receptionMonos. LateUpdate, the speed refresh and the search for an unopened
 * member all walk that list, so a figure still loading is unknown to them.
 */
#include "game/sim/NPCManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/sim/staff/ProduceMono.h"
#include "game/sim/staff/Reception.h"
#include "game/sim/staff/VersatileMono.h"

// Without a config row the level counts as type 1, the layout with a single point list.
int NPCManager::StaffType() const {
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
  return row ? row->StaffType : 1;
}

// The hook is global, so it is left alone when another manager is already the current instance;
// clearing it then would cut off the successor's speed updates.
NPCManager::~NPCManager() {
  if (NPCManager::I() == this || NPCManager::I() == nullptr) GameData::onWornEquipmentChanged = nullptr;
}

void NPCManager::Init() {
  // Worn equipment changes the staff's walking speeds at once.
  GameData::onWornEquipmentChanged = [] {
    if (NPCManager* staff = NPCManager::I()) staff->WaiterMonoMoveSpeedChange();
  };
  // Init can run again on a level change, so points and staff from the earlier run are dropped
  // before the lists are refilled.
  AlmightyPointList.clear();
  RecepPointList.clear();
  ProduceList.clear();
  receptionMonos.clear();
  engine::Transform& t = transform();
  // Type 1 scenes hold the points as direct children; otherwise the children are groups and the
  // points lie one level deeper, sorted by tag.
  if (StaffType() == 1) {
    for (int i = 0; i < t.childCount(); ++i) AlmightyPointList.emplace_back(&t.GetChild(i)->gameObject());
  } else {
    for (int i = 0; i < t.childCount(); ++i) {
      engine::Transform* group = t.GetChild(i);
      for (int j = 0; j < group->childCount(); ++j) {
        engine::GameObject& p = group->GetChild(j)->gameObject();
        (p.CompareTag("RecepPoint") ? RecepPointList : ProduceList).emplace_back(&p);
      }
    }
  }
  const std::vector<RoleData> roles = GameData::roleDatas();
  if (roles.empty()) {
    const RoleData leader = GameData::AddRole(ModelType::Protagonist, true);
    CreatPre(leader, leader.modelType);
    // With this type the protagonist gets ProduceMono, so an empty save also needs a clerk for
    // reception.
    if (StaffType() == 2) {
      const RoleData clerk = GameData::AddRole(ModelType::ReceptionClerk, true);
      CreatPre(clerk, clerk.modelType);
    }
    return;
  }
  for (const RoleData& r : roles) CreatPre(r, r.modelType);
}

// Occupancy is read from the hierarchy, not recorded: with three points and a figure under the
// first, the second is returned.
engine::Transform* NPCManager::GetPoint(ModelType modelType) const {
  const std::vector<engine::ObjectRef>* list = nullptr;
  switch (modelType) {
    case ModelType::AllAroundClerk:
      list = &AlmightyPointList;
      break;
    case ModelType::ReceptionClerk:
      list = &RecepPointList;
      break;
    case ModelType::ProductionClerk:
      list = &ProduceList;
      break;
    case ModelType::Protagonist:
      // Must match the choice in AddBehaviour, or the protagonist would stand at a point of the
      // wrong kind.
      list = StaffType() == 1 ? &AlmightyPointList : &ProduceList;
      break;
    default:
      return nullptr;
  }
  for (const engine::ObjectRef& p : *list)
    if (engine::GameObject* go = p.Get(); go && go->transform().childCount() == 0) return &go->transform();
  return nullptr;
}

namespace {

// The behaviour of a model type, added to `go`; null for a type that has none.
WaiterMono* AddBehaviour(engine::GameObject& go, ModelType modelType, int staffType) {
  switch (modelType) {
    case ModelType::AllAroundClerk:
      return go.AddComponent<VersatileMono>();
    case ModelType::Protagonist:
      if (staffType == 1) return go.AddComponent<VersatileMono>();
      return go.AddComponent<ProduceMono>();
    case ModelType::ReceptionClerk:
      return go.AddComponent<Reception>();
    case ModelType::ProductionClerk:
      return go.AddComponent<ProduceMono>();
    default:
      return nullptr;
  }
}

}  // namespace

void NPCManager::CreatPre(const RoleData& role, ModelType modelType) {
  const engine::Ref<NPCManager> self(this);
  Ostrel::AssetManager::InstantiateAsyncByPool(
      fmt::format("Assets/GameAssets/Prefab/ch/ch{0}.prefab", role.PreID),
      [self, role, modelType](engine::GameObject* go) {
        NPCManager* m = self.Get();
        if (!go) return;
        // The manager went away during the load, so the figure goes back to the pool.
        if (!m) {
          Ostrel::AssetManager::Release(go);
          return;
        }
        // Points are taken in the order the loads complete.
        if (engine::Transform* point = m->GetPoint(modelType)) {
          // Parenting is what marks the point as taken for the next load to complete. With no free
          // point the figure still goes to work, just unparented from any point.
          go->transform().SetParent(point, false);
          go->transform().SetLocalPosition({});
          go->transform().SetLocalRotation(engine::Quat::Identity());
        }
        WaiterMono* w = AddBehaviour(*go, modelType, m->StaffType());
        if (!w) return;
        // Initialised before it is listed, so LateUpdate never steps a member without its role.
        w->Init(role);
        m->receptionMonos.emplace_back(w);
      },
      nullptr);
}

void NPCManager::SetMaxCreatNum(ModelType modelType) {
  const RoleData role = GameData::AddRole(modelType, false);
  CreatPre(role, modelType);
}

WaiterMono* NPCManager::GetWaitOpenReceptionMono() const {
  for (const auto& r : receptionMonos)
    if (WaiterMono* w = r.Get(); w && !w->isOpen) return w;
  return nullptr;
}

void NPCManager::WaiterMonoMoveSpeedChange() {
  for (const auto& r : receptionMonos)
    if (WaiterMono* w = r.Get()) w->SetMoveSpeed();
}

void NPCManager::LateUpdate() {
  // A staff member's step may hire or remove others: walk a copy (kept, so no frame
  // allocates one).
  stepping_.assign(receptionMonos.begin(), receptionMonos.end());
  // A member added during this walk takes its first step in the next frame.
  for (const auto& r : stepping_)
    if (WaiterMono* w = r.Get()) w->OnLateUpdate();
}
