// Drawn frames of the pages of the things to collect, brought up by the real start-up on
// the offscreen backend: every text that shows lies inside its own rectangle with its ink
// drawn there, and the equipment page draws the protagonist inside its model view, turned
// by a drag, and nowhere else.
#include "game/config/BoxConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/config/TreasureConfig.h"
#include "game/data/GameData.h"
#include "game/screens/BoxPage.h"
#include "game/screens/EquipInfoPage.h"
#include "game/screens/EquipPage.h"
#include "game/screens/SevenDayPage.h"
#include "game/screens/ShopPage.h"
#include "game/screens/TreasurePage.h"
#include "game/sim/GameCommon.h"
#include "screens/CollectGame.h"

namespace {

using engine::Rect;
using engine::ui::UISystem;

// Each test opens a page, steps the app so the page can settle, grabs a named frame and checks the
// page's texts against that same frame. The order matters: a grab taken before the steps could
// catch a page still coming in.
class CollectShotTest : public CollectShots {
 protected:
  void SetUp() override {
    CollectShots::SetUp();
    // A fatal assertion in the base set-up only returns from that function, so without this check
    // the lines below would run on an app that may not have started.
    if (HasFatalFailure()) return;
    GameData::CompleteGuide(8);
    GameData::SetDiamond(500);
    GameData::SetCurGold(BigDecimal(123456));
    app->StepSeconds(0.6);
  }
  // One item of each of the first rows of a slot, the first of them worn.
  void OwnSome() {
    // Items given so far per slot, indexed by the row's Type less one, so Types 1 to 3 use entries
    // 0 to 2 and other rows are skipped.
    int perType[3] = {0, 0, 0};
    for (const auto& row : ConfigManager::allEquipmentConfig()) {
      const int t = row->Type - 1;
      if (t < 0 || t > 2 || perType[t] >= 3) continue;
      const EquipmentData item = GameData::AddEquipment(row->Id);
      // The count is compared before it goes up: a slot's first item sees 0 and is worn, the next
      // two see 1 and 2 and are only owned, and a fourth row is skipped above at 3.
      if (perType[t]++ == 0) GameData::WearEquipment(row->GetEquipType(), item);
    }
  }
  Rect ScreenOf(engine::Component& page, const std::string& p) {
    // Layout runs first so that the rectangle matches where the nodes stand now.
    UISystem::Layout();
    return UISystem::ScreenRect(*Need(page, p));
  }
};

TEST_F(CollectShotTest, TheShopAndItsOddsShowEveryTextInsideItsRectangle) {
  ShopPage* shop = Open<ShopPage>();
  app->StepSeconds(0.3);
  const Shot shot = Grab("shop");
  ExpectTextsInside(*shop, shot);
  TopPage* top = Top();
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(On(*top, "top/btnSet"));
  EXPECT_FALSE(On(*top, "top/btnShop"));

  const BoxConfig* box = ConfigManager::GetConfig<BoxConfig>(3);
  ASSERT_NE(box, nullptr);
  ShopProbabilityPage* odds = OpenWith<ShopProbabilityPage>(box, true);
  app->StepSeconds(0.2);
  const Shot oddsShot = Grab("shop_odds");
  ExpectTextsInside(*odds, oddsShot);
}

TEST_F(CollectShotTest, TheBoxRevealsItsItemsAndListsThem) {
  const BoxConfig* box = ConfigManager::GetConfig<BoxConfig>(3);
  ASSERT_NE(box, nullptr);
  const std::vector<int> ids = GameCommon::OpenBox(*box);
  BoxPage* page = OpenWith<BoxPage>(BoxPageArg{.spineName = box->Spine, .equips = ids}, false);
  app->StepSeconds(0.3);
  const Shot idle = Grab("box_idle");
  ExpectTextsInside(*page, idle);
  ASSERT_TRUE(Tap(*page, "box/btnBox"));
  app->StepSeconds(0.25);
  const Shot firing = Grab("box_fire");
  // The burst changes the box's picture.
  EXPECT_GT(firing.Differ(idle, ScreenOf(*page, "box/spine")), 500);
  app->StepSeconds(0.8);
  const Shot card = Grab("box_card");
  ExpectTextsInside(*page, card);
  // Starts at 1 because the tap above already revealed one item; three ids need two more taps. The
  // one-second step lets each reveal end, since the page ignores taps during one.
  for (size_t i = 1; i < ids.size(); ++i) {
    ASSERT_TRUE(Tap(*page, "box/btnBox"));
    app->StepSeconds(1.0);
  }
  const Shot list = Grab("box_list");
  ExpectTextsInside(*page, list);
}

TEST_F(CollectShotTest, TheEquipmentPageDrawsTheProtagonistInItsViewTurnedByADrag) {
  OwnSome();
  EquipPage* page = Open<EquipPage>();
  app->StepSeconds(0.5);
  const Shot first = Grab("equip");
  ExpectTextsInside(*page, first);
  const Rect view = ScreenOf(*page, "AvatarRender");
  ASSERT_GT(view.width, 100.0f);
  UISystem::DragPath(PathOf(*Need(*page, "AvatarRender")), {120.0f, 0.0f});
  // A single frame, because a released model turns back after two seconds.
  app->StepFrame();
  const Shot turned = Grab("equip_turned");
  EXPECT_GT(turned.Differ(first, view), 300);
  // The full-width strip from 30 past the view's yMax to the frame's end: with yMax 600 in a frame
  // 1000 high, it starts at 630 and is 370 high. Anything animated there would break the exact
  // zero.
  EXPECT_EQ(
      turned.Differ(first, Rect{0, view.yMax() + 30, float(turned.w), float(turned.h) - view.yMax() - 30}),
      0);

  ASSERT_TRUE(Tap(*page, "Boosts"));
  auto* boosts = WaitFor<TotalBoostsPage>();
  app->StepSeconds(0.2);
  ExpectTextsInside(*boosts, Grab("equip_boosts"));
  UIManager::CloseCurPage();
  app->StepSeconds(0.2);
  // OwnSome put on a head item, so this tap opens its info page; an empty slot would only switch
  // tabs.
  ASSERT_TRUE(Tap(*page, "Head"));
  auto* info = WaitFor<EquipInfoPage>();
  app->StepSeconds(0.2);
  ExpectTextsInside(*info, Grab("equip_info"));
}

TEST_F(CollectShotTest, TheSignInCalendarAndTheTreasuresShowEveryTextInsideItsRectangle) {
  // With index 3, days 0 to 2 can be claimed; claiming day 0 first puts claimed, claimable and
  // locked days in one frame.
  GameData::playerData->sevenDayIndex = 3;
  GameData::ReceiveSevenDay(0);
  SevenDayPage* days = Open<SevenDayPage>();
  app->StepSeconds(0.3);
  ExpectTextsInside(*days, Grab("sevenday"));
  UIManager::CloseCurPage();
  app->StepSeconds(0.2);

  // Unlocked rows show their level text, which locked rows hide, so these two bring it into the
  // check.
  GameData::UnlockTreasure(*ConfigManager::treasureConfigs[0]);
  GameData::UnlockTreasure(*ConfigManager::treasureConfigs[1]);
  TreasurePage* list = Open<TreasurePage>();
  app->StepSeconds(0.3);
  ExpectTextsInside(*list, Grab("treasure"));
  TreasureInfoPage* info = OpenWith<TreasureInfoPage>(ConfigManager::treasureConfigs[0].get(), true);
  app->StepSeconds(0.3);
  ExpectTextsInside(*info, Grab("treasure_info"));
}

}  // namespace
