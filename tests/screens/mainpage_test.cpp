// The main screen on Level1, brought up by the real start-up: the station panels, the
// bottom bar with its red dots, and the box, sign-in and active-skill buttons, clicked by
// path. Pages that are not built yet are stood in for by openers registered by name.
#include <fmt/format.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/config/BoxConfig.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/config/LevelConfig.h"
#include "game/config/StarConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/RedManager.h"
#include "game/screens/TopPage.h"
#include "game/ui/ActiveList.h"
#include "game/ui/PageArgs.h"
#include "game/util/RayExtend.h"
#include "game/util/TimeTool.h"
#include "screens/StartedGame.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

class MainPageTest : public StartedGame {
 protected:
  // Moves the station's body to where the ground shows at `screen` (pixels from the
  // bottom left), so its panel opens there.
  static void MoveOnScreen(BuildMono& station, engine::Vec2 screen) {
    engine::Transform& body = station.root.Get() ? station.root->transform() : station.transform();
    const engine::Ray ray = engine::Camera::main()->ScreenPointToRay({screen.x, screen.y, 0.0f});
    engine::Vec3 at;
    // The ray is met with a level plane through the body's present position, so the station slides
    // over the ground and keeps its height. A failed assertion leaves this helper, not the calling
    // test.
    ASSERT_TRUE(RayExtend::GetIntersectionOfRayAndFace(ray, {0, 1, 0}, body.position(), at));
    body.SetPosition(at);
  }
  // The pop-up rows on show in the panel's star-text list.
  std::vector<engine::GameObject*> StarTexts() const {
    std::vector<engine::GameObject*> out;
    // Rows that have had their time can still be children of the list, so being a child is not
    // enough: a row counts when it and everything above it is active. With the panel closed the
    // result is therefore empty.
    for (engine::Transform* row : Node("buildInfo/content/tipList")->transform().children())
      if (row->gameObject().activeInHierarchy()) out.push_back(&row->gameObject());
    return out;
  }
};

