/*
 * Resolves a level row's star ids to row pointers at load, then answers which star comes next by a
 * linear walk over that list.
 */
#include "game/config/LevelConfig.h"

#include "game/config/ConfigManager.h"
#include "game/config/StarConfig.h"
#include "game/config/StringExtend.h"

void LevelConfig::OnLoad() {
  starConfigs.clear();
  for (int id : StringExtend::GetIntArray(StarReward, ",")) {
    // A missing row is logged by the lookup; leaving it out keeps the list usable.
    if (const StarConfig* star = ConfigManager::GetConfig<StarConfig>(id)) starConfigs.push_back(star);
  }
}

const StarConfig* LevelConfig::GetNextStarConfig(int level, const StarConfig*& curStarConfig,
                                                 int& index) const {
  curStarConfig = nullptr;
  for (size_t i = 0; i < starConfigs.size(); ++i) {
    // The walk stops at the first higher star, so the rows must come in ascending `Level`: with
    // 10, 25, 50 and level 25 it returns 50 and index 2.
    if (starConfigs[i]->Level > level) {
      index = static_cast<int>(i);
      return starConfigs[i];
    }
    curStarConfig = starConfigs[i];
  }
  index = static_cast<int>(starConfigs.size());
  return nullptr;
}
