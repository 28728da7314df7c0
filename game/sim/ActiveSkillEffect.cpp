/*
 * Promoted takes the id from PromotedId and searches the caller's list for it, skipping null
 * entries; id 0 means no promotion and ends the search early.
 */
#include "game/sim/ActiveSkillEffect.h"

#include "game/config/CommodityConfig.h"
#include "game/data/GameData.h"

int32_t ActiveSkillEffect::PromotedId() {
  if (!GameData::IsMainProcess() || GameData::GetCurPopularState() != PopularState::Open) return 0;
  return GameData::activeSkillData().ConfigId;
}

const CommodityConfig* ActiveSkillEffect::Promoted(const std::vector<const CommodityConfig*>& orderable) {
  const int32_t id = PromotedId();
  if (id == 0) return nullptr;
  for (const CommodityConfig* c : orderable)
    if (c && c->Id == id) return c;
  return nullptr;
}
