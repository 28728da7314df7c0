#pragma once
// The settings dialog, opened from the top bar: the vibration, sound-effect and music
// switches, each applied and saved at once. While it is open the debug panel (GM) is
// drawn over the game.
#include "game/ui/BasePage.h"

class SetPage : public NormalPage {
 public:
  static constexpr const char* PageName = "SetPage";

  // Registers the page as a dialog ("SetPage").
  static void Register();

  void OnOpen() override;
  void OnClose() override;
  void OnDestroy() override;

 private:
  static void OnVibration(bool on);
  static void OnSound(bool on);
  static void OnMusic(bool on);
};
