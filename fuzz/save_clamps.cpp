// A save read and clamped against the shipped tables, as start-up does: whatever the
// file holds, what comes out is within the tables (a second pass moves nothing), its
// prices are bounded computations and its moments can be reckoned as dates.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/PlayerData.h"
#include "game/data/SaveClamps.h"
#include "game/util/TimeTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool loaded = [] {
    engine::Log::SetStderr(false);
    ConfigManager::Init();
    return true;
  }();
  (void)loaded;
  auto record = PlayerDataFromJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!record) return 0;
  PlayerData& d = *record;
  SaveClamps::ToTables(d);
  if (SaveClamps::ToTables(d) != 0) std::abort();
  if (d.gold() < BigDecimal::ZERO || d.diamond < 0) std::abort();
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(d.level);
  if (!level || level->Id != d.level) std::abort();
  for (const BuildData& b : d.buildDatas) {
    if (b.lv < 1 || b.lv > level->MaxCommodityLevel) std::abort();
    for (const auto& c : ConfigManager::commodityConfigs)
      if (c->Level == d.level) (void)c->GetSellPrice(b.lv);
  }
  for (int64_t t :
       {d.lastOfflineTime, d.levelStartTime, d.activeSkillData.OpenTime, d.activeSkillData.CdTime}) {
    if (t < 0 || t > SaveClamps::kLatestMoment) std::abort();
    (void)TimeTool::IsToday(t);
  }
  return 0;
}
