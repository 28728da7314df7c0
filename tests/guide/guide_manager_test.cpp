// The guide manager in the real game: which guide may open when, one at a time, the mask
// that lets one button through, and a restart that brings back the guide of the step the
// player is at.
#include <any>
#include <initializer_list>
#include <vector>

#include "GuideGame.h"
#include "engine/physics/BoxCollider.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/screens/TipManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/staff/WaiterMono.h"
#include "game/ui/ItemList.h"

namespace {

using CodeList = std::initializer_list<int32_t>;

// Adds ways to put the real game into a known guide state, so that a guide's opening depends on
// the completed codes and the game state a test sets up.
class GuideManagerTest : public GuideGame {
 protected:
  // No hint and no mask showing, and the save's completed guides exactly `codes`.
  void Quiet(CodeList codes) {
    GuideManager::CloseCurGuide();
    if (GuideManagerMono* g = Guides()) {
      g->CloseMask();
      // MaskShowing also looks at this mask, so it is switched off here by hand.
      g->equip_mask->SetActive(false);
    }
    // Replaced last, so the list ends as exactly `codes` whatever closing the hint did to it.
    GameData::playerData->guides.assign(codes.begin(), codes.end());
  }
  static bool AnUpgradeIsAffordable() {
    for (const UpgradeConfig* up : PlayerActions::UnboughtUpgrades())
      if (up->Cost <= GameData::gold()) return true;
    return false;
  }
  // The first station's unlock marker in the world.
  static engine::GameObject* UnlockMarker() {
    // Null when the manager, its list object or the ItemList component is absent; callers then get
    // no marker.
    auto* list = TipManager::I() && TipManager::I()->unlockList
                     ? TipManager::I()->unlockList->GetComponent<ItemList>()
                     : nullptr;
    if (!list) return nullptr;
    for (const auto& row : list->itemList)
      if (engine::GameObject* go = row.Get(); go && go->activeInHierarchy()) return go;
    return nullptr;
  }
};

TEST_F(GuideManagerTest, ANewPlayerWhoCanBuyAnUpgradeSeesOnlyTheLevelUpButtonAndOnlyItLeadsOn) {
  ASSERT_TRUE(AnUpgradeIsAffordable()) << "a new player's opening gold buys the first upgrade";
  ASSERT_EQ(Showing(), "Guide1");
  const ShownMask shown = MaskShowing();
  ASSERT_TRUE(shown.mask && shown.button) << "Guide1 masks the screen";
  engine::GameObject* levelUp = MainNode("down/btnLevelUp");
  ASSERT_TRUE(Shown(levelUp)) << "the guide shows the level-up button";
  const engine::Rect button = RectOf(*levelUp);
  const engine::Rect hole = HoleOnScreen(*shown.mask);
  EXPECT_TRUE(hole.Contains(button.center()));
  // For a button 100 pixels wide, the hole must be 100 to 150 wide.
  EXPECT_GE(hole.width, button.width);
  EXPECT_LE(hole.width, button.width * 1.5f) << "the hole is about the button, not the screen";
  const std::optional<engine::Vec2> tip = Guides()->curGuide->ArrowTip();
  ASSERT_TRUE(tip);
  EXPECT_TRUE(hole.Contains(*tip)) << "the arrow points into the hole";

  int upgradePages = 0;
  // Counts openings in place of showing the real upgrade screen. The lambda holds the local
  // counter by reference, so the page must not be opened after this test returns.
  UIManager::RegisterPage("UpgradePage", [&](const std::any&) {
    ++upgradePages;
    return true;
  });
  // Everything else on the screen and in the restaurant is under the mask.
  const BigDecimal gold = GameData::gold();
  TapNode(MainNode("top/btnActiveSkill"));
  engine::GameObject* marker = UnlockMarker();
  ASSERT_NE(marker, nullptr);
  TapWorld(marker->GetComponent<engine::BoxCollider>()->bounds().center);
  // Window y grows downwards, so this point lies 60 pixels above the button's top edge.
  TapAt({button.center().x, button.y - 60.0f});
  EXPECT_TRUE(UIManager::activePages.empty() && UIManager::tipPages.empty()) << "no page opened";
  EXPECT_FALSE(Shown(MainNode("unlockInfo"))) << "the unlock marker under the mask took no tap";
  EXPECT_EQ(GameData::gold(), gold);
  EXPECT_EQ(Showing(), "Guide1");
  EXPECT_EQ(upgradePages, 0);

  // Taps the mask's own button, not the level-up button beneath it, which is covered like the rest
  // of the screen.
  TapAt(RectOf(*shown.button).center());
  EXPECT_EQ(upgradePages, 1) << "the masked button opens the upgrade screen";
  EXPECT_EQ(Showing(), "");
  EXPECT_FALSE(MaskShowing().mask);
  EXPECT_FALSE(Shown(Guides()->GetArrow()));
}

TEST_F(GuideManagerTest, AGuideAskedForWhileAnotherShowsIsDroppedNotQueued) {
  Quiet({2});
  // Guide3 opens only while a staff member waits to be opened, so the limit is raised and the game
  // stepped until one does.
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  ASSERT_TRUE(app->StepUntil([] { return NPCManager::I()->GetWaitOpenReceptionMono() != nullptr; }, 600));
  GuideManager::OpenGuide<Guide3>();
  ASSERT_EQ(Showing(), "Guide3");
  // Neither code 7 nor code 1 is completed, so both guides could open by themselves; only the
  // showing Guide3 keeps them out.
  GuideManager::OpenGuide<Guide7>();
  GuideManager::OpenGuide<Guide01>();
  EXPECT_EQ(Showing(), "Guide3");
  GuideManager::CloseCurGuide();
  GuideManager::CloseCurGuide();  // nothing shows: harmless
  EXPECT_EQ(Showing(), "");
  GuideManager::OpenGuide<Guide7>();
  EXPECT_EQ(Showing(), "Guide7") << "the dropped request was not kept; a new one opens";
}

TEST_F(GuideManagerTest, EachGuideOpensOnlyWhileItsConditionHolds) {
  struct Case {
    const char* guide;
    CodeList done;
    bool opens;
  };
  // The codes tested are not simply the guide's own number. Guide6 needs 3 done and 5 not done: {}
  // refuses, {3} opens, {3, 5} refuses. Guide03 is stopped by 6, and Guide81, Guide82 and Guide83
  // are all stopped by 8. The last three rows fail on the state of the game, which the steps after
  // the loop then supply.
  const Case cases[] = {
      {"Guide01", {}, true},     {"Guide01", {1}, false}, {"Guide02", {2}, true},  {"Guide02", {1}, false},
      {"Guide03", {1}, true},    {"Guide03", {6}, false}, {"Guide1", {1}, true},   {"Guide1", {2}, false},
      {"Guide2", {}, true},      {"Guide2", {2}, false},  {"Guide6", {}, false},   {"Guide6", {3}, true},
      {"Guide6", {3, 5}, false}, {"Guide7", {}, true},    {"Guide7", {7}, false},  {"Guide81", {7}, true},
      {"Guide81", {8}, false},   {"Guide82", {}, true},   {"Guide82", {8}, false}, {"Guide83", {}, true},
      {"Guide83", {8}, false},   {"Guide4", {3}, false},  {"Guide5", {3}, false},  {"Guide3", {}, false},
  };
  for (const Case& c : cases) {
    // Also closes the guide the previous case opened, which would otherwise make the manager drop
    // this request.
    Quiet(c.done);
    GuideManager::OpenGuide(c.guide);
    EXPECT_EQ(Showing(), c.opens ? c.guide : "") << c.guide;
  }

  // Guide3 needs a staff member still closed, and points at that one.
  Quiet({2});
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  ASSERT_TRUE(app->StepUntil([] { return NPCManager::I()->GetWaitOpenReceptionMono() != nullptr; }, 600));
  GuideManager::OpenGuide<Guide3>();
  EXPECT_EQ(Showing(), "Guide3");
  EXPECT_EQ(Guides()->receptionMono.Get(), NPCManager::I()->GetWaitOpenReceptionMono());
  // The same staff member may still be waiting; adding code 3 alone must be enough to refuse.
  Quiet({2, 3});
  GuideManager::OpenGuide<Guide3>();
  EXPECT_EQ(Showing(), "");

  // Guide5: every station at its top level and the level's cost in hand.
  BuildManager* bm = BuildManager::I();
  // Levels are written directly, without paying for them or passing through the level-up action.
  for (const auto& s : bm->buildMonos) s->lv = s->maxLv;
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
  GameData::SetCurGold(level->Cost - BigDecimal(1));
  Quiet({2, 3});
  GuideManager::OpenGuide<Guide5>();
  EXPECT_EQ(Showing(), "") << "one gold short of the cost";
  // Exactly the cost is enough: the comparison includes equality.
  GameData::SetCurGold(level->Cost);
  Quiet({2, 3});
  GuideManager::OpenGuide<Guide5>();
  EXPECT_EQ(Showing(), "Guide5");
  EXPECT_TRUE(Shown(MainNode("down/btnBuild"))) << "the guide shows the renovation button";
}

TEST_F(GuideManagerTest, AFirstStationAboveLevelFourteenOpensGuide4OnTheNextLevelUp) {
  Quiet({1, 2, 3, 6});
  BuildMono* first = BuildManager::I()->GetFirstBuild();
  ASSERT_TRUE(PlayerActions::UnlockStation(*first));
  // The lowest level above fourteen. It is set before the price is read below, so the gold covers
  // a level-up from 15.
  first->lv = 15;
  GameData::SetCurGold(first->GetCurUpPrice() * BigDecimal(3));
  // Cleared again after the unlock, since a guide already showing would make the manager drop
  // Guide4.
  Quiet({1, 2, 3, 6});
  ASSERT_TRUE(PlayerActions::LevelUpStation(*first).done);
  EXPECT_EQ(Showing(), "Guide4");
  const std::optional<engine::Vec2> tip = Guides()->curGuide->ArrowTip();
  ASSERT_TRUE(tip);
  EXPECT_TRUE(RectOf(*MainNode("down/btnBuild")).Contains(*tip))
      << "the arrow points at the renovation button";
  // Tapping it completes guide 4 and closes the hint.
  UIManager::RegisterPage("RenovatePage", [](const std::any&) { return true; });
  // ArrowTip is in window pixels with y down, the same as TapAt expects, so it needs no
  // conversion.
  TapAt(*tip);
  EXPECT_TRUE(GameData::IsCompleteGuide(4));
  EXPECT_EQ(Showing(), "");
}

TEST_F(GuideManagerTest, ARestartBringsBackTheGuideOfThePendingStep) {
  // Masked at the level-up button: the same mask after a restart.
  ASSERT_EQ(Showing(), "Guide1");
  // Builds a new game on the same data folder, so the guide can only come back from what was
  // saved. Pointers into the old game are dead from here on.
  Restart();
  EXPECT_EQ(Showing(), "Guide1");
  EXPECT_TRUE(MaskShowing().mask);

  // Unlocked, the slot's card box not yet opened: its hint again after a restart.
  Quiet({2});
  // Code 6, which stops Guide03, is not in the list, so unlocking the station leads to that guide.
  ASSERT_TRUE(PlayerActions::UnlockStation(*BuildManager::I()->GetFirstBuild()));
  ASSERT_TRUE(app->StepUntil([] { return Showing() == "Guide03"; }, 120));
  Restart();
  ASSERT_TRUE(app->StepUntil([] { return Showing() == "Guide03"; }, 120)) << "showing: " << Showing();
  // Looked up only after the restart, because the stations of the earlier run are gone.
  ProductionMono* slot = BuildManager::I()->GetFirstBuild()->productionMonos[0].Get();
  ASSERT_NE(slot->PreOpenObject(), nullptr);
  const std::optional<engine::Vec2> tip = Guides()->curGuide->ArrowTip();
  ASSERT_TRUE(tip);
  // Where the arrow points, the card box is hit.
  TapAt(*tip);
  EXPECT_TRUE(slot->IsOpen());
  // Opening the card box completes code 6, the one that refuses Guide03, so the hint does not
  // return.
  EXPECT_TRUE(GameData::IsCompleteGuide(6));
  EXPECT_EQ(Showing(), "");
}

}  // namespace
