#pragma once
// What a run played, restaurant by restaurant, for --report: when each restaurant was
// entered and the minutes it took from there to have every station unlocked, every upgrade
// bought, every station at its top level, the gold first at the restaurant's Cost and to
// move on. With a timeline file (--timeline) it also writes one JSON line per simulated
// minute, so that balance can be plotted:
//   {"minute":12,"level":1,"gold":"5321","goldCredited":"20480","incomePerMinute":"2100"}
// gold and credited gold as exact decimal texts, income the gold credited in that minute;
// and one line per event as it happens, with the run's seconds:
//   {"event":"levelUp","seconds":75.5,"level":1,"gold":"120","goldCredited":"900",
//    "station":0,"toLevel":4,"price":"36"}
// events: "entered" (with the level's "defaultCash"), "unlock", "levelUp" and "upgrade" (purchases, through
// Purchase), "stationsUnlocked", "upgradesBought", "stationsTop", "costReached" and "movedOn".
//
// Lives on the persistent object "PlayRecorder" (Create); its state outlives the object
// until the run ends.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "game/numbers/BigDecimal.h"

class PlayRecorder : public engine::Component {
 public:
  struct Restaurant {
    int level = 0;
    double enteredMinute = 0.0;  // minutes of the run
    // Minutes from entering; none until it happened.
    std::optional<double> stationsUnlocked, upgradesBought, stationsTop, costReached, movedOn;
  };

  static PlayRecorder* Create();
  void Update() override;

  // Starts the timeline in `path` (emptied first); false, with `error` saying why, when the
  // file cannot be written.
  static bool OpenTimeline(const std::string& path, std::string* error);
  static void CloseTimeline();
  // A purchase the player made: `what` is "unlock", "levelUp" or "upgrade"; `fields` adds
  // what was bought (station, level, upgrade id). A timeline line; nothing without one.
  static void Purchase(const char* what, const BigDecimal& price, nlohmann::ordered_json fields);

  // The restaurants played so far, the current one last.
  static const std::vector<Restaurant>& Restaurants() { return restaurants; }
  // The same as the --report entries.
  static nlohmann::ordered_json Report();
  // Forgets everything, timeline included (the run's end).
  static void Reset();

 private:
  void Check(double minute);
  void WriteMinute(int64_t minute);
  static void WriteEvent(const char* event, nlohmann::ordered_json fields = {});

  static std::vector<Restaurant> restaurants;
  double sinceCheck_ = 0.0;
};
