#pragma once
// The restaurant's one-time upgrades not bought yet, in table order, each with its price
// drawn affordable (white on "bg1") or not (red on "bg2"); a tap on an affordable row buys it
// through the shared player operations, with its immediate effect on the restaurant. The
// list is drawn again on every change of gold; with nothing left the "UpgradesMax" text
// shows instead. Opened from the main screen's level-up button.
#include <map>
#include <string>
#include <vector>

#include "game/ui/BasePage.h"

class UpgradeConfig;

class UpgradePage : public NormalPage {
 public:
  static constexpr const char* PageName = "UpgradePage";
  static void Register();

  void OnOpen() override;
  void OnClose() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;

  // Builds the list anew from the save record and the gold.
  void RefreshList();
  // A tap on a row's buy button; `affordable` as the row was drawn.
  void OnClickBuy(const UpgradeConfig& row, bool affordable);

  // The upgrades shown, in row order (transient: rebuilt on each refresh).
  std::vector<const UpgradeConfig*> shown;

 private:
  void DrawRow(engine::GameObject* row, const UpgradeConfig& config);
  // The sprites each row's images show, so a redraw of the same upgrade does not hide them
  // while they load again.
  std::map<engine::ObjectRef, std::string> drawnSprites;
};
