#pragma once
// One owned item: its frame and name in its quality's look, its level, its main bonus and
// the text of all its effects; wear it (replacing what the slot held) or take it off.
// TotalBoostsPage sums up what the worn items give.
#include <string>

#include "game/data/PlayerData.h"
#include "game/ui/BasePage.h"

class EquipInfoPage : public OpenArgPage<EquipmentData> {
 public:
  static constexpr const char* PageName = "EquipInfoPage";
  void OnOpen(EquipmentData data) override;
  void OnClose() override;

  // The frame sprites by quality: the info page's, the list row's, the slot's ("" outside
  // 1 to 5).
  static std::string InfoFrame(int quality);
  static std::string RowFrame(int quality);
  static std::string SlotFrame(int quality);
  // A fraction in the standard percent form: 0.05 gives "5.00%".
  static std::string Percent(float value);
};

class TotalBoostsPage : public NormalPage {
 public:
  static constexpr const char* PageName = "TotalBoostsPage";
  void OnOpen() override;
  void OnClose() override;
};
