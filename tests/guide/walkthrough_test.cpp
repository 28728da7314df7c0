// A new player who does only what the hints show: at each hint the test finds the target
// from the hint itself (the arrow's tip, inside the mask's hole when a mask shows) and taps
// there, through the same path as a finger. Where the game shows no hint (levelling a
// station up), the player uses the station's level-up button, as the hints expect them to.
// Screens that other work brings in (the upgrade, renovation, box and equipment pages) are
// followed when they are registered; until then the first test does the upgrade page's
// purchase itself, and the second stops, skipped, at the box button.
#include <algorithm>
#include <string>
#include <vector>

#include "GuideGame.h"
#include "game/config/ConfigManager.h"
#include "game/config/UpgradeConfig.h"
#include "game/screens/TopPage.h"
#include "game/sim/PlayerActions.h"

namespace {

class Walkthrough : public GuideGame {
 protected:
  // Plays on until a hint shows with its arrow placed; "" when none shows within `seconds`.
  std::string WaitForHint(double seconds) {
    app->StepUntil([] { return !Showing().empty() && Guides()->curGuide->ArrowTip(); },
                   int64_t(seconds * 60));
    return Showing();
  }
  // A tap where the showing hint points.
  void FollowHint() {
    DINER_REQUIRE(Guides()->curGuide, "no hint to follow");
    followed.push_back(Showing());
    const std::optional<engine::Vec2> tip = Guides()->curGuide->ArrowTip();
    DINER_REQUIRE(tip, "the hint " << Showing() << " points nowhere");
    if (const ShownMask m = MaskShowing(); m.mask)
      DINER_REQUIRE(HoleOnScreen(*m.mask).Contains(*tip),
                    "the arrow of " << Showing() << " is under its mask");
    TapAt(*tip);
    app->StepSeconds(0.5);
  }
  // Waits for `guide` and taps where it points.
  void Follow(const std::string& guide, double seconds = 120.0) {
    const std::string shown = WaitForHint(seconds);
    DINER_REQUIRE(shown == guide, "expected the hint " << guide << ", showing \"" << shown << "\"; followed "
                                                       << ::testing::PrintToString(followed));
    FollowHint();
  }
  static bool Done(int code) { return GameData::IsCompleteGuide(code); }
  // Between hints: the upgrades the gold buys (the player then back on the main screen a
  // moment later, as from the upgrade page), then the stations' unlocks, card boxes and level-ups,
  // each until a hint shows.
  void PlayBetweenHints() {
    bool bought = false;
    for (const UpgradeConfig* row : PlayerActions::UnboughtUpgrades())
      if (row->Cost <= GameData::gold()) bought = PlayerActions::BuyUpgrade(*row) || bought;
    if (bought) {
      app->StepSeconds(1.0);
      Main()->OnFocus();
    }
    for (const auto& station : BuildManager::I()->buildMonos) {
      if (!Showing().empty()) return;
      if (!station->IsUnLock()) PlayerActions::UnlockStation(*station);
      for (const auto& slot : station->productionMonos)
        if (slot && slot->PreOpenObject()) PlayerActions::OpenSlotCardBox(*slot);
      while (station->IsCanUp() && Showing().empty()) PlayerActions::LevelUpStation(*station);
    }
  }

