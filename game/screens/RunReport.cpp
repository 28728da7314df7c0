#include "game/screens/RunReport.h"

#include "engine/loop/Time.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"

nlohmann::ordered_json RunReport::Build() {
  nlohmann::ordered_json out;
  out["seconds"] = engine::Time::timeAsDouble();
  out["frames"] = engine::Time::frameCount();
  out["level"] = GameData::level();
  // Gold can outgrow a double: kept as the exact decimal text.
  out["gold"] = GameData::gold().ToString();
  out["diamonds"] = GameData::diamond();
  nlohmann::ordered_json stations = nlohmann::ordered_json::array();
  if (BuildManager* manager = BuildManager::I()) {
    for (const engine::Ref<BuildMono>& ref : manager->buildMonos) {
      const BuildMono* b = ref.Get();
      if (!b) continue;
      stations.push_back({{"index", b->buildIndex}, {"unlocked", b->IsUnLock()}, {"level", b->lv}, {"stars", b->curStar}});
    }
  }
  out["stations"] = std::move(stations);
  return out;
}
