/*
 * Turns player operations into changes of GameData and of the running scene, keeping no state of
 * its own. The operations that can be refused test their conditions first and return false or an
 * empty result before anything changes. A purchase goes from UnboughtUpgrades, which offers rows,
 * through BuyUpgrade, which charges and records, to ApplyUpgradeEffect, which changes the live
 * managers. When no level is running, the customer and staff helpers write the count to GameData
 * instead, so a bought effect is kept for the next start.
 */
#include "game/sim/PlayerActions.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigError.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/RedManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/staff/WaiterMono.h"

namespace {

// The row of the restaurant being played; the lookup answers the last level for a number
// past the end, so the id is checked by the callers that care.
const LevelConfig* CurrentLevel() { return ConfigManager::TryGetLevelConfig(GameData::level()); }

// These are the types whose amount ApplyUpgradeEffect reads with GetFirstValue, and BuyUpgrade
// reads it ahead of payment for them. A new count type must be added in both places, or an
// unreadable amount would throw after the gold is gone.
bool IsCountEffect(AttributeType type) {
  switch (type) {
    case AttributeType::AddCustomer:
    case AttributeType::Addfurniture:
    case AttributeType::AddAlmighty:
    case AttributeType::AddReceNum:
    case AttributeType::AddProducerNum:
      return true;
    default:
      return false;
  }
}

// Makes one call per customer; an n of zero or less does nothing.
void AddCustomers(int n) {
  CustomerManager* customers = CustomerManager::I();
  for (int i = 0; i < n; ++i) {
    if (customers)
      customers->SetMaxCount(true);
    else
      GameData::SetMaxCurstomNum();  // no level running: the next start spawns them
  }
}

void Hire(ModelType kind, int n) {
  NPCManager* staff = NPCManager::I();
  for (int i = 0; i < n; ++i) {
    if (staff)
      staff->SetMaxCreatNum(kind);
    else
      GameData::AddRole(kind, false);  // no level running: the next start creates them
  }
}

}  // namespace

void PlayerActions::MoveToLevel(int32_t level) {
  if (!GameData::playerData) return;
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(level);
  // Without the id comparison a number past the end would pass as the last level, and the upward
  // loop could not reach it because AddLevel wraps.
  if (!row || row->Id != level) {
    engine::Log::Error("关卡{0}没有配置", level);
    return;
  }
  // AddLevel wraps after the last level and DelLevel stops at 1, so each direction ends.
  while (GameData::level() < level) GameData::AddLevel();
  while (GameData::level() > level) GameData::DelLevel();
}

bool PlayerActions::UnlockStation(BuildMono& station) {
  if (!station.commodityConfig || station.IsUnLock()) return false;
  const BigDecimal price(station.commodityConfig->UnlockPrice);
  // Gold equal to the price is enough: with a price of 100, 99 is refused and 100 is accepted.
  if (GameData::gold() < price) return false;
  station.Unlock();
  // The event goes out after the unlock but before the price is taken, so a listener that reads
  // the gold during this call still sees the old amount.
  Ostrel::EventSystem::CallEvent(Ostrel::GameEventCode::RefreshBuildTip);
  GameData::DelGold(price);
  GameData::CompleteGuide(1);  // GuideUnlockBuild
  return true;
}

PlayerActions::LevelUpResult PlayerActions::LevelUpStation(BuildMono& station) {
  if (!station.IsCanUp()) return {};
  // The weak reference is taken before Up() and the red-dot call, so it can tell afterwards
  // whether the station still exists.
  const engine::Ref<BuildMono> alive(&station);
  LevelUpResult result{.done = true, .star = station.Up()};
  Ostrel::RedManager::Call("MainPage");
  // A red-dot action may end the level; the station is re-read.
  if (BuildMono* b = alive.Get()) b->CreateUpGoldEffect();
  // The done flag is set whatever Up() returns, so callers must test it rather than star to learn
  // whether the level-up took place.
  return result;
}

bool PlayerActions::OpenSlotCardBox(ProductionMono& slot) {
  if (slot.IsOpen() || !slot.HasPreOpenObj()) return false;
  slot.Open();
  return true;
}

bool PlayerActions::OpenStaffCardBox(WaiterMono& staff) {
  if (staff.isOpen) return false;
  staff.Open();
  return true;
}

std::vector<const UpgradeConfig*> PlayerActions::UnboughtUpgrades() {
  const LevelConfig* level = CurrentLevel();
  if (!level) return {};
  // Uses the id of the row found, not the saved number. For a saved number past the end these are
  // the last level's rows, and BuyUpgrade refuses them because it compares the two.
  std::vector<const UpgradeConfig*> rows = ConfigManager::GetUpgradeConfigs(level->Id);
  const std::vector<int32_t>& bought = GameData::upGradeDatas();
  // Filters the local vector, so the configuration itself is untouched; null rows are dropped too,
  // and the remaining pointers can be dereferenced.
  std::erase_if(rows, [&](const UpgradeConfig* r) {
    return !r || std::find(bought.begin(), bought.end(), r->Id) != bought.end();
  });
  return rows;
}

bool PlayerActions::BuyUpgrade(const UpgradeConfig& row) {
  const LevelConfig* level = CurrentLevel();
  if (!level || row.Level != level->Id || level->Id != GameData::level()) return false;
  const std::vector<int32_t>& bought = GameData::upGradeDatas();
  if (std::find(bought.begin(), bought.end(), row.Id) != bought.end()) return false;
  if (GameData::gold() < row.Cost) return false;
  // Read the effect before any gold moves.
  try {
    const AttributeType type = row.GetEffectType();
    // The value is read only to make a bad one throw here. Other effect types skip this, since
    // ApplyUpgradeEffect does not read an amount for them.
    if (IsCountEffect(type)) (void)row.GetFirstValue();
  } catch (const std::exception& e) {
    engine::Log::Error("{0} {1} 配置错误\n{2}", row.ToString(), row.Id, e.what());
    return false;
  }
  GameData::CompleteGuide(2);  // GuideBuyUpItem
  GameData::DelGold(row.Cost);
  // The id is recorded before the effect runs, so whatever the effect triggers already finds this
  // upgrade among the bought ones.
  GameData::AddGradeData(row.Id);
  ApplyUpgradeEffect(row);
  return true;
}

void PlayerActions::ApplyUpgradeEffect(const UpgradeConfig& row) {
  const AttributeType type = row.GetEffectType();
  switch (type) {
    case AttributeType::AddCustomer:
      AddCustomers(row.GetFirstValue());
      break;
    case AttributeType::Addfurniture: {
      // The amount is read before the furniture call, so a value that throws leaves the furniture
      // as it was.
      const int n = row.GetFirstValue();
      if (CustomerPointManager* points = CustomerPointManager::I()) points->LockFurnitureMono(row.Id);
      AddCustomers(n);
      break;
    }
    case AttributeType::AddAlmighty:
      Hire(ModelType::AllAroundClerk, row.GetFirstValue());
      break;
    case AttributeType::AddReceNum:
      Hire(ModelType::ReceptionClerk, row.GetFirstValue());
      break;
    case AttributeType::AddProducerNum:
      Hire(ModelType::ProductionClerk, row.GetFirstValue());
      break;
    case AttributeType::AlmighMove:
      // Without a running level there is nobody to update; clerks work out their speed in
      // WaiterMono::Init.
      if (NPCManager* staff = NPCManager::I()) staff->WaiterMonoMoveSpeedChange();
      break;
    default:
      break;
  }
}
