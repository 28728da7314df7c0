#pragma once
// What a run played, restaurant by restaurant, for --report: when each restaurant was
// entered and the minutes it took from there to have every station unlocked, every upgrade
// bought and to move on. With a timeline file (--timeline) it also writes one JSON line per
// simulated minute, so that balance can be plotted:
//   {"minute":12,"level":1,"gold":"5321","goldCredited":"20480","incomePerMinute":"2100"}
// gold and credited gold as exact decimal texts, income the gold credited in that minute.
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
    std::optional<double> stationsUnlocked, upgradesBought, movedOn;
  };

  static PlayRecorder* Create();
  void Update() override;

  // Starts the timeline in `path` (emptied first); false, with `error` saying why, when the
  // file cannot be written.
  static bool OpenTimeline(const std::string& path, std::string* error);
  static void CloseTimeline();

  // The restaurants played so far, the current one last.
  static const std::vector<Restaurant>& Restaurants() { return restaurants; }
  // The same as the --report entries.
  static nlohmann::ordered_json Report();
  // Forgets everything, timeline included (the run's end).
  static void Reset();

 private:
  void Check(double minute);
  void WriteMinute(int64_t minute);

  static std::vector<Restaurant> restaurants;
  double sinceCheck_ = 0.0;
};
