// The shop on the real start-up, headless: goods bought with gold, with diamonds and with
// an advert watched to its end, refused without the currency; the cooldown and per-day
// limits on a moving local clock, also when it is set back; the groups' layouts.
#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "game/config/ConfigManager.h"
#include "game/config/StoreConfig.h"
#include "game/data/GameData.h"
#include "game/screens/BoxPage.h"
#include "game/screens/ShopPage.h"
#include "game/screens/TestAdPage.h"
#include "game/services/AdProvider.h"
#include "game/ui/ItemList.h"
#include "game/util/TimeTool.h"
#include "screens/CollectGame.h"

namespace {

using engine::GameObject;

// Shipped goods the cases use.
constexpr int kFreeDiamonds = 1;  // advert; 20 diamonds; a 4 h cooldown and 3 a day
constexpr int kDiamondBag = 3;    // 20000 gold; 10 diamonds; 2 a day
constexpr int kWoodenBox = 4;     // 60 diamonds; a box of one item
constexpr int kGoldPouch = 7;     // 30 diamonds; 50000 gold; a one-hour cooldown

class ShopTest : public CollectGame {
 protected:
  void SetUp() override {
    CollectGame::SetUp();
    if (HasFatalFailure()) return;
    GameData::CompleteGuide(8);
    GameData::OpenEventDayPage();  // the main screen's one showing of the sign-in is over
    GameData::SetCurGold(BigDecimal(0));
    GameData::SetDiamond(0);
    shop = Open<ShopPage>();
  }
  void TearDown() override {
    LocalAdProvider::outcome = AdOutcome::fill;
    CollectGame::TearDown();
  }

  // The item drawn for store row `id`, scrolled into view.
  GameObject* Goods(int id) {
    auto* groups = Need(*shop, "content/list")->GetComponent<ItemList>();
    DINER_REQUIRE(groups, "no group list");
    for (size_t g = 0; g < shop->groups.size(); ++g)
      for (size_t i = 0; i < shop->groups[g].storeConfigs.size(); ++i) {
        if (shop->groups[g].storeConfigs[i]->Id != id) continue;
        GameObject* row = groups->itemList.at(g).Get();
        engine::Transform* list = row ? row->transform().Find("root_1X2/goodsList") : nullptr;
        auto* goods = list ? list->gameObject().GetComponent<ItemList>() : nullptr;
        DINER_REQUIRE(goods && i < goods->itemList.size(), "no item for good " << id);
        GameObject* item = goods->itemList[i].Get();
        ScrollTo(*item);
        return item;
      }
    DINER_REQUIRE(false, "no good " << id << " in the shop");
    return nullptr;
  }
  void ScrollTo(GameObject& item) {
    engine::GameObject* view = Need(*shop, "content");
    auto* scroll = view->GetComponent<engine::ui::ScrollRect>();
    // Lists in lists fit their contents one level a pass.
    for (int i = 0; i < 4; ++i) engine::ui::UISystem::Layout();
    const engine::Rect v = engine::ui::UISystem::ScreenRect(*view),
                       r = engine::ui::UISystem::ScreenRect(item);
    const float k = engine::ui::UISystem::ScaleOf(*view);
    if (r.yMax() > v.yMax()) scroll->Scroll({0.0f, (r.yMax() - v.yMax() + 8.0f) / k});
    if (r.y < v.y) scroll->Scroll({0.0f, (r.y - v.y - 8.0f) / k});
    engine::ui::UISystem::Layout();
  }
  static GameObject* Under(GameObject* item, const char* p) {
    engine::Transform* t = item->transform().Find(p);
    DINER_REQUIRE(t, "no " << p << " in the good");
    return &t->gameObject();
  }
  static std::string Label(GameObject* item, const char* p) {
    return Under(item, p)->GetComponent<engine::ui::Text>()->text;
  }
  static bool Showing(GameObject* item, const char* p) { return Under(item, p)->activeInHierarchy(); }
  bool Buy(int id) { return TapNode(*Under(Goods(id), "btnBuy")); }
  // Steps until the advert a tap asked for has ended and its notice, if any, has gone
  // (it would take the next tap).
  void WatchAdvert() {
    ASSERT_TRUE(app->StepUntil([] { return !UIManager::isLoad && Find<TestAdPage>() == nullptr; },
                               int64_t((TestAdPage::kSeconds + 2.0f) * 60)));
    app->StepSeconds(3.5);
    app->StepFrame();
  }
  static const GoodsData* Record(int id) {
    for (const GoodsData& g : GameData::playerData->goodsDatas)
      if (g.id == id) return &g;
    return nullptr;
  }
  // Moves the local clock (zone offset 0) to `seconds` after 2024-03-15 00:00 and has the
  // shop draw itself again, as a currency change would.
  void ClockAt(int64_t seconds) {
    engine::WallClock::SetUtcMillis((int64_t{1710460800} + seconds) * 1000);
    shop->RefreshContent();
  }
  static constexpr int64_t H = 3600;

