#pragma once
// A player for headless runs, and the player the balance figures (scripts/balance) are
// measured with: an attentive player who looks at the restaurant twice a second and spends
// whatever the gold allows at once. It never saves up for something dearer and never waits
// on purpose: a wait in its timeline is gold the restaurant has not earned yet.
//
// About twice a second (kInterval of game time) it plays a round through the shared player
// operations (PlayerActions), the same calls the main screen's buttons make:
//   1. open every card box there is (production slots, then locked staff; free);
//   2. unlock the cheapest station it can afford;
//   3. buy the cheapest affordable upgrade of the restaurant;
//   4. level up, among the stations it can afford, the one whose unit-price gain per gold
//      spent is best (a star the level reaches counts with its income factor);
// and again from 1 while anything was done and the gold lasts. Then, once every station is
// at its top level and the gold reaches the restaurant's Cost, it moves on through the
// renovation page's operation at once, and opens the new restaurant on its page when the
// level change asks; an offline reward waiting on its page is claimed (single, no advert).
// It leaves alone what costs diamonds or adverts or is a choice of taste: skills, boosts,
// investors, equipment, the shop, treasures, sign-in. Each purchase goes to the run's
// timeline (PlayRecorder::Purchase).
#include <optional>

#include "engine/scene/Object.h"

class BuildMono;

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

  // What step 4 would pick now, without buying: the station whose level-up gains most per
  // gold (the first of equal ones); null when there is none. Step 3 picks
  // UpgradeShelf::CheapestAffordable.
  static BuildMono* BestLevelUp();
  // The gain per gold step 4 ranks a station of the restaurant by; none while it cannot
  // level up.
  static std::optional<double> LevelUpWorth(const BuildMono& station);
  // The pages that wait for the player: the new restaurant's start button, the offline
  // reward's claim. True when one was pressed.
  static bool AnswerPages();

 private:
  float sinceAct_ = 0.0f;
};
