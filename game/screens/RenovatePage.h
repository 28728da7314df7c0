#pragma once
// The way to the next restaurant: this one and the next side by side, the level every
// station must reach, the box the level gives, and the move button, which shows once every
// station is at its top level and is usable while the gold reaches the level's Cost (the
// gold is a threshold, not a price: the new restaurant starts with its own opening gold).
// Readiness and affordability are decided when the page opens. Opened from the main
// screen's renovation button; its map button opens MapPage.
#include "game/ui/BasePage.h"

class RenovatePage : public NormalPage {
 public:
  static constexpr const char* PageName = "RenovatePage";
  static void Register();

  void OnOpen() override;
  void OnClose() override;
  // The move button: moves on when the page opened ready and affordable.
  void OnClickUpgrade();

  bool ready = false;       // every station at its top level, at opening
  bool affordable = false;  // gold >= the level's Cost, at opening

  // The operations behind the move button, shared with the autoplayer.
  // Every station of the restaurant at its top level.
  static bool IsReady();
  // The gold reaches the restaurant's Cost.
  static bool IsAffordable();
  // When ready, affordable and no level change is running: the level-time analytics, the
  // move-on guide done, the level completed (its box reward given, the next level's gold
  // and stations set) and the transition to it started. False, and nothing changes,
  // otherwise.
  static bool MoveToNextLevel();
};
