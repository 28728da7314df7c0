#pragma once
// The one JSON object --report prints when a run ends:
//   seconds, frames          game time and frames run
//   level, gold, diamonds    from the save record (gold as its exact decimal text)
//   goldText                 the gold as the top bar writes it
//   upgrades                 ids of the restaurant's bought upgrades, in buying order
//   customers                the saved customer capacity
//   unitsDelivered, goldCredited, ordersCompleted, customersServed
//                            totals of this run (SimCounters), gold as decimal text
//   staff                    staff members of the level, locked ones included
//   staffWorking             staff members opened (their card box tapped, or never
//                            locked): the ones who take, make and carry; a snapshot of
//                            who is busy at the last frame would say little
//   stations                 each station: index, unlocked, level, stars
//   restaurants              each restaurant played, in order (PlayRecorder): level,
//                            enteredMinute (of the run), and the minutes from entering to
//                            every station unlocked, every upgrade bought and moving on
//                            (stationsUnlockedMinutes, upgradesBoughtMinutes,
//                            movedOnMinutes; null until it happened)
#include <nlohmann/json.hpp>

class RunReport {
 public:
  // Reads the clock, the save record, the counters and the level as they stand now.
  static nlohmann::ordered_json Build();
};