TEST_F(MainPageTest, TheInformationPanelShowsTheStationAndItsLevelUpButtonSpendsTheGold) {
  EXPECT_FALSE(Shown("buildInfo"));
  EXPECT_FALSE(Shown("unlockInfo"));
  BuildMono* first = stations[0].Get();
  ASSERT_NE(first, nullptr);
  if (!first->IsUnLock()) first->Unlock();
  const BigDecimal price = first->GetCurUpPrice();
  // Exactly one level-up's worth, so that the click further down must leave 0 gold and the next
  // level is out of reach.
  GameData::SetCurGold(price);
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[0]);
  ASSERT_TRUE(Shown("buildInfo"));
  {
    // Over the station, 40 units up, unless that would leave the screen: then moved just
    // as far as it takes to be on it.
    engine::GameObject* at = first->root.Get() ? first->root.Get() : &first->gameObject();
    const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
    // Layout units are not pixels: the panel's offset of 40 units is 40 * k pixels on this screen.
    const float k = engine::ui::UISystem::ScaleOf(*root);
    enum class Fit { Any, Free, Clamped };
    struct Case {
      const char* where;
      float x, y;  // share of the screen, from the bottom left; negative: where it stands
      Fit fit;
    };
    // The unmoved case has to come first, because the others shift the station for good. Nothing
    // is demanded of its fit, since where the station stands depends on the level and the camera.
    const Case cases[] = {
        {"where it stands", -1, -1, Fit::Any},
        {"mid-screen", 0.5f, 0.45f, Fit::Free},
        {"bottom left corner", 0.02f, 0.02f, Fit::Clamped},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.where);
      if (c.x >= 0) MoveOnScreen(*first, {screen.x * c.x, screen.y * c.y});
      // Selecting again after the move makes the panel take its place anew; without it the
      // rectangle would still belong to the earlier position.
      EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[0]);
      const engine::Vec2 p = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), at->transform());
      // Rectangles come from the last layout, so it has to run between the selection and the
      // reading.
      engine::ui::UISystem::Layout();
      const engine::Rect r = engine::ui::UISystem::ScreenRect(*Node("buildInfo/content"));
      // These two also keep std::clamp below valid: its lower bound, half the panel, must not pass
      // its upper one, the screen less half the panel.
      ASSERT_LT(r.width, screen.x);
      ASSERT_LT(r.height, screen.y);
      // Where the centre belongs, in top-left pixels.
      const engine::Vec2 want{p.x, screen.y - (p.y + 40.0f * k)};
      const engine::Vec2 fit{std::clamp(want.x, r.width / 2, screen.x - r.width / 2),
                             std::clamp(want.y, r.height / 2, screen.y - r.height / 2)};
      // Exact comparison is right here, because std::clamp hands back the very same value when it
      // lies within the bounds.
      const bool free = fit == want, clampedBoth = fit.x != want.x && fit.y != want.y;
      // Guards on the case itself: if the panel's size changes so that a case no longer clamps, or
      // starts to, the test says so instead of quietly checking something else.
      ASSERT_TRUE(c.fit != Fit::Free || free) << "the case needs the panel to fit as it is";
      ASSERT_TRUE(c.fit != Fit::Clamped || clampedBoth) << "the case needs both clamps";
      EXPECT_NEAR(r.center().x, fit.x, 1.0f);
      EXPECT_NEAR(r.center().y, fit.y, 1.0f);
    }
  }
  EXPECT_EQ(Text("buildInfo/content/txtLv"), "Level 1");
  EXPECT_EQ(Text("buildInfo/content/txtName"), first->commodityConfig->Commodity_Name);
  EXPECT_EQ(Text("buildInfo/content/price/txtValue"),
            BasePage::GetGameGoldText(first->GetCurGoodsPrice(true, false, ModelType::None)));
  EXPECT_EQ(Text("buildInfo/content/btnUp/Emptyvector/txtGold"), BasePage::GetGameGoldText(price));
  EXPECT_TRUE(Shown("buildInfo/content/btnUp/bg1"));
  EXPECT_FALSE(Shown("buildInfo/content/btnUp/bg2"));
  EXPECT_FALSE(Shown("buildInfo/content/maxLevel"));
  EXPECT_EQ(Text("buildInfo/content/time/txtValue").back(), 's');

  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  EXPECT_EQ(first->lv, 2);
  EXPECT_EQ(GameData::gold(), BigDecimal(0));
  EXPECT_EQ(Text("buildInfo/content/txtLv"), "Level 2") << "the panel refills after the level-up";
  // Now too poor: the look turns grey with a red price and a click does nothing.
  EXPECT_FALSE(Shown("buildInfo/content/btnUp/bg1"));
  EXPECT_TRUE(Shown("buildInfo/content/btnUp/bg2"));
  auto* gold = Node("buildInfo/content/btnUp/Emptyvector/txtGold")->GetComponent<engine::ui::Text>();
  EXPECT_EQ(gold->color, engine::Color(1, 0, 0, 1));
  // The grey button still takes the click, so the proof that nothing was bought is the level
  // staying at 2.
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  EXPECT_EQ(first->lv, 2);
  // Gold arriving while the panel is up redraws it.
  GameData::AddGold(first->GetCurUpPrice());
  // No selection event is raised in between: the added gold alone has to bring the affordable look
  // back.
  EXPECT_TRUE(Shown("buildInfo/content/btnUp/bg1"));

  int tips = 0;
  // Registered this late so that what the earlier steps raised is not counted. The handler holds a
  // reference to the local counter, so remove() has to run before the test ends.
  auto remove = EventSystem::RegistEvent(GameEventCode::RefreshBuildTip,
                                         Ostrel::EventHandler<>::Tagged(&tips, 1, [&tips] { ++tips; }));
  TapCorner("buildInfo/mask");
  remove();
  EXPECT_FALSE(Shown("buildInfo"));
  EXPECT_EQ(tips, 1);
}

