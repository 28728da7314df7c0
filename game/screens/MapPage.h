#pragma once
// The chapter map of the player's restaurant: the chapter's picture and name, and one point
// per level of the chapter, drawn unlocked (its picture and name) up to the player's level
// and locked (the name over a lock) after it. Opened from the renovation page; it only
// closes.
#include <vector>

#include "game/ui/BasePage.h"

class MapPage : public NormalPage {
 public:
  static constexpr const char* PageName = "MapPage";
  static void Register();

  void ReadFields(const nlohmann::json& fields) override;
  void OnOpen() override;

  // The chapter map roots, one per chapter in chapter order (set in the layout).
  std::vector<engine::ObjectRef> maps;
};
