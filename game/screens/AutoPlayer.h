#pragma once
// A player for headless runs. About twice a second it does what a player would do on the
// main page: unlock the cheapest station it can afford, then level up the station whose
// price gain per gold spent is best, while the gold lasts. It goes through the stations'
// own unlock and level-up calls with the same gold and guide bookkeeping as the buttons.
#include "engine/scene/Object.h"

class BuildMono;

class AutoPlayer : public engine::Component {
 public:
  void Update() override;
  // One round of decisions, whatever the clock; the number of purchases made.
  int Act();

  static constexpr float kInterval = 0.5f;  // seconds of game time between rounds

 private:
  static bool UnlockCheapest();
  static bool LevelUpBest();
  float sinceAct_ = 0.0f;
};
