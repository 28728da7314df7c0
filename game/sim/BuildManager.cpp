/*
 * Ties the restaurant's stations to their commodities, answers questions about them for the rest
 * of the simulation and turns taps into events. Init fills buildMonos from the child objects;
 * before that the list is empty and the lookups find nothing. The list holds references that can
 * become null, so the loops test each one before use. Price and make-time changes in GameData come
 * back through a hook that Init installs and the destructor removes.
 */
#include "game/sim/BuildManager.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/sim/GameCommon.h"
#include "game/sim/OrderData.h"
#include "game/sim/staff/PreRoleOpenObjMono.h"
#include "game/util/InputExtend.h"

// Child i is paired with commodity i and build record i, so the order of the children in the scene
// decides which station sells what. Clearing first lets Init run again without doubling the list.
void BuildManager::Init() {
  buildMonos.clear();
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
  const int levelId = level ? level->Id : 0;
  const std::vector<const CommodityConfig*> commodities = GameCommon::LevelCommodityConfigs(levelId);
  const std::vector<engine::Transform*> children = transform().children();
  for (size_t i = 0; i < children.size(); ++i) {
    engine::GameObject& child = children[i]->gameObject();
    BuildMono* station = child.GetComponent<BuildMono>();
    if (!station) station = child.AddComponent<BuildMono>();
    // With 5 children and 4 commodities, stations 0 to 3 are registered and the fifth is reported
    // and left out. Too few children pass without a message.
    if (i >= commodities.size()) {
      engine::Log::Error("关卡{0} 建筑配置数量和场景建筑数量不一致", levelId);
      break;
    }
    station->Init(*commodities[i], GameData::GetBuildData(static_cast<int32_t>(i)), static_cast<int>(i));
    buildMonos.emplace_back(station);
  }
  // The hook captures nothing and looks the manager up on each call, so it holds no pointer that
  // could outlive the manager.
  GameData::onCommodityFactorChanged = [](int32_t id) {
    if (BuildManager* m = BuildManager::I()) {
      m->ReviseBuildMonoPrice(id, GameData::GetSinglePrice(id));
      m->ReviseBuildMonoMakeTime(id, GameData::GetMakeTime(id));
    }
  };
}

BuildManager::~BuildManager() {
  // When another manager is already the instance, the hook is left alone, so an old manager
  // destroyed late does not cut off its successor.
  if (BuildManager::I() == this || BuildManager::I() == nullptr) GameData::onCommodityFactorChanged = nullptr;
}

// Goes on to the next station of the same commodity when one has no slot to give. The lookup by
// buildID below differs: it stops at the first match, slot or not.
ProductionMono* BuildManager::FindTargetBuild(const OrderData& line) const {
  for (const auto& ref : buildMonos) {
    BuildMono* b = ref.Get();
    if (!b || b->commodityConfig->Id != line.OrderID) continue;
    if (ProductionMono* slot = b->GetProductionOrNoMaking()) return slot;
  }
  return nullptr;
}

ProductionMono* BuildManager::GetBuildMonoUnlockCount(int buildID) const {
  for (const auto& ref : buildMonos)
    if (BuildMono* b = ref.Get(); b && b->commodityConfig->Id == buildID) return b->GetProductionOrNoMaking();
  return nullptr;
}

// Asks whether any station at all can give a slot, whatever it sells.
bool BuildManager::GetBuildMonoUnlockCount() const {
  for (const auto& ref : buildMonos)
    if (BuildMono* b = ref.Get(); b && b->GetProductionOrNoMaking()) return true;
  return false;
}

// True when no living station is below its top level, which includes an empty list.
bool BuildManager::IsMeetUpCondition() const {
  for (const auto& ref : buildMonos)
    if (BuildMono* b = ref.Get(); b && !b->IsMaxLevel()) return false;
  return true;
}

BuildMono* BuildManager::GetFirstBuild() const {
  return buildMonos.empty() ? nullptr : buildMonos.front().Get();
}

int BuildManager::GetFirstBuildLv() const {
  const BuildMono* b = GetFirstBuild();
  return b ? b->lv : 0;
}

bool BuildManager::IsUnLock(const CommodityConfig& config) const {
  // Matches by the row's address, not its Id, so a copy of the config would be reported as locked.
  for (const auto& ref : buildMonos)
    if (BuildMono* b = ref.Get(); b && b->commodityConfig == &config) return b->IsUnLock();
  return false;
}

// There is no early exit: each station selling this commodity gets the new price.
void BuildManager::ReviseBuildMonoPrice(int buildID, float value) {
  for (const auto& ref : buildMonos)
    if (BuildMono* b = ref.Get(); b && b->commodityConfig->Id == buildID) b->MagDefaultSellPrice = value;
}

void BuildManager::ReviseBuildMonoMakeTime(int buildID, float value) {
  for (const auto& ref : buildMonos)
    if (BuildMono* b = ref.Get(); b && b->commodityConfig->Id == buildID) b->MagmakeTime = value;
}

void BuildManager::Update() {
  // A press on the screens (a panel over the restaurant) is theirs alone.
  if (!InputExtend::GetMouseButtonDown(0)) return;
  // Without a main camera there is no ray to cast, and the press is dropped.
  if (const engine::Camera* cam = engine::Camera::main())
    OnTap(cam->ScreenPointToRay(engine::Input::mousePosition()));
}

// Goes through the hits in the order RaycastAll gives them. A return uses up the tap; a hit
// without a known tag, or a "Production" hit, lets the next one have its turn.
void BuildManager::OnTap(const engine::Ray& ray) {
  for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(ray)) {
    engine::GameObject* go = hit.object.Get();
    if (!go) continue;
    // The colliders sit on children of the station object, so the station is looked for on the
    // parent.
    engine::Transform* parent = go->transform().parent();
    BuildMono* station = parent ? parent->gameObject().GetComponent<BuildMono>() : nullptr;
    // Opening comes before the tag checks, so a tap that opens production does not also select the
    // station.
    if (station && station->TryOpenAllProduction()) return;
    if (go->CompareTag("Root")) {
      if (station)
        Ostrel::EventSystem::CallEvent<engine::Ref<BuildMono>>(Ostrel::GameEventCode::OnSelectBuildMono,
                                                               engine::Ref<BuildMono>(station));
      return;
    }
    if (go->CompareTag("Production")) {
      if (station)
        Ostrel::EventSystem::CallEvent<engine::Ref<BuildMono>>(Ostrel::GameEventCode::OnSelectBuildMono,
                                                               engine::Ref<BuildMono>(station));
      // The tap goes on after selecting, so a box behind the production object still gets its
      // click: one tap can raise the select event and then reach PreOpenObj.
      continue;
    }
    if (go->CompareTag("PreOpenObj")) {
      // The tap ends at the first box whether or not it has its component, so boxes behind it stay
      // untouched.
      if (auto* box = go->GetComponent<PreOpenObjMono>()) box->OnClick();
      return;
    }
    if (go->CompareTag("PreRoleOpenObj")) {
      if (auto* box = go->GetComponent<PreRoleOpenObjMono>()) box->Open();
      return;
    }
    if (go->CompareTag("InvestorObjMono")) {
      Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::InvestorClick);
      return;
    }
  }
}
