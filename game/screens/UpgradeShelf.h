#pragma once
// The restaurant's unbought upgrades (PlayerActions::UnboughtUpgrades) as the screens and
// the autoplayer ask for them several times a frame: the list is worked out again only
// when the tables, the restaurant or the bought list change.
class UpgradeConfig;

class UpgradeShelf {
 public:
  UpgradeShelf() = delete;

  // The cheapest unbought upgrade the gold affords, the first in table order of equal
  // ones; null when none is affordable.
  static const UpgradeConfig* CheapestAffordable();
  // True when every upgrade of the restaurant is bought.
  static bool AllBought();
};