  std::vector<std::string> followed;  // the hints tapped, in order
};

TEST_F(Walkthrough, ANewPlayerFollowingTheHintsUnlocksOpensBuysAndReachesTheRenovationButton) {
  // The opening gold buys an upgrade: the level-up button under the mask comes first.
  Follow("Guide1");
  EXPECT_FALSE(MaskShowing().mask) << "the masked button took the tap";
  if (UIManager::HasPage("UpgradePage")) {
    Follow("Guide2");
    EXPECT_TRUE(Done(2)) << "the first buy button bought";
    UIManager::CloseCurPage();
  } else {
    // The upgrade page is not in this build: its buy button's purchase, of the first row.
    std::vector<const UpgradeConfig*> rows = PlayerActions::UnboughtUpgrades();
    ASSERT_FALSE(rows.empty());
    ASSERT_TRUE(PlayerActions::BuyUpgrade(*rows.front()));
    Main()->OnFocus();
  }
  ASSERT_TRUE(Done(2));

  // The first order taken points at the first station; its panel at the unlock button.
  Follow("Guide01");
  EXPECT_TRUE(Shown(MainNode("unlockInfo"))) << "the station's tap opened its unlock panel";
  Follow("Guide02");
  EXPECT_TRUE(Done(1));
  BuildMono* first = BuildManager::I()->GetFirstBuild();
  EXPECT_TRUE(first->IsUnLock());

  // The new slot's card box.
  Follow("Guide03");
  EXPECT_TRUE(Done(6));
  EXPECT_TRUE(first->productionMonos[0]->IsOpen());

  // No hint teaches the rest of a restaurant's play: between hints the player buys the
  // upgrades, unlocks and levels up the stations as gold allows, opens their new slots' card boxes, and
  // follows what shows meanwhile (a closed staff member's card box). Past level 14 of the first station each
  // level-up points at the renovation button.
  std::string shown;
  for (int tries = 0; tries < 3000 && shown != "Guide4"; ++tries) {
    shown = WaitForHint(1.0);
    if (!shown.empty() && shown != "Guide4") {
      FollowHint();
      continue;
    }
    if (shown.empty()) PlayBetweenHints();
    shown = Showing();
  }
  ASSERT_EQ(shown, "Guide4") << "followed " << ::testing::PrintToString(followed) << ", first station at "
                             << first->lv;
  EXPECT_GT(first->lv, 14);
  EXPECT_TRUE(Done(3)) << "the staff member's card box was shown and opened on the way";
  EXPECT_NE(std::find(followed.begin(), followed.end(), "Guide3"), followed.end());
  EXPECT_TRUE(Shown(MainNode("down/btnBuild")));
  FollowHint();
  EXPECT_TRUE(Done(4));
  EXPECT_EQ(Showing(), "");

  // Every station at its top level and the move's cost in hand: the renovation button
  // again, then the renovation page's move button.
  for (int tries = 0; tries < 3000 && shown != "Guide5"; ++tries) {
    shown = WaitForHint(1.0);
    if (shown.empty()) PlayBetweenHints();
    shown = Showing();
    if (!shown.empty() && shown != "Guide5") FollowHint();
  }
  ASSERT_EQ(shown, "Guide5") << "followed " << ::testing::PrintToString(followed);
  EXPECT_TRUE(BuildManager::I()->IsMeetUpCondition());
  FollowHint();
  if (!UIManager::HasPage("RenovatePage")) return;  // the walk goes on in the next test
  Follow("Guide6");
  ASSERT_TRUE(app->StepUntil([] { return Done(5); }, 60 * 60)) << "the move button moved on";
}

// From where moving on to restaurant 2 leaves a new player: the first restaurant's box in
// hand, the guides up to the move complete.
class WalkthroughAfterTheMove : public Walkthrough {
 protected:
  void Configure() override {
    hooks.onSaveLoaded = [] {
      PlayerActions::MoveToLevel(2);
      GameData::playerData->guides = {1, 2, 3, 4, 5, 6};
    };
  }
};

TEST_F(WalkthroughAfterTheMove, TheBoxButtonThenTheEquipmentLeadToWearingAnItemAndTheShopAndSignInShow) {
  ASSERT_FALSE(GameData::GetBoxDatas().empty()) << "restaurant 1 gives a box";
  EXPECT_FALSE(Shown(MainNode("down/btnEquip")));
  EXPECT_FALSE(Shown(MainNode("sevenDay")));
  ASSERT_EQ(WaitForHint(10.0), "Guide7");
  const std::optional<engine::Vec2> tip = Guides()->curGuide->ArrowTip();
  ASSERT_TRUE(tip);
  EXPECT_TRUE(RectOf(*MainNode("box/btnBox")).Contains(*tip)) << "the arrow points at the box button";
  if (!UIManager::HasPage("BoxPage") || !UIManager::HasPage("EquipPage"))
    GTEST_SKIP() << "the box and equipment pages are not in this build: the walk stops at the box button";

  // The box, the equipment button under its mask, an item of the list, its wear button.
  for (int steps = 0; steps < 20 && !Done(8); ++steps) {
    if (Showing().empty() && UIManager::activePages.empty() && UIManager::tipPages.empty()) {
      if (WaitForHint(30.0).empty()) break;
    } else if (Showing().empty()) {
      // A page with nothing pointed at (the box's reveal): the player closes it.
      UIManager::CloseCurPage();
      app->StepSeconds(0.5);
      continue;
    }
    FollowHint();
    if (!Showing().empty()) continue;
    WaitForHint(5.0);
  }
  ASSERT_TRUE(Done(8)) << "followed " << ::testing::PrintToString(followed);
  EXPECT_TRUE(Done(7));
  for (const char* g : {"Guide7", "Guide81", "Guide82", "Guide83"})
    EXPECT_NE(std::find(followed.begin(), followed.end(), g), followed.end()) << g;
  while (!UIManager::activePages.empty() || !UIManager::tipPages.empty()) {
    UIManager::CloseCurPage();
    app->StepSeconds(0.5);
  }
  Main()->OnFocus();
  EXPECT_TRUE(Shown(MainNode("down/btnEquip")));
  EXPECT_TRUE(Shown(MainNode("sevenDay")));
  auto* top = dynamic_cast<TopPage*>(UIManager::topPage.Get());
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(Shown(top->btnShop.Get())) << "the top bar's shop button";
}

}  // namespace
