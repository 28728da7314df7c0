#include "game/screens/UpgradeShelf.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/RunState.h"
#include "game/config/ConfigManager.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/sim/PlayerActions.h"

namespace {

// The list and what it was worked out from; the tables' rows stay as loaded until
// ConfigManager::Generation changes.
struct Shelf {
  bool valid = false;
  uint64_t tables = 0;
  int32_t level = 0;
  std::vector<int32_t> bought;
  std::vector<const UpgradeConfig*> rows;  // in table order
  // Every cost a number, so costs are fully ordered: the first of the lowest cost is the
  // pick whenever the gold affords it, and nothing is affordable otherwise.
  bool ordered = false;
  const UpgradeConfig* cheapest = nullptr;
};

Shelf& Kept() {
  static Shelf s;
  return s;
}
void Forget() { Kept() = Shelf{}; }
const engine::RunStateReset kForget{"UpgradeShelf", &Forget};

const Shelf& Current() {
  Shelf& s = Kept();
  const std::vector<int32_t>& bought = GameData::upGradeDatas();
  const int32_t level = GameData::level();
  if (s.valid && s.tables == ConfigManager::Generation() && s.level == level && s.bought == bought) return s;
  s.valid = false;
  s.rows = PlayerActions::UnboughtUpgrades();
  s.ordered =
      std::all_of(s.rows.begin(), s.rows.end(), [](const UpgradeConfig* r) { return r->Cost.IsValid(); });
  s.cheapest = nullptr;
  for (const UpgradeConfig* row : s.rows)
    if (!s.cheapest || row->Cost < s.cheapest->Cost) s.cheapest = row;
  s.tables = ConfigManager::Generation();
  s.level = level;
  s.bought = bought;
  s.valid = true;
  return s;
}

}  // namespace

const UpgradeConfig* UpgradeShelf::CheapestAffordable() {
  const Shelf& s = Current();
  const BigDecimal gold = GameData::gold();
  if (s.ordered) return s.cheapest && s.cheapest->Cost <= gold ? s.cheapest : nullptr;
  // A cost that is not a number compares equal to everything: the full scan decides.
  const UpgradeConfig* best = nullptr;
  for (const UpgradeConfig* row : s.rows)
    if (row->Cost <= gold && (!best || row->Cost < best->Cost)) best = row;
  return best;
}

bool UpgradeShelf::AllBought() { return Current().rows.empty(); }
