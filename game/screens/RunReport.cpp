/*
 * Gathers the clock, the save record, the run's counters and the level's staff and stations into
 * one JSON object whose keys keep the order they are set in. Without a staff or station manager
 * the report has zeros or an empty list, so its top-level keys are the same each time.
 */
#include "game/screens/RunReport.h"

#include "engine/loop/Time.h"
#include "game/data/GameData.h"
#include "game/screens/PlayRecorder.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/NPCManager.h"
#include "game/sim/SimCounters.h"
#include "game/sim/staff/WaiterMono.h"

nlohmann::ordered_json RunReport::Build() {
  nlohmann::ordered_json out;
  out["seconds"] = engine::Time::timeAsDouble();
  out["frames"] = engine::Time::frameCount();
  out["level"] = GameData::level();
  // Gold can outgrow a double: kept as the exact decimal text.
  out["gold"] = GameData::gold().ToString();
  out["goldText"] = GetGameGoldText(GameData::gold());
  out["diamonds"] = GameData::diamond();
  // Both fields below are read only when a save record is present, and fall back to an empty list
  // and zero.
  const bool saved = GameData::playerData.has_value();
  out["upgrades"] = saved ? GameData::upGradeDatas() : std::vector<int32_t>{};
  out["customers"] = saved ? GameData::MaxCustonmerNum() : 0;
  out["unitsDelivered"] = SimCounters::unitsDelivered;
  out["goldCredited"] = SimCounters::goldCredited.ToString();
  out["ordersCompleted"] = SimCounters::ordersCompleted;
  out["customersServed"] = SimCounters::customersServed;
  int staff = 0, working = 0;
  if (NPCManager* npcs = NPCManager::I()) {
    for (const engine::Ref<WaiterMono>& ref : npcs->receptionMonos) {
      const WaiterMono* w = ref.Get();
      // A member whose object has gone is left out of both counts.
      if (!w) continue;
      ++staff;
      working += w->isOpen ? 1 : 0;
    }
  }
  out["staff"] = staff;
  out["staffWorking"] = working;
  nlohmann::ordered_json stations = nlohmann::ordered_json::array();
  if (BuildManager* manager = BuildManager::I()) {
    for (const engine::Ref<BuildMono>& ref : manager->buildMonos) {
      const BuildMono* b = ref.Get();
      if (!b) continue;
      // Gone stations are skipped, so a station must be told by its index field and not by its
      // place in the array.
      stations.push_back(
          {{"index", b->buildIndex}, {"unlocked", b->IsUnLock()}, {"level", b->lv}, {"stars", b->curStar}});
    }
  }
  out["stations"] = std::move(stations);
  out["restaurants"] = PlayRecorder::Report();
  return out;
}
