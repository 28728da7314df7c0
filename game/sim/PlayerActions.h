#pragma once
// What a player does with the restaurant, in one place for every caller (the screens'
// buttons and the autoplayer): each operation takes the gold, writes the save record and
// raises the same events as a tap would. Main thread only.
#include <cstdint>

class PlayerActions {
 public:
  PlayerActions() = delete;

  // Moves the save record to restaurant `level` through the game's own level calls
  // (AddLevel upwards, with each passed level's box reward; DelLevel downwards). Call it
  // before the level is built. A level the table lacks is logged and nothing changes.
  static void MoveToLevel(int32_t level);
};
