// The active skill through its screens in the real game: picking an unlocked commodity,
// the open time and the cooldown on the wall clock, an early stop, the main screen's button
// following the state, what a promotion does to the customers' orders, and a restart in the
// middle of one.
#include <set>

#include "GuideGame.h"
#include "game/config/CommodityConfig.h"
#include "game/screens/ActiveSkillPage.h"
#include "game/sim/ActiveSkillEffect.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/PlayerActions.h"
#include "game/ui/ItemList.h"
#include "game/util/TimeTool.h"

namespace {

class ActiveSkillTest : public GuideGame {
 protected:
  void SetUp() override {
    GuideGame::SetUp();
    if (HasFatalFailure()) return;
    Quiet();
    // Two stations open: the burger stand and the fries stand; the cola stays locked.
    for (int i : {0, 1}) {
      BuildMono* b = BuildManager::I()->buildMonos[size_t(i)].Get();
      GameData::AddGold(BigDecimal(b->commodityConfig->UnlockPrice));
      ASSERT_TRUE(PlayerActions::UnlockStation(*b));
    }
  }
  void Quiet() {
    GuideManager::CloseCurGuide();
    Guides()->CloseMask();
    GameData::playerData->guides = {1, 2, 3, 4, 5, 6, 7, 8};
  }
  template <class T>
  static T* PageOf(const std::vector<engine::Ref<BasePage>>& list) {
    for (const auto& p : list)
      if (auto* page = dynamic_cast<T*>(p.Get())) return page;
    return nullptr;
  }
  static ActiveSkillPage* Skill() { return PageOf<ActiveSkillPage>(UIManager::activePages); }
  static ActiveSkillSelectPage* Picker() { return PageOf<ActiveSkillSelectPage>(UIManager::tipPages); }
  // The control screen, opened from the main screen's button as a player does.
  ActiveSkillPage* OpenSkill() {
    TapNode(MainNode("top/btnActiveSkill"));
    DINER_REQUIRE(app->StepUntil([] { return Skill() != nullptr; }, 60), "the skill screen did not open");
    return Skill();
  }
  static bool ShownAt(engine::ObjectRef r) { return Shown(r.Get()); }
  // The buttons the control screen shows, as one text ("select", "start", "stop", "cd").
  static std::string Buttons(const ActiveSkillPage& p) {
    std::string s;
    for (auto [name, ref] : {std::pair{"select", p.btnSelect}, std::pair{"start", p.btnStart},
                             std::pair{"stop", p.btnStop}, std::pair{"cd", p.btnCD}})
      if (ShownAt(ref)) s += std::string(s.empty() ? "" : " ") + name;
    return s;
  }
  static std::string TextOf(engine::ObjectRef r) {
    auto* t = r.Get() ? r->GetComponent<engine::ui::Text>() : nullptr;
    DINER_REQUIRE(t, "no text");
    return t->text;
  }
  // The picker's row of a commodity.
  static engine::GameObject* Row(const CommodityConfig* c) {
    ActiveSkillSelectPage* p = Picker();
    engine::Transform* list = p ? p->transform().Find("content/list") : nullptr;
    auto* items = list ? list->gameObject().GetComponent<ItemList>() : nullptr;
    if (!items) return nullptr;
    const auto& menu = LevelManager::I()->commodityConfigs;
    for (size_t i = 0; i < menu.size() && i < items->itemList.size(); ++i)
      if (menu[i] == c) return items->itemList[i].Get();
    return nullptr;
  }
  // What `n` new walking customers would order.
  static std::set<int32_t> Orders(int n) {
    std::set<int32_t> ids;
    for (int i = 0; i < n; ++i)
      if (const CommodityConfig* c = CustomerManager::I()->GetRandomCommodity()) ids.insert(c->Id);
    return ids;
  }
  static const CommodityConfig* Menu(size_t i) { return LevelManager::I()->commodityConfigs[i]; }
  // The main screen's skill button layers that show, as one text.
  static std::string MainButton() {
    std::string s;
    for (const char* layer : {"unSelect", "select", "mask"})
      if (Shown(MainNode(std::string("top/btnActiveSkill/") + layer)))
        s += std::string(s.empty() ? "" : " ") + layer;
    return s;
  }
};

TEST_F(ActiveSkillTest, PickStartOpenCooldownAndBackToThePickWithThePromotionOnTheOrders) {
  ActiveSkillPage* page = OpenSkill();
  EXPECT_EQ(Buttons(*page), "select");
  EXPECT_EQ(TextOf(page->txtPreTime), "0m 10s");
  EXPECT_FALSE(ShownAt(page->selectIcon));
  EXPECT_EQ(MainButton(), "unSelect");

  // The picker: a locked commodity cannot be picked, an unlocked one can.
  TapNode(page->btnIcon.Get());
  ASSERT_TRUE(app->StepUntil([] { return Picker() != nullptr; }, 60));
  app->StepFrames(2);
  engine::GameObject* cola = Row(Menu(2));
  ASSERT_NE(cola, nullptr);
  EXPECT_TRUE(
      Shown(cola->transform().Find("mask") ? &cola->transform().Find("mask")->gameObject() : nullptr));
  TapNode(cola);
  ASSERT_NE(Picker(), nullptr) << "a masked row does nothing";
  engine::GameObject* fries = Row(Menu(1));
  EXPECT_FALSE(Shown(&fries->transform().Find("mask")->gameObject()));
  TapNode(fries);
  EXPECT_EQ(Picker(), nullptr);
  EXPECT_EQ(page->curSelectConfig, Menu(1));
  EXPECT_EQ(Buttons(*page), "start");
  ASSERT_TRUE(app->StepUntil([page] { return ShownAt(page->selectIcon); }, 30))
      << "the pick's icon shows once loaded";

  // Started: open for preTime, then the cooldown, on the wall clock.
  const int64_t now = TimeTool::GetLocalTimeStamp();
  TapNode(page->btnStart.Get());
  const ActiveSkillData saved = GameData::activeSkillData();
  EXPECT_EQ(saved.ConfigId, Menu(1)->Id);
  EXPECT_EQ(saved.OpenTime, now + 10);
  EXPECT_EQ(saved.CdTime, now + 20);
  EXPECT_EQ(page->popularState, SkillPageState::Open);
  EXPECT_EQ(Buttons(*page), "stop");
  EXPECT_TRUE(ShownAt(page->state));
  EXPECT_EQ(TextOf(page->txtOpenTime), "0m 10s");
  app->StepFrame();
  EXPECT_EQ(MainButton(), "select mask") << "the main screen's button follows";

  // Open: every new customer asks for the promoted commodity.
  EXPECT_EQ(Orders(20), std::set<int32_t>{Menu(1)->Id});

  AdvanceClock(4.0);
  app->StepSeconds(1.1);
  EXPECT_EQ(TextOf(page->txtOpenTime), "0m 6s") << "counting down each second";
  AdvanceClock(6.0);
  app->StepFrame();
  EXPECT_EQ(page->popularState, SkillPageState::CD);
  EXPECT_EQ(Buttons(*page), "cd");
  EXPECT_EQ(TextOf(page->txtCDTime), "0m 10s");
  EXPECT_EQ(MainButton(), "unSelect mask");
  EXPECT_EQ(Orders(20), (std::set<int32_t>{Menu(0)->Id, Menu(1)->Id})) << "the usual mix once it ends";

  AdvanceClock(10.0);
  app->StepFrame();
  EXPECT_EQ(page->popularState, SkillPageState::UnSelect);
  EXPECT_EQ(Buttons(*page), "select") << "the pick is offered again";
  EXPECT_EQ(MainButton(), "unSelect");
}

TEST_F(ActiveSkillTest, StoppingEarlyStartsAFullCooldownAtOnce) {
  GameData::activeSkillData() = {.ConfigId = Menu(0)->Id,
                                 .OpenTime = TimeTool::GetLocalTimeStamp() + 10,
                                 .CdTime = TimeTool::GetLocalTimeStamp() + 20};
  ActiveSkillPage* page = OpenSkill();
  ASSERT_EQ(Buttons(*page), "stop");
  AdvanceClock(3.0);
  TapNode(page->btnStop.Get());
  EXPECT_EQ(GameData::activeSkillData().OpenTime, 0);
  EXPECT_EQ(GameData::activeSkillData().CdTime, TimeTool::GetLocalTimeStamp() + 10);
  EXPECT_EQ(Buttons(*page), "cd");
  EXPECT_EQ(ActiveSkillEffect::PromotedId(), 0) << "the promotion stopped";
  // The icon only picks while nothing runs or cools down.
  TapNode(page->btnIcon.Get());
  app->StepFrames(3);
  EXPECT_EQ(Picker(), nullptr);
}

TEST_F(ActiveSkillTest, APromotionGoesOnThroughARestart) {
  GameData::activeSkillData() = {.ConfigId = Menu(1)->Id,
                                 .OpenTime = TimeTool::GetLocalTimeStamp() + 10,
                                 .CdTime = TimeTool::GetLocalTimeStamp() + 20};
  GameData::OnChangeActiveSkillData();
  app->StepFrame();
  AdvanceClock(4.0);
  Restart();
  EXPECT_EQ(GameData::GetCurPopularState(), PopularState::Open);
  EXPECT_EQ(ActiveSkillEffect::PromotedId(), Menu(1)->Id);
  ActiveSkillPage* page = OpenSkill();
  EXPECT_EQ(Buttons(*page), "stop");
  EXPECT_EQ(TextOf(page->txtOpenTime), "0m 6s");
  AdvanceClock(7.0);
  Restart();
  EXPECT_EQ(GameData::GetCurPopularState(), PopularState::CD) << "it cooled down while the game was closed";
}

}  // namespace
