#pragma once
// What a shop good or a sign-in gift gives the player: a box, rolled at once (its items
// belong to the player before the reveal shows them) and revealed on the box page; or gold
// or diamonds, with the top bar's fly-in.
#include <string>

#include "game/config/ConfigEnums.h"

class GoodsReward {
 public:
  // Box: `itemId` is a box id; a `count` above 1 is logged ("不处理宝箱数量参数:") and one box
  // is opened. Money: `itemId` 1 gold, 2 diamonds ("未处理的货币类型:" for another id).
  // Another type logs "TODO:" and its name. Nothing is given for what is logged.
  static void Grant(GoodsType type, int itemId, int count);

  // "Money", "Box", or the number of an unnamed value.
  static std::string TypeName(GoodsType type);
};