TEST_F(MainPageTest, TheUnlockPanelUnlocksOnlyWithEnoughGoldAndTakesThePrice) {
  BuildMono* locked = nullptr;
  engine::Ref<BuildMono> ref;
  // A price above zero matters: a free station could be unlocked with the 0 gold set below, and
  // the refusal could not be tested.
  for (const auto& s : stations)
    if (s && !s->IsUnLock() && s->commodityConfig->UnlockPrice > 0) {
      locked = s.Get();
      ref = s;
      break;
    }
  ASSERT_NE(locked, nullptr);
  const BigDecimal price(locked->commodityConfig->UnlockPrice);
  GameData::SetCurGold(BigDecimal(0));
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip, ref);
  ASSERT_TRUE(Shown("unlockInfo"));
  EXPECT_FALSE(Shown("unlockInfo/content/btnUnlock/bg1"));
  EXPECT_TRUE(Shown("unlockInfo/content/btnUnlock/bg2"));
  EXPECT_EQ(Text("unlockInfo/content/btnUnlock/obj/txtGold"), BasePage::GetGameGoldText(price));
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  EXPECT_FALSE(locked->IsUnLock());
  EXPECT_TRUE(Shown("unlockInfo"));

  // The 7 left over shows that the price was subtracted once, rather than the gold being set to
  // zero.
  GameData::SetCurGold(price + BigDecimal(7));
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  EXPECT_TRUE(locked->IsUnLock());
  EXPECT_FALSE(Shown("unlockInfo"));
  EXPECT_EQ(GameData::gold(), BigDecimal(7));
  EXPECT_TRUE(GameData::IsCompleteGuide(1));

  // Tapping beside the panel closes it without unlocking.
  BuildMono* other = nullptr;
  // Runs to the end and keeps the last locked station; which one it is does not matter, as long as
  // one is left after the unlock above.
  for (const auto& s : stations)
    if (s && !s->IsUnLock()) other = s.Get();
  ASSERT_NE(other, nullptr) << "the fixture needs a second locked station";
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip,
                                                 engine::Ref<BuildMono>(other));
  ASSERT_TRUE(Shown("unlockInfo"));
  // Enough gold to buy it, so the station staying locked is down to the tap beside the panel and
  // not to a lack of money.
  GameData::SetCurGold(BigDecimal(other->commodityConfig->UnlockPrice));
  TapCorner("unlockInfo/mask");
  EXPECT_FALSE(Shown("unlockInfo"));
  EXPECT_FALSE(other->IsUnLock());
}

}  // namespace

namespace {

TEST_F(MainPageTest, TheBottomBarFollowsTheGuidesAndTheBoostCountsDown) {
  // A new player on level 1 without gold: the guides have not opened any of the bottom
  // buttons yet (an affordable upgrade would bring out its button).
  GameData::SetCurGold(BigDecimal(0));
  page->OnFocus();
  for (const char* b : {"down/btnLevelUp", "down/btnBuild", "down/btnTreasure", "down/btnEquip"})
    EXPECT_FALSE(Shown(b)) << b;
  EXPECT_EQ(Shown("down/btnBoost"), !GameData::LockBoost());
  EXPECT_EQ(Text("down/btnBoost/Layout/lblReward"), fmt::format("Boost x{}", GameConst::AdDouble()));
  // The duration is in seconds and the label in minutes: 600 would read "+10 min".
  EXPECT_EQ(Text("down/btnBoost/txtTime"), fmt::format("+{} min", GameConst::AdDouble_duration() / 60));
  // Guide 4 goes with the build button and 7 with the equipment button, as the red dot test uses
  // them one at a time; 2 is left for the level-up button.
  for (int code : {2, 4, 7}) GameData::CompleteGuide(code);
  page->OnFocus();
  EXPECT_TRUE(Shown("down/btnLevelUp"));
  EXPECT_TRUE(Shown("down/btnBuild"));
  EXPECT_TRUE(Shown("down/btnEquip"));
  EXPECT_FALSE(Shown("down/btnTreasure")) << "no treasures on level 1";

  GameData::SetBoostRemainTime(3.0f);
  EventSystem::CallEvent(GameEventCode::OnMainPageAdDoubleReward);
  EXPECT_TRUE(Shown("down/remainTime"));
  // A little over a second, to be clear of the tick: 3 - 1.05 leaves 1.95 s, and the label shows
  // whole seconds rounded down, so 1.
  app->StepSeconds(1.05);
  EXPECT_NEAR(GameData::BoostRemainTime(), 1.95f, 0.05f);
  EXPECT_EQ(Text("down/remainTime"), TimeTool::SecondsFormat(1));
  auto* fill = Node("down/btnBoost/Progress")->GetComponent<engine::ui::Image>();
  // The bar is filled against the longest boost that can be saved up, not against the 3 seconds
  // set here.
  EXPECT_NEAR(fill->fillAmount, GameData::BoostRemainTime() / float(GameConst::AdDouble_TimeMax()), 1e-3);
  // Longer than the 1.95 s left, so the time would be below zero if it were not stopped at exactly
  // 0.
  app->StepSeconds(2.5);
  EXPECT_EQ(GameData::BoostRemainTime(), 0.0f);
  EXPECT_FALSE(Shown("down/remainTime"));
}

// Records the pages opened by name while it lives; the names stay unregistered otherwise.
class PageStandIns {
 public:
  // The openers registered here keep `this`, so the object must stay where it is for as long as
  // the names are registered. Returning true reports the page as opened.
  explicit PageStandIns(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& n : names_)
      UIManager::RegisterPage(n, [this, n](const std::any& arg) {
        opened.push_back(n);
        args.push_back(arg);
        return true;
      });
  }
  ~PageStandIns() {
    // Needed because the openers point into this object. The names end up unregistered; an opener
    // that was there before is not put back.
    for (const std::string& n : names_) UIManager::ForgetPage(n);
  }
  // Grows in step with `args`: args[i] is what the page opened[i] was given.
  std::vector<std::string> opened;
  std::vector<std::any> args;

