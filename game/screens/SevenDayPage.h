#pragma once
// The seven-day sign-in: one gift per row of the sign-in table, claimable once the player
// has started the game on that many different days, each claimed once. Gifts are gold,
// diamonds or a box (rolled at once and revealed over this page). While it shows, the top
// bar hides its shop buttons.
#include <vector>

#include "game/ui/BasePage.h"

class SigninConfig;

class SevenDayPage : public NormalPage {
 public:
  static constexpr const char* PageName = "SevenDayPage";

  // Set when the page opens, for the rest of the run: start-up then does not open it by
  // itself again.
  static bool isOpened;

  std::vector<const SigninConfig*> signinConfigs;

  void OnOpen() override;
  void OnFocus() override;
  void OnClose() override;
  void Refresh();
  // Day `index` (0-based, table order): its gift once, if unlocked and not yet claimed.
  void Receive(int index);

  // Start-up opens the page when the equipment guide is done, a gift waits and the page has
  // not shown yet in this run.
  static bool ShouldOpenAtStart();

 private:
  void DrawDay(int index, engine::GameObject* row);
};
