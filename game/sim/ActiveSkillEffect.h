#pragma once
// What the active skill does to the restaurant: while it is open, every walking customer
// who orders asks for the promoted commodity, as long as a station of it is unlocked. The
// menu's usual draw (and its weights) is left alone meanwhile, so the mix returns as it
// was once the promotion ends.
#include <cstdint>
#include <vector>

class CommodityConfig;

class ActiveSkillEffect {
 public:
  ActiveSkillEffect() = delete;
  // The promoted commodity's id while the skill is open; 0 otherwise.
  static int32_t PromotedId();
  // The promoted commodity among `orderable` (the commodities of unlocked stations); null
  // when the skill is not open or its commodity cannot be ordered now.
  static const CommodityConfig* Promoted(const std::vector<const CommodityConfig*>& orderable);
};