 private:
  std::vector<std::string> names_;
};

TEST_F(MainPageTest, RedDotsLightWhenSomethingCanBeDoneThere) {
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(1);
  ASSERT_NE(level, nullptr);
  const auto ups = ConfigManager::GetUpgradeConfigs(level->Id);
  ASSERT_GE(ups.size(), 2u);
  BigDecimal cheapest = ups[0]->Cost;
  for (const UpgradeConfig* u : ups) cheapest = u->Cost < cheapest ? u->Cost : cheapest;

  // Upgrades: one affordable and not yet bought lights the dot and brings the button out,
  // even before its guide.
  GameData::SetCurGold(cheapest - BigDecimal(1));
  page->OnFocus();
  EXPECT_FALSE(Shown("down/btnLevelUp/tip"));
  EXPECT_FALSE(Shown("down/btnLevelUp"));
  GameData::AddGold(BigDecimal(1));
  EXPECT_TRUE(Shown("down/btnLevelUp/tip"));
  EXPECT_TRUE(Shown("down/btnLevelUp"));
  // Marks every upgrade within reach as bought, since several may share the lowest cost and a
  // single one left over would keep the dot lit.
  for (const UpgradeConfig* u : ups)
    if (u->Cost <= GameData::gold()) GameData::AddGradeData(u->Id);
  Ostrel::RedManager::Call("MainPage");
  EXPECT_FALSE(Shown("down/btnLevelUp/tip")) << "bought upgrades do not count";

  // The next restaurant: every station at its top level and the level's cost in hand.
  GameData::CompleteGuide(4);
  page->OnFocus();
  // Levels are written straight into the stations, past the gold and the level-up button, to reach
  // the top at once.
  for (auto& st : stations) {
    st->Unlock();
    st->lv = st->maxLv;
  }
  GameData::SetCurGold(level->Cost - BigDecimal(1));
  EXPECT_FALSE(Shown("down/btnBuild/tip"));
  GameData::AddGold(BigDecimal(1));
  EXPECT_TRUE(Shown("down/btnBuild/tip"));
  // The gold still covers the cost, so this checks the other condition alone. A plain field is
  // written, hence the explicit call for the dots that follows.
  stations[1]->lv = stations[1]->maxLv - 1;
  Ostrel::RedManager::Call("MainPage");
  EXPECT_FALSE(Shown("down/btnBuild/tip")) << "one station short of its top level";

  // Equipment not looked at yet.
  GameData::CompleteGuide(7);
  page->OnFocus();
  EXPECT_FALSE(Shown("down/btnEquip/tip"));
  const auto& equips = ConfigManager::allEquipmentConfig();
  ASSERT_FALSE(equips.empty());
  // The returned item is kept because the look at it below must be recorded for this very piece,
  // not for its kind.
  const EquipmentData item = GameData::AddEquipment(equips[0]->Id);
  Ostrel::RedManager::Call("MainPage");
  EXPECT_TRUE(Shown("down/btnEquip/tip"));
  GameData::PreviewEquipment(item);
  Ostrel::RedManager::Call("MainPage");
  EXPECT_FALSE(Shown("down/btnEquip/tip"));
}