  ShopPage* shop = nullptr;
};

TEST_F(ShopTest, GoodsAreBoughtWithGoldWithDiamondsAndWithACompletedAdvertAndRefusedWithoutTheirPrice) {
  TopPage* top = Top();
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(On(*top, "top/btnSet"));
  EXPECT_FALSE(On(*top, "top/btnShop"));
  EXPECT_FALSE(On(*top, "top/diamond/btnAdd"));

  // Gold: the bag takes 20000 gold and gives 10 diamonds; its counter shows the purchase.
  GameData::SetCurGold(BigDecimal(20000));
  ASSERT_TRUE(Buy(kDiamondBag));
  EXPECT_EQ(GameData::gold(), BigDecimal(0));
  EXPECT_EQ(GameData::diamond(), 10);
  ASSERT_NE(Record(kDiamondBag), nullptr);
  EXPECT_EQ(Record(kDiamondBag)->buyCount, 1);
  EXPECT_EQ(Label(Goods(kDiamondBag), "top/txtBuyTimes"), "1/2");

  // Diamonds, too few: the price is red and a tap changes nothing. Gaining them turns it
  // white on the open page, and then the box is bought and opened.
  GameObject* box = Goods(kWoodenBox);
  EXPECT_EQ(Label(box, "btnBuy/horgruop/txtGold"), "60");
  EXPECT_EQ(Under(box, "btnBuy/horgruop/txtGold")->GetComponent<engine::ui::Text>()->color,
            engine::Color(1, 0, 0, 1));
  const size_t owned = GameData::ownedEquipment().size();
  ASSERT_TRUE(Buy(kWoodenBox));
  EXPECT_EQ(GameData::diamond(), 10);
  EXPECT_EQ(GameData::ownedEquipment().size(), owned);
  EXPECT_EQ(Record(kWoodenBox), nullptr);
  GameData::AddDiamond(50);
  EXPECT_EQ(Under(Goods(kWoodenBox), "btnBuy/horgruop/txtGold")->GetComponent<engine::ui::Text>()->color,
            engine::Color(1, 1, 1, 1));
  ASSERT_TRUE(Buy(kWoodenBox));
  EXPECT_EQ(GameData::diamond(), 0);
  EXPECT_EQ(GameData::ownedEquipment().size(), owned + 1);
  BoxPage* reveal = WaitFor<BoxPage>();
  EXPECT_EQ(reveal->arg.equips, std::vector<int>{GameData::ownedEquipment().back().ID});
  EXPECT_FALSE(shop->gameObject().activeSelf()) << "the box page covers the shop";
  UIManager::CloseCurPage();
  app->StepFrame();
  ASSERT_TRUE(shop->gameObject().activeSelf());

  // An advert, through the advert service and its local test advert: none to show, or one
  // closed before its end, gives nothing; one watched to its end gives the gift.
  EXPECT_EQ(Label(Goods(kFreeDiamonds), "btnBuy/horgruop/txtGold"), "Free");
  for (AdOutcome miss : {AdOutcome::nofill, AdOutcome::skip}) {
    SCOPED_TRACE(AdOutcomeName(miss));
    LocalAdProvider::outcome = miss;
    ASSERT_TRUE(Buy(kFreeDiamonds));
    WatchAdvert();
    EXPECT_EQ(GameData::diamond(), 0);
    EXPECT_EQ(Record(kFreeDiamonds), nullptr);
  }
  LocalAdProvider::outcome = AdOutcome::fill;
  ASSERT_TRUE(Buy(kFreeDiamonds));
  ASSERT_TRUE(app->StepUntil([] { return Find<TestAdPage>() != nullptr; }, 120)) << "the advert shows";
  app->StepSeconds(TestAdPage::kSeconds / 2);
  EXPECT_EQ(GameData::diamond(), 0) << "nothing before the advert's end";
  WatchAdvert();
  EXPECT_EQ(GameData::diamond(), 20);
  ASSERT_NE(Record(kFreeDiamonds), nullptr);
  EXPECT_EQ(Record(kFreeDiamonds)->buyCount, 1);

  // Closing the shop gives the top bar its buttons back.
  UIManager::CloseCurPage();
  app->StepFrame();
  EXPECT_TRUE(On(*top, "top/btnSet"));
  EXPECT_TRUE(On(*top, "top/btnShop"));
}

TEST_F(ShopTest, ACooldownBoughtAtTenIsBuyableAgainAtElevenAlsoWhenTheClockIsSetBack) {
  GameData::SetDiamond(100);
  ClockAt(10 * H);
  ASSERT_TRUE(Buy(kGoldPouch));
  EXPECT_EQ(GameData::gold(), BigDecimal(50000));
  GameObject* pouch = Goods(kGoldPouch);
  EXPECT_TRUE(Showing(pouch, "txtCD"));
  EXPECT_EQ(Label(pouch, "txtCD"), "1h") << "a cooldown from one hour, at once";
  EXPECT_TRUE(Showing(pouch, "btnBuy/bg2"));
  ASSERT_TRUE(Buy(kGoldPouch));
  EXPECT_EQ(GameData::diamond(), 70) << "refused while cooling";

  ClockAt(10 * H + 59 * 60 + 59);
  EXPECT_EQ(Label(Goods(kGoldPouch), "txtCD"), TimeTool::SecondsFormat(1));
  ASSERT_TRUE(Buy(kGoldPouch));
  EXPECT_EQ(GameData::diamond(), 70);

  ClockAt(11 * H);
  pouch = Goods(kGoldPouch);
  EXPECT_FALSE(Showing(pouch, "txtCD"));
  EXPECT_FALSE(Showing(pouch, "btnBuy/bg2"));
  ASSERT_TRUE(Buy(kGoldPouch));
  EXPECT_EQ(GameData::diamond(), 40);

  // The clock set back a day: the wait is the hour, not twenty-five, and runs down.
  ClockAt(11 * H - 24 * H);
  EXPECT_EQ(Label(Goods(kGoldPouch), "txtCD"), "1h");
  ClockAt(11 * H - 24 * H + 30 * 60);
  EXPECT_EQ(Label(Goods(kGoldPouch), "txtCD"), TimeTool::SecondsFormat(30 * 60));
  ClockAt(12 * H - 24 * H);
  EXPECT_FALSE(Showing(Goods(kGoldPouch), "txtCD"));
  ASSERT_TRUE(Buy(kGoldPouch));
  EXPECT_EQ(GameData::diamond(), 10);
}

TEST_F(ShopTest, TheFourthPurchaseOfADayIsRefusedUntilLocalMidnight) {
  LocalAdProvider::outcome = AdOutcome::fill;
  // Three purchases a day, four hours apart for the good's own cooldown.
  for (int i = 0; i < 3; ++i) {
    ClockAt((4 * i) * H + 10 * 60);
    EXPECT_EQ(Label(Goods(kFreeDiamonds), "top/txtBuyTimes"), fmt::format("{}/3", i));
    ASSERT_TRUE(Buy(kFreeDiamonds));
    WatchAdvert();
  }
  EXPECT_EQ(GameData::diamond(), 60);
  ClockAt(13 * H);
  GameObject* gift = Goods(kFreeDiamonds);
  EXPECT_EQ(Label(gift, "top/txtBuyTimes"), "3/3");
  EXPECT_TRUE(Showing(gift, "btnBuy/bg2"));
  EXPECT_TRUE(Showing(gift, "txtCD"));
  EXPECT_EQ(Label(gift, "txtCD"), TimeTool::SecondsFormat(11 * H)) << "counts down to local midnight";
  ASSERT_TRUE(Buy(kFreeDiamonds));
  WatchAdvert();
  EXPECT_EQ(GameData::diamond(), 60) << "the fourth is refused";

  ClockAt(24 * H + 30);
  gift = Goods(kFreeDiamonds);
  EXPECT_EQ(Label(gift, "top/txtBuyTimes"), "0/3");
  EXPECT_FALSE(Showing(gift, "btnBuy/bg2"));
  ASSERT_TRUE(Buy(kFreeDiamonds));
  WatchAdvert();
  EXPECT_EQ(GameData::diamond(), 80);
}

// Groups from rows added to the shipped table: a row joins the group of its tab whatever
// its own layout, and a group whose first row is three-column shows nothing (and says so).
class ShopGroupsTest : public CollectGame {};

TEST_F(ShopGroupsTest, AGroupTakesItsFirstRowsLayoutAndAThreeColumnGroupShowsNothing) {
  GameData::CompleteGuide(8);
  auto& table = ConfigManager::storeConfigs;
  ASSERT_FALSE(table.empty());
  ASSERT_EQ(table.front()->layout, GoodsLayoutType::Layout_1X2);
  const std::string firstTab = table.front()->Tab;
  auto row = [&](int id, const std::string& tab, GoodsLayoutType layout) {
    auto r = std::make_shared<StoreConfig>(*table.front());
    r->Id = id;
    r->Tab = tab;
    r->layout = layout;
    r->Time.clear();
    r->OnLoad();
    table.push_back(r);
  };
  row(901, firstTab, GoodsLayoutType::Layout_1X3);
  row(902, "Later", GoodsLayoutType::Layout_1X3);
  row(903, "Later", GoodsLayoutType::Layout_1X2);

  engine::LogCapture log;
  ShopPage* shop = Open<ShopPage>();
  for (int i = 0; i < 4; ++i) engine::ui::UISystem::Layout();
  ASSERT_GE(shop->groups.size(), 2u);
  const ShopPage::GoodsGroup& first = shop->groups.front();
  const ShopPage::GoodsGroup& later = shop->groups.back();
  EXPECT_EQ(first.storeConfigs.back()->Id, 901);
  EXPECT_EQ(later.storeConfig->Tab, "Later");
  ASSERT_EQ(later.storeConfigs.size(), 2u);
  EXPECT_EQ(later.storeConfigs[1]->Id, 903);

  auto* groups = Need(*shop, "content/list")->GetComponent<ItemList>();
  ASSERT_EQ(groups->itemList.size(), shop->groups.size());
  auto root = [&](size_t g) { return groups->itemList[g].Get()->transform().Find("root_1X2"); };
  ASSERT_TRUE(root(0) && root(0)->gameObject().activeInHierarchy());
  auto* goods = root(0)->Find("goodsList")->gameObject().GetComponent<ItemList>();
  size_t drawn = 0;
  for (const engine::ObjectRef& r : goods->itemList) drawn += r.Get() && r.Get()->activeInHierarchy();
  EXPECT_EQ(drawn, first.storeConfigs.size()) << "the three-column row shows in its two-column group";
  ASSERT_NE(root(shop->groups.size() - 1), nullptr);
  EXPECT_FALSE(root(shop->groups.size() - 1)->gameObject().activeSelf());
  EXPECT_TRUE(log.Contains("TODO:Layout_1X3"));
}

}  // namespace
