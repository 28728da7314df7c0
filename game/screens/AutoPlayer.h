#pragma once
// A player for headless runs. About twice a second it plays a round through the shared
// player operations (PlayerActions), the same calls the main screen's buttons make:
//   1. open every card box there is (production slots, then locked staff);
//   2. unlock the cheapest station it can afford;
//   3. buy the cheapest affordable upgrade of the restaurant;
//   4. level up the station whose unit-price gain per gold spent is best (a star the level
//      reaches counts with its income factor);
// and again from 1 while anything was done and the gold lasts. Then, once every station is
// at its top level and the gold reaches the restaurant's Cost, it moves on through the
// renovation page's operation, and opens the new restaurant on its page when the level
// change asks; an offline reward waiting on its page is claimed.
#include "engine/scene/Object.h"

class AutoPlayer : public engine::Component {
 public:
  void Update() override;
  // One round of decisions, whatever the clock; the number of actions taken.
  int Act();

  static constexpr float kInterval = 0.5f;  // seconds of game time between rounds

  // The single steps of a round; each answers whether it did something.
  static bool OpenCardBoxes();
  static bool UnlockCheapest();
  static bool BuyCheapestUpgrade();
  static bool LevelUpBest();
  // The renovation page's move to the next restaurant, when its conditions hold.
  static bool MoveOn();
  // The pages that wait for the player: the new restaurant's start button, the offline
  // reward's claim. True when one was pressed.
  static bool AnswerPages();

 private:
  float sinceAct_ = 0.0f;
};