TEST_F(MainPageTest, TheBoxButtonShowsTheFirstKindHeldAndOpensOnlyWithItsRevealPage) {
  EXPECT_FALSE(Shown("box"));
  const auto boxes = ConfigManager::GetConfigs<BoxConfig>();
  ASSERT_GE(boxes.size(), 2u);
  // Put in against the config's order and with different counts, so the number on the button tells
  // which kind it shows. The expectation follows the first entry of the held list, whichever kind
  // that is.
  GameData::AddBox(boxes[1]->Id, 3);
  GameData::AddBox(boxes[0]->Id, 1);
  page->OnFocus();
  ASSERT_TRUE(Shown("box"));
  const std::vector<BoxData> held = GameData::GetBoxDatas();
  const BoxConfig* first = ConfigManager::GetConfig<BoxConfig>(held[0].id);
  EXPECT_EQ(Text("box/btnBox/icon/txtCount"), std::to_string(held[0].count));
  // The icon is given a few frames to arrive before its sprite is read.
  app->StepFrames(3);
  auto* icon = Node("box/btnBox/icon")->GetComponent<engine::ui::Image>();
  ASSERT_TRUE(icon && icon->sprite);
  EXPECT_EQ(icon->sprite->spriteName(), first->Icon);

  {
    // No reveal page: said in the log, and the box stays closed.
    UIManager::ForgetPage("BoxPage");
    engine::LogCapture log;
    ASSERT_TRUE(Click("box/btnBox"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "page BoxPage is not available"));
    // The whole list is compared, so a box taken before the page failed to open would show up
    // here.
    EXPECT_EQ(GameData::GetBoxDatas(), held);
  }
  PageStandIns pages({"BoxPage"});
  ASSERT_TRUE(Click("box/btnBox"));
  ASSERT_EQ(pages.opened, std::vector<std::string>{"BoxPage"});
  // The pointer form of any_cast gives null for an argument of another type instead of throwing,
  // so the next check can report it.
  const auto* arg = std::any_cast<BoxPageArg>(&pages.args[0]);
  ASSERT_NE(arg, nullptr);
  EXPECT_EQ(arg->spineName, first->Spine);
  EXPECT_EQ(int(arg->equips.size()), first->Quantity);
  EXPECT_EQ(GameData::GetBoxDatas()[0].count, held[0].count - 1);
  // Opening a box completes the very guide that brings out the equipment button.
  EXPECT_TRUE(GameData::IsCompleteGuide(7));
}

TEST_F(MainPageTest, TheSignInOpensByItselfOnceAfterTheEquipmentGuide) {
  EXPECT_FALSE(Shown("sevenDay"));
  UIManager::ForgetPage("SevenDayPage");
  GameData::CompleteGuide(8);
  page->OnFocus();
  EXPECT_TRUE(Shown("sevenDay"));
  // The flag is set when the page has really opened; set any earlier, the player's one automatic
  // showing would be lost without a page to show.
  EXPECT_FALSE(GameData::IsOpenEventDayPage()) << "the first showing waits for the page";

  PageStandIns pages({"SevenDayPage"});
  page->OnFocus();
  EXPECT_EQ(pages.opened.size(), 1u);
  EXPECT_TRUE(GameData::IsOpenEventDayPage());
  page->OnFocus();
  EXPECT_EQ(pages.opened.size(), 1u) << "once per player";
  // The once-only rule covers the automatic showing; a click on the button opens the page again.
  ASSERT_TRUE(Click("sevenDay/btn"));
  EXPECT_EQ(pages.opened.size(), 2u);
}

