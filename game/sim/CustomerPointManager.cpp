/*
 * Turns the manager's child objects into counters and furniture groups, then picks a counter for
 * each arriving customer. Init fills customerPointMonos in child order; groups whose upgrade is
 * already bought add their counters to that same list, while the others wait until
 * LockFurnitureMono gets their upgrade id. Lookups read the list from the front, so its order
 * settles ties and decides which counter is the first. Init has to run before the lookups, because
 * it clears and rebuilds both containers.
 */
#include "game/sim/CustomerPointManager.h"

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/shell/GameAsset.h"
#include "game/sim/LevelManager.h"

namespace {
CustomerPointMono& CounterOn(engine::GameObject& go) {
  if (auto* c = go.GetComponent<CustomerPointMono>()) return *c;
  return *go.AddComponent<CustomerPointMono>();
}
}  // namespace

void FurnitureMono::Awake() {
  pointMonos.clear();
  engine::Transform& t = transform();
  if (t.childCount() == 0) return;
  if (engine::Transform* fx = t.GetChild(0)->Find("FxPos")) FxPos = engine::ObjectRef(&fx->gameObject());
  const CustomerPointManager* manager = CustomerPointManager::I();
  int id = manager ? manager->GetcustomerPointMonoNum() : 0;
  for (int i = 1; i < t.childCount(); ++i) {
    CustomerPointMono& counter = CounterOn(t.GetChild(i)->gameObject());
    counter.Init(id++);
    pointMonos.emplace_back(&counter);
  }
}

void FurnitureMono::Init(bool unlock, int id) {
  isUnlock = unlock;
  FurnitureID = id;
  if (!isUnlock) return;
  // Activation comes before adding: Awake fills pointMonos when the object first becomes active,
  // and adding earlier would pass on an empty list.
  gameObject().SetActive(true);
  AddPointsToManager();
}

// Unlocks, despite the name. Call it once per group, with the object already active: the counters
// are appended with no check for duplicates.
void FurnitureMono::LockFurnitureMono() {
  isUnlock = true;
  AddPointsToManager();
}

void FurnitureMono::AddPointsToManager() {
  CustomerPointManager* manager = CustomerPointManager::I();
  if (!manager) return;
  for (const auto& p : pointMonos)
    if (CustomerPointMono* counter = p.Get()) manager->AddcustomerPointMono(counter);
}

void CustomerPointManager::Init() {
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
  specialType = level ? level->SpecialType : SpecialType::Single;
  customerPointMonos.clear();
  furnitureMonos.clear();
  engine::Transform& t = transform();
  // A copy: unlocking furniture below may touch the hierarchy.
  std::vector<engine::Transform*> children = t.children();
  int id = 1;
  for (size_t i = 1; i < children.size(); ++i) {
    engine::GameObject& child = children[i]->gameObject();
    if (child.name() == "FurnitureManager") {
      InitFurniture(child);
      continue;
    }
    // Furniture takes no number here: for children [reserved, A, FurnitureManager, B], A gets 1
    // and B gets 2.
    CustomerPointMono& counter = CounterOn(child);
    counter.Init(id++);
    customerPointMonos.emplace_back(&counter);
  }
}

void CustomerPointManager::InitFurniture(engine::GameObject& furnitureManager) {
  std::vector<const UpgradeConfig*> rows;
  for (const UpgradeConfig* row : ConfigManager::GetUpgradeConfigs(GameData::level())) {
    try {
      if (row->GetEffectType() == AttributeType::Addfurniture) rows.push_back(row);
    } catch (const std::exception& e) {
      engine::Log::Error("{0}", e.what());
    }
  }
  const std::vector<int32_t>& bought = GameData::upGradeDatas();
  engine::Transform& t = furnitureManager.transform();
  // Groups and rows are paired by position, so the groups must stand in table order; with three
  // groups and two rows the third is left untouched. Locked groups are recorded too, or a later
  // unlock could not find them.
  for (int i = 0; i < t.childCount() && i < static_cast<int>(rows.size()); ++i) {
    engine::GameObject& group = t.GetChild(i)->gameObject();
    FurnitureMono* furniture = group.GetComponent<FurnitureMono>();
    if (!furniture) furniture = group.AddComponent<FurnitureMono>();
    const int id = rows[i]->Id;
    const bool owned = std::find(bought.begin(), bought.end(), id) != bought.end();
    furniture->Init(owned, id);
    furnitureMonos[group.handleId().Value()] = engine::Ref<FurnitureMono>(furniture);
  }
}

CustomerPointMono* CustomerPointManager::GetCustomerMono(const engine::Ref<QueueWalker>&) {
  std::erase_if(customerPointMonos, [](const engine::Ref<CustomerPointMono>& c) { return !c; });
  if (customerPointMonos.empty()) return nullptr;
  // Tries one depth on the counters in turn before going deeper. If A and B have only a held front
  // point, depth 0 finds nothing, then A grows at depth 1 and its new point, free from the start,
  // ends the search. Each queue must already have the front point made by CustomerPointMono::Init,
  // since back() is read here.
  for (size_t depth = 0;; ++depth) {
    for (const auto& ref : customerPointMonos) {
      CustomerPointMono* counter = ref.Get();
      if (counter->queuePoints.size() == depth) counter->AddQueuePoint(counter->queuePoints.back()->Point);
      if (counter->queuePoints[depth]->isFree) return counter;
    }
  }
}

CustomerPointMono* CustomerPointManager::GetCustomerMono() {
  if (customerPointMonos.empty()) return nullptr;
  CustomerPointMono* first = customerPointMonos.front().Get();
  return first && first->IsGetFree() ? first : nullptr;
}

CustomerPointMono* CustomerPointManager::GetdeliveryOrderPoint() {
  return customerPointMonos.empty() ? nullptr : customerPointMonos.front().Get();
}

void CustomerPointManager::AddcustomerPointMono(CustomerPointMono* counter) {
  customerPointMonos.emplace_back(counter);
}

void CustomerPointManager::LockFurnitureMono(int ID) {
  FurnitureMono* group = nullptr;
  for (const auto& [obj, ref] : furnitureMonos)
    if (FurnitureMono* f = ref.Get(); f && f->FurnitureID == ID) group = f;
  if (!group) {
    engine::Log::Error("家具ID有误{0}", ID);
    return;
  }
  // Must precede the read of FxPos, which Awake sets, and the unlock, which needs the counters
  // Awake makes.
  group->gameObject().SetActive(true);
  if (engine::GameObject* fx = group->FxPos.Get()) {
    LevelManager::KeepPrefab("Assets/GameAssets/Fx/fx_advertiser_end.prefab");
    GameAsset::LoadFx("fx_advertiser_end", 10.0f, fx)->Wait([](engine::GameObject* go) {
      if (go) go->transform().SetLocalRotation(engine::Quat{});
    });
  }
  group->LockFurnitureMono();
}
