#pragma once
// The one JSON object --report prints when a run ends: game time, frames, level, gold,
// diamonds and each station of the loaded level.
#include <nlohmann/json.hpp>

class RunReport {
 public:
  // Reads the clock, the save record and the level's stations as they stand now.
  static nlohmann::ordered_json Build();
};