TEST_F(MainPageTest, TheActiveSkillButtonShowsItsStateAndTheButtonsOpenTheirPages) {
  struct Case {
    int64_t openIn, cdIn;  // seconds from now; 0 with 0: never used
    bool unSelect, select, mask;
  };
  // The first time ends the running phase and the second the cooldown. With now = 1000 the second
  // row gives 1060 and 1120, so the skill is running; the third gives 940 and 1120, so it has run
  // out and is cooling down.
  const Case cases[] = {
      {0, 0, true, false, false},     // UnSelect
      {60, 120, false, true, true},   // Open: a skill is running
      {-60, 120, true, false, true},  // CD: cooling down
  };
  const int64_t now = TimeTool::GetLocalTimeStamp();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.openIn);
    ActiveSkillData& d = GameData::activeSkillData();
    // An unused skill keeps plain zeros; adding `now` to them would turn them into real times that
    // have just passed.
    d.OpenTime = c.openIn || c.cdIn ? now + c.openIn : 0;
    d.CdTime = c.openIn || c.cdIn ? now + c.cdIn : 0;
    page->OnFocus();
    EXPECT_EQ(Shown("top/btnActiveSkill/unSelect"), c.unSelect);
    EXPECT_EQ(Shown("top/btnActiveSkill/select"), c.select);
    EXPECT_EQ(Shown("top/btnActiveSkill/select/icon"), c.select);
    EXPECT_EQ(Shown("top/btnActiveSkill/mask"), c.mask);
  }

  for (int code : {2, 4, 7}) GameData::CompleteGuide(code);
  page->OnFocus();
  {
    engine::LogCapture log;
    ASSERT_TRUE(Click("down/btnLevelUp"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "page UpgradePage is not available"));
  }
  PageStandIns pages({"ActiveSkillPage", "RenovatePage", "UpgradePage", "EquipPage"});
  for (const char* b : {"top/btnActiveSkill", "down/btnBuild", "down/btnLevelUp", "down/btnEquip"})
    ASSERT_TRUE(Click(b)) << b;
  EXPECT_EQ(pages.opened,
            (std::vector<std::string>{"ActiveSkillPage", "RenovatePage", "UpgradePage", "EquipPage"}));
}

TEST_F(MainPageTest, ALevelUpThatLiftsTheBoostLockOffersAFreeBoostAndStarsPopTheirTexts) {
  BuildMono* first = stations[0].Get();
  first->Unlock();
  // One level below 20, where the boost lock lifts. The level is set before the price is read
  // further down, because the price depends on it.
  first->lv = 19;
  first->Save();
  GameData::SetBoostRemainTime(0.0f);
  GameData::SetCurGold(first->GetCurUpPrice());
  page->OnFocus();
  ASSERT_TRUE(GameData::LockBoost());
  EXPECT_FALSE(Shown("down/btnBoost"));

  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[0]);
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  ASSERT_EQ(first->lv, 20);
  EXPECT_TRUE(Shown("down/btnBoost"));
  // The guide does not have to be up in the frame of the click, and its reference may still be
  // empty, so it is tested before use.
  ASSERT_TRUE(app->StepUntil(
      [] { return MainPage::boostGuide.Get() && MainPage::boostGuide->activeInHierarchy(); }, 60));
  engine::GameObject* guide = MainPage::boostGuide.Get();
  auto text = [guide](const char* p) {
    return guide->transform().Find(p)->gameObject().GetComponent<engine::ui::Text>()->text;
  };
  EXPECT_EQ(text("btnBoostNew/Layout/lblReward"), fmt::format("Boost x{}", GameConst::AdDouble()));
  EXPECT_EQ(text("btnBoostNew/Layout/txtTime"), fmt::format("+{} min", GameConst::AdDouble_duration() / 60));
  ASSERT_TRUE(engine::ui::UISystem::ClickPath(PathOf(*guide) + "/btnBoostNew"));
  app->StepFrame();
  EXPECT_FALSE(guide->activeInHierarchy());
  // The time was set to 0 at the start, so the whole duration must now be there; the tolerance
  // covers the frame stepped after the click.
  EXPECT_NEAR(GameData::BoostRemainTime(), float(GameConst::AdDouble_duration()), 0.1f)
      << "granted, no advert";
  EXPECT_TRUE(Shown("down/remainTime"));

  // Reaching a star pops its text beside the panel (earlier pop-ups gone by then).
  app->StepSeconds(3.0);
  BuildMono* second = stations[1].Get();
  second->Unlock();
  ASSERT_NE(second->nextStarConfig, nullptr);
  // Held from before the click, because reaching the star can move nextStarConfig on to another
  // one.
  const StarConfig* star = second->nextStarConfig;
  ASSERT_FALSE(star->Text.empty());
  second->lv = star->Level - 1;
  GameData::SetCurGold(second->GetCurUpPrice());
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[1]);
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  std::vector<std::string> shown;
  for (engine::Transform* row : Node("buildInfo/content/tipList")->transform().children())
    if (row->gameObject().activeInHierarchy())
      shown.push_back(row->Find("txtDes")->gameObject().GetComponent<engine::ui::Text>()->text);
  // Exactly one row is expected, so a text left over from the first station would fail this too.
  EXPECT_EQ(shown, std::vector<std::string>{star->Text});
}

