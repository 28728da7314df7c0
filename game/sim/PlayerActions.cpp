#include "game/sim/PlayerActions.h"

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"

void PlayerActions::MoveToLevel(int32_t level) {
  if (!GameData::playerData) return;
  // The lookup answers the last level for a number past the end.
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(level);
  if (!row || row->Id != level) {
    engine::Log::Error("关卡{0}没有配置", level);
    return;
  }
  // AddLevel wraps after the last level and DelLevel stops at 1, so each direction ends.
  while (GameData::level() < level) GameData::AddLevel();
  while (GameData::level() > level) GameData::DelLevel();
}
