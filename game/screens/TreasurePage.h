#pragma once
// Treasures: unlocked one after the other in table order with diamonds, then levelled up
// with diamonds to their top level. TreasurePage lists them all and sells the next one;
// TreasureInfoPage shows one owned treasure, its values and the price of its next level.
#include "game/ui/BasePage.h"

class TreasureConfig;

class TreasurePage : public NormalPage {
 public:
  static constexpr const char* PageName = "TreasurePage";
  void OnOpen() override;
  void OnFocus() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;
  void RefreshList();
  void RefreshUnlock();
  // The row after the last one owned; null when every treasure is owned.
  static const TreasureConfig* NextTreasure();
  // Unlocks the next treasure when the diamonds suffice; false (nothing changes) otherwise.
  static bool UnlockNext();
};

class TreasureInfoPage : public OpenArgPage<const TreasureConfig*> {
 public:
  static constexpr const char* PageName = "TreasureInfoPage";
  const TreasureConfig* config = nullptr;
  void OnOpen(const TreasureConfig* treasure) override;
  void RefreshDetails();
  // One level more when below the top and the diamonds suffice; false otherwise.
  bool LevelUp();
};