TEST_F(MainPageTest, StarTextsPopBesideThePanelOnScreenAndGoOnTimeAlsoWhenThePanelCloses) {
  auto* tips = Node("buildInfo/content/tipList")->GetComponent<ActiveList>();
  ASSERT_NE(tips, nullptr);
  const engine::Vec2 screen = engine::ui::UISystem::ScreenSize();
  struct Case {
    size_t station;
    float height;  // where the station stands, as a share of the screen from the bottom
    bool below;    // the texts show under the panel, else over it
  };
  // A station high on the screen leaves room under its panel, a low one leaves room over it. On a
  // screen 960 high, 0.8 is 192 pixels from the top and 0.12 about 115 from the bottom.
  const Case cases[] = {{0, 0.8f, true}, {1, 0.12f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.station);
    BuildMono* b = stations[c.station].Get();
    b->Unlock();
    // Done before the selection, since the panel takes its place when it opens.
    MoveOnScreen(*b, {screen.x * 0.5f, screen.y * c.height});
    const StarConfig* star = b->nextStarConfig;
    ASSERT_NE(star, nullptr);
    ASSERT_FALSE(star->Text.empty());
    b->lv = star->Level - 1;
    GameData::SetCurGold(b->GetCurUpPrice());
    EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[c.station]);
    ASSERT_TRUE(Click("buildInfo/content/btnUp"));
    ASSERT_EQ(b->lv, star->Level);

    engine::ui::UISystem::Layout();
    const engine::Rect card = engine::ui::UISystem::ScreenRect(*Node("buildInfo/content"));
    const auto shown = StarTexts();
    // Without a row the loop below would check nothing and still pass.
    ASSERT_FALSE(shown.empty());
    for (engine::GameObject* row : shown) {
      // Top-left pixels: clear of the card (its header above all), near it, on the screen.
      const engine::Rect r = engine::ui::UISystem::ScreenRect(*row);
      EXPECT_FALSE(r.Overlaps(card)) << r.x << "," << r.y << " on the card at " << card.x << "," << card.y;
      if (c.below) {
        EXPECT_GE(r.y, card.yMax());
        // Near means a gap under a twentieth of the screen's height, 48 pixels on one 960 high.
        EXPECT_LT(r.y - card.yMax(), 0.05f * screen.y);
      } else {
        EXPECT_LE(r.yMax(), card.y);
        EXPECT_LT(card.y - r.yMax(), 0.05f * screen.y);
      }
      EXPECT_GE(r.y, 0.0f);
      EXPECT_LE(r.yMax(), screen.y);
      EXPECT_GE(r.x, 0.0f);
      EXPECT_LE(r.xMax(), screen.x);
    }

    // Closed at once: the texts still go at their time, and the next panel opens without them.
    ASSERT_TRUE(Click("buildInfo/mask"));
    ASSERT_FALSE(Shown("buildInfo"));
    // The rows' time has to run on while the panel that holds them is hidden; 0.1 s is added to be
    // past the end.
    app->StepSeconds(tips->lifeTime + 0.1);
    EXPECT_TRUE(tips->curList.empty());
    EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[c.station]);
    // Looked at with the panel open again, because under a closed one no row counts as shown and
    // the check would prove nothing.
    EXPECT_TRUE(StarTexts().empty());
    ASSERT_TRUE(Click("buildInfo/mask"));
  }
}

