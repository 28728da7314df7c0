// The upgrade page on restaurant 1, opened from the main screen's level-up button and used
// with the pointer: each purchase's effect reaches the restaurant at once (one more
// customer, the furniture and its customers, one more staff member), an unaffordable row
// does nothing, prices turn red as the gold runs short, and the last purchase leaves the
// empty text.
#include "game/screens/UpgradePage.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/framework/RedManager.h"
#include "game/services/SdkRecorder.h"
#include "game/services/Vibrator.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/NPCManager.h"
#include "game/ui/ItemList.h"
#include "screens/MovingOn.h"

namespace {

using movingtest::NodeOf;
using movingtest::PressNode;

class UpgradePageTest : public StartedGame {
 protected:
  // Opens the page through the main screen's button (shown once an upgrade is affordable).
  UpgradePage* Open() {
    Ostrel::RedManager::Call("MainPage");
    DINER_REQUIRE(Click("down/btnLevelUp"), "the level-up button takes the press");
    app->StepFrames(2);
    UpgradePage* up = movingtest::FindPage<UpgradePage>();
    DINER_REQUIRE(up, "the upgrade page opened");
    return up;
  }
  // The shown rows, in order.
  static std::vector<engine::GameObject*> Rows(UpgradePage& up) {
    std::vector<engine::GameObject*> out;
    auto* list = NodeOf(up, "content/list")->GetComponent<ItemList>();
    for (const engine::ObjectRef& r : list->itemList)
      if (engine::GameObject* go = r.Get(); go && go->activeSelf()) out.push_back(go);
    return out;
  }
  static std::string Text(engine::GameObject* row, const char* path) {
    return row->transform().Find(path)->gameObject().GetComponent<engine::ui::Text>()->text;
  }
  static engine::Color Ink(engine::GameObject* row, const char* path) {
    return row->transform().Find(path)->gameObject().GetComponent<engine::ui::Text>()->color;
  }
  // Buys the first row with the pointer.
  void BuyFirst(UpgradePage& up) {
    engine::GameObject* buy = &Rows(up).front()->transform().Find("btnBuy")->gameObject();
    DINER_REQUIRE(PressNode(*buy), "the first row's buy button takes the press");
    app->StepFrames(3);
  }
  // "Upgrade" events in the analytics file and short taps felt, since the start.
  int UpgradeEvents() const {
    SdkRecorder::Flush();
    std::ifstream in(dir / SdkRecorder::FileName);
    int n = 0;
    for (std::string line; std::getline(in, line);)
      n += nlohmann::json::parse(line, nullptr, false).value("name", "") == "Upgrade";
    return n;
  }
  static int Taps() {
    const std::vector<int32_t>& felt = Vibrator::Record();
    return int(std::count(felt.begin(), felt.end(), 30));
  }
  static bool Shown(engine::GameObject* row, const char* path) {
    return row->transform().Find(path)->gameObject().activeSelf();
  }
};

TEST_F(UpgradePageTest, EachPurchaseChangesTheRestaurantAtOnceAndTheLastLeavesTheEmptyText) {
  GameData::SetCurGold(BigDecimal("1000000000"));
  UpgradePage* up = Open();
  const std::vector<const UpgradeConfig*> all = ConfigManager::GetUpgradeConfigs(1);
  ASSERT_EQ(Rows(*up).size(), all.size());
  EXPECT_EQ(Text(Rows(*up)[0], "txtTitle"), all[0]->Title);
  EXPECT_EQ(Text(Rows(*up)[0], "btnBuy/Obj/txtGold"), BasePage::GetGameGoldText(all[0]->Cost));
  // Only the staff upgrades carry a badge.
  for (size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(Shown(Rows(*up)[i], "state"), !all[i]->Icon_Left.empty()) << all[i]->Id;

  struct Effect {
    int id;
    int customers, staff;  // what the purchase adds
    bool furniture;
  };
  // Table order: 1 a customer, 2 a clerk, 3 a customer, 4 a counter with two customers.
  const Effect effects[] = {{1, 1, 0, false}, {2, 0, 1, false}, {3, 1, 0, false}, {4, 2, 0, true}};
  CustomerPointManager* points = CustomerPointManager::I();
  ASSERT_NE(points, nullptr);
  for (const Effect& e : effects) {
    SCOPED_TRACE(e.id);
    ASSERT_EQ(up->shown.front()->Id, e.id);
    const int capacity = GameData::MaxCustonmerNum();
    const int counters = points->GetcustomerPointMonoNum();
    const size_t staff = NPCManager::I()->receptionMonos.size();
    const BigDecimal gold = GameData::gold();
    BuyFirst(*up);
    EXPECT_EQ(GameData::gold(), gold - all[size_t(e.id - 1)]->Cost);
    app->StepSeconds(2.5);  // the new people's models load
    EXPECT_EQ(GameData::MaxCustonmerNum(), capacity + e.customers);
    EXPECT_EQ(NPCManager::I()->receptionMonos.size(), staff + size_t(e.staff));
    EXPECT_EQ(points->GetcustomerPointMonoNum() > counters, e.furniture) << "the new counter serves";
    EXPECT_EQ(up->shown.size(), all.size() - size_t(e.id)) << "the bought row is gone";
  }
  // Every customer the capacity allows walks in.
  app->StepSeconds(5.0);
  EXPECT_GE(int(CustomerManager::I()->customerMonos.size()), GameData::MaxCustonmerNum() - 1);

  while (!up->shown.empty()) BuyFirst(*up);
  EXPECT_EQ(GameData::upGradeDatas().size(), all.size());
  // Each purchase is one analytics event and one short tap.
  EXPECT_EQ(UpgradeEvents(), int(all.size()));
  EXPECT_EQ(Taps(), int(all.size()));
  EXPECT_FALSE(NodeOf(*up, "content/list")->activeSelf());
  EXPECT_TRUE(NodeOf(*up, "content/empty")->activeSelf());
  EXPECT_EQ(NodeOf(*up, "content/empty")->GetComponent<engine::ui::Text>()->text, GameConst::UpgradesMax());
}

TEST_F(UpgradePageTest, AnUnaffordableRowDoesNothingAndPricesFollowTheGold) {
  const std::vector<const UpgradeConfig*> all = ConfigManager::GetUpgradeConfigs(1);
  // Enough for the first row and the second (the clerk), not for the fourth; the third is
  // cheaper than the second. Prices from the table, which balance tuning changes.
  ASSERT_GE(all.size(), 4u);
  const BigDecimal first = all[0]->Cost, second = all[1]->Cost, third = all[2]->Cost;
  ASSERT_LT(third, second);
  ASSERT_GT(all[3]->Cost, first + second);
  GameData::SetCurGold(first + second);
  UpgradePage* up = Open();
  std::vector<engine::GameObject*> rows = Rows(*up);
  const engine::Color white(1, 1, 1, 1), red(1, 0, 0, 1);
  EXPECT_TRUE(Shown(rows[1], "btnBuy/bg1"));
  EXPECT_EQ(Ink(rows[1], "btnBuy/Obj/txtGold"), white);
  EXPECT_FALSE(Shown(rows[3], "btnBuy/bg1")) << all[3]->Cost.ToString() << " is out of reach";
  EXPECT_TRUE(Shown(rows[3], "btnBuy/bg2"));
  EXPECT_EQ(Ink(rows[3], "btnBuy/Obj/txtGold"), red);

  // A tap on the unaffordable row changes nothing.
  ASSERT_TRUE(PressNode(rows[3]->transform().Find("btnBuy")->gameObject()));
  app->StepFrames(2);
  EXPECT_EQ(GameData::gold(), first + second);
  EXPECT_TRUE(GameData::upGradeDatas().empty());
  EXPECT_EQ(up->shown.size(), all.size());
  EXPECT_EQ(UpgradeEvents(), 0);
  EXPECT_EQ(Taps(), 0);

  // Buying the first leaves the clerk's price: it stays white; after it, red.
  BuyFirst(*up);
  rows = Rows(*up);
  ASSERT_EQ(up->shown.front()->Id, 2);
  EXPECT_EQ(Ink(rows[0], "btnBuy/Obj/txtGold"), white);
  BuyFirst(*up);
  rows = Rows(*up);
  ASSERT_EQ(up->shown.front()->Id, 3);
  EXPECT_EQ(GameData::gold(), BigDecimal(0));
  EXPECT_EQ(Ink(rows[0], "btnBuy/Obj/txtGold"), red) << "the gold change drew the rows again";
  EXPECT_TRUE(Shown(rows[0], "btnBuy/bg2"));
  // The gold coming in turns it white again without reopening.
  GameData::AddGold(third);
  app->StepFrame();
  EXPECT_EQ(Ink(Rows(*up)[0], "btnBuy/Obj/txtGold"), white);

  // The close button takes the page away.
  ASSERT_TRUE(PressNode(*NodeOf(*up, "content/btnClose")));
  app->StepFrame();
  EXPECT_EQ(movingtest::FindPage<UpgradePage>(), nullptr);
}

}  // namespace
