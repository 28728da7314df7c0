#pragma once
// The settings dialog, opened from the top bar: the vibration, sound-effect, music and
// battery-saver switches, each applied and saved at once. While it is open the debug panel (GM) is
// drawn over the game.
#include "game/ui/BasePage.h"

class SetPage : public NormalPage {
 public:
  static constexpr const char* PageName = "SetPage";

  // Registers the page as a dialog ("SetPage").
  static void Register();

  // The battery saver's key in the preferences (1 on, 0 off; none is off).
  static constexpr const char* BatterySaverKey = "BatterySaver";
  // Start-up: the saver as the preferences keep it, or on for the run when `forced`
  // (--battery-saver), which leaves the preferences as they are.
  static void ApplyBatterySaver(bool forced);

  void OnOpen() override;
  void OnClose() override;
  void OnDestroy() override;

 private:
  static void OnVibration(bool on);
  static void OnSound(bool on);
  static void OnMusic(bool on);
  static void OnBatterySaver(bool on);
};