// With the top bar over the main screen, as the game shows them.
class MainPageAndTopBarTest : public MainPageTest {
 protected:
  void BeforeStart() override {
    // The hook is filled in before start-up so that start-up itself brings the top bar in; the
    // page is registered first, then set.
    hooks.setTopPage = [] {
      TopPage::Register();
      UIManager::SetTopPageAsync<TopPage>();
    };
  }
};

TEST_F(MainPageAndTopBarTest, AStarsDiamondsArriveAsTheirFlyInStartsAndTheCounterHasCountedThemBeforeItEnds) {
  auto* top = dynamic_cast<TopPage*>(UIManager::topPage.Get());
  ASSERT_NE(top, nullptr);
  BuildMono* b = stations[0].Get();
  b->Unlock();
  const StarConfig* star = b->nextStarConfig;
  ASSERT_NE(star, nullptr);
  // The sums below rest on this amount: 12 diamonds before the star, 12 + 5 = 17 after it.
  ASSERT_NE(star->Item.find("2,5"), std::string::npos) << "the shipped first star pays 5 diamonds";
  b->lv = star->Level - 1;
  GameData::SetCurGold(b->GetCurUpPrice());
  GameData::SetDiamond(12);
  // Otherwise the counter could still be counting towards 12 when the five diamonds arrive.
  app->StepSeconds(1.0);  // the counters settle
  engine::Transform* counter = top->transform().Find("top/diamond/txtValue");
  ASSERT_NE(counter, nullptr);
  auto* shown = counter->gameObject().GetComponent<engine::ui::Text>();
  ASSERT_EQ(shown->text, "12");

  // -1 cannot be a real amount, so it shows if the handler never ran.
  int flies = 0, diamondsAtFly = -1;
  auto remove =
      EventSystem::RegistEvent(GameEventCode::PlayDiamondFly, Ostrel::EventHandler<>::Tagged(&flies, 1, [&] {
                                 ++flies;
                                 // Read inside the handler, at the moment the event is raised;
                                 // this is what settles the order of the event and the payment.
                                 diamondsAtFly = GameData::diamond();
                               }));
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnSelectBuildMono, stations[0]);
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  remove();
  ASSERT_EQ(b->lv, star->Level);
  ASSERT_EQ(flies, 1);
  EXPECT_EQ(diamondsAtFly, 12) << "the fly-in is raised just before the diamonds are added";
  // No frame has been stepped since the click, so the payment did not wait for the animation.
  EXPECT_EQ(GameData::diamond(), 17) << "added with the fly-in, not later";
  UICurrencyCollect* fly = top->diamondCollect.Get();
  ASSERT_TRUE(fly && fly->isPlaying());
  std::string lastWhileFlying;
  // The limit of 300 frames keeps a fly-in that never ends from hanging the test; the assertion
  // after the loop tells the two endings apart.
  for (int i = 0; i < 300 && fly->isPlaying(); ++i) {
    // Taken before the step, so the last value kept is from a moment when the icons were still
    // flying; read after it, the text could belong to the time after the end.
    lastWhileFlying = shown->text;
    app->StepFrame();
  }
  ASSERT_FALSE(fly->isPlaying());
  EXPECT_EQ(lastWhileFlying, "17") << "the counter has counted the diamonds up while their icons flew in";
}

}  // namespace
