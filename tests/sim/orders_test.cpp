/*
 * Drives orders by hand from waiting to paid, without customers or staff acting on them in the
 * test code. An order is sent, claimed by a clerk, moved to the received orders, and then handed
 * out unit by unit to production slots. A finished unit is delivered through its line, which
 * raises the line's count, pays gold and shows a price tag at the counter. The tests keep pointers
 * to the lines they put into orders, so they can watch the counters change as the managers work.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/GameCommon.h"
#include "game/sim/OrderManager.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

std::shared_ptr<OrderData> Line(int commodity, int units) {
  auto l = std::make_shared<OrderData>();
  l->OrderID = commodity;
  l->OrderNum = units;
  return l;
}

// The order shares its lines with the caller, so a test can keep a line and read its counters
// after the managers have used it.
std::shared_ptr<OneOrder> Order(std::vector<std::shared_ptr<OrderData>> lines) {
  auto o = std::make_shared<OneOrder>();
  o->orderDatas = std::move(lines);
  return o;
}

class OrdersTest : public simtest::SceneTest {
 protected:
  // Level 1 with station 0 unlocked and three slots open, the others locked.
  void SetUp() override {
    SceneTest::SetUp();
    Start();
    commodities = GameCommon::LevelCommodityConfigs(1);
    std::vector<int32_t> ids;
    for (const CommodityConfig* c : commodities) ids.push_back(c->Id);
    GameData::InitLevelPlayerData(ids);
    // Station 0's record is written after the level's records are made and before BuildManager
    // starts. The tests then expect slots 0 to 2 to be open without calling Unlock.
    GameData::SetBuildData(
        {.index = 0, .isUnlock = true, .lv = 3, .curProductionCount = 3, .unlockProductionMonos = {0, 1, 2}});
    LoadLevel("Level1");
    builds = Root("BuildManager")->AddComponent<BuildManager>();
    builds->Init();
    orders = Root("OrderManager")->AddComponent<OrderManager>();
    orders->Init();
    counters = Root("CustomerPointManager")->AddComponent<CustomerPointManager>();
    counters->Init();
  }

  std::vector<const CommodityConfig*> commodities;
  BuildManager* builds = nullptr;
  OrderManager* orders = nullptr;
  CustomerPointManager* counters = nullptr;
};

TEST_F(OrdersTest, ClerksTakeDifferentOrdersAndAPeekDoesNotClaim) {
  // Both orders have the same content, so only a pointer comparison shows which one a clerk was
  // given.
  auto a = Order({Line(commodities[0]->Id, 1)});
  auto b = Order({Line(commodities[0]->Id, 1)});
  orders->SendOrederData(a);
  orders->SendOrederData(b);
  // Passing true only looks: a is returned but stays unlocked, so the next call can still claim
  // it. Each call with false claims one order, giving a, then b, then null.
  EXPECT_EQ(orders->TakeOrder(true), a);
  EXPECT_FALSE(a->IsLockOrder);
  EXPECT_EQ(orders->TakeOrder(false), a);
  EXPECT_EQ(orders->TakeOrder(false), b);
  EXPECT_EQ(orders->TakeOrder(false), nullptr);

  // Taking an order moves it from the waiting orders to the received ones, and DeleteOrder then
  // drops it from there. Order b was claimed but never removed, so it still counts as waiting.
  orders->RemoveAllOrders(a);
  EXPECT_FALSE(orders->GetIsExistOrder(a));
  EXPECT_TRUE(orders->GetIsExistreceiveOrders(a));
  orders->DeleteOrder(a);
  EXPECT_FALSE(orders->GetIsExistreceiveOrders(a));
  EXPECT_TRUE(orders->GetIsExistOrder(b));
}

TEST_F(OrdersTest, UnitsGoOnlyToOpenIdleSlotsOfTheirStation) {
  const int open = commodities[0]->Id, locked = commodities[1]->Id;
  auto lineLocked = Line(locked, 1);
  auto lineOpen = Line(open, 4);
  // The locked line comes first, so a search that stopped at the first line it could not serve
  // would find no slot at all.
  auto first = Order({lineLocked, lineOpen});
  // Adding the order straight to the received ones skips the clerk's part.
  orders->AddReceive(first);
  BuildMono* station = builds->buildMonos[0].Get();

  // The locked station's line does not block the next one; each unit gets its own slot.
  std::vector<ProductionMono*> slots;
  for (int i = 0; i < 3; ++i) {
    std::shared_ptr<OneOrder> got;
    ProductionMono* slot = orders->GetNotAcceOrdersData(got);
    ASSERT_NE(slot, nullptr) << i;
    EXPECT_EQ(got, first);
    EXPECT_EQ(slot->Station(), station);
    // CurOneOrder holds the line being made, not the whole order.
    EXPECT_EQ(slot->CurOneOrder, lineOpen);
    for (ProductionMono* s : slots) EXPECT_NE(s, slot);
    slots.push_back(slot);
  }
  // receiveNum counts units handed to slots, not units finished: three of the four are out, and
  // nothing has been delivered.
  EXPECT_EQ(lineOpen->receiveNum, 3);
  EXPECT_EQ(lineLocked->receiveNum, 0);
  // Every open slot is making: the fourth unit waits, and no closed slot is used.
  std::shared_ptr<OneOrder> got;
  EXPECT_EQ(orders->GetNotAcceOrdersData(got), nullptr);
  // Slot 3 is idle but closed, so being idle is not enough for a slot to get work.
  EXPECT_FALSE(station->productionMonos[3]->IsOpen());
  EXPECT_TRUE(station->productionMonos[3]->IsIdle());

  // Finishing a unit returns its line and frees the slot. With the other two still busy, the
  // fourth unit can only go to this same slot, which brings receiveNum to 4, the full OrderNum.
  EXPECT_EQ(slots[1]->BulidOver(), lineOpen);
  EXPECT_EQ(orders->GetNotAcceOrdersData(got), slots[1]);
  EXPECT_EQ(lineOpen->receiveNum, 4);
  EXPECT_FALSE(lineOpen->IsCanReceive());
  // All three slots are idle again, so the null below is not for want of a slot. The locked line
  // still has a unit to make, but its station cannot take it.
  for (ProductionMono* s : slots) s->BulidOver();
  EXPECT_EQ(orders->GetNotAcceOrdersData(got), nullptr);  // nothing left to hand out
}

// The string on the price tag shown (active) under `money`; "?" when there is none.
std::string TagText(engine::Transform* money) {
  // Inactive tags of the same name are passed over, so the text comes from the first tag on show.
  // A shown tag without a text renderer also gives "?".
  for (int i = 0; i < money->childCount(); ++i) {
    engine::Transform* tag = money->GetChild(i);
    if (tag->gameObject().name() != "pricetagAni" || !tag->gameObject().activeSelf()) continue;
    engine::Transform* text = tag->Find("Tag/Text");
    const engine::Renderer* r = text ? text->gameObject().GetComponent<engine::Renderer>() : nullptr;
    return r ? r->data.text : "?";
  }
  return "?";
}

TEST_F(OrdersTest, EachDeliveredUnitCreditsItsExactPriceOnceAndTheBoostMultipliesIt) {
  auto line = Line(commodities[0]->Id, 2);
  CustomerPointMono* counter = counters->customerPointMonos[0].Get();
  line->pointmono = engine::Ref<CustomerPointMono>(counter);
  int changes = 0;
  // The listener counts the notifications and checks that each one passes this very line, not a
  // copy.
  line->OnDataChanged.AddListener([&](const OrderData& l) {
    ++changes;
    EXPECT_EQ(&l, line.get());
  });
  BuildMono* station = builds->buildMonos[0].Get();
  const BigDecimal price = station->GetCurGoodsPrice(false, false, ModelType::None);

  const BigDecimal before = GameData::gold();
  line->MakeOverOne(true, price);
  EXPECT_EQ(GameData::gold(), before + price);
  EXPECT_EQ(line->CurOrderNum, 1);
  EXPECT_EQ(line->GetCurRemainOrderNum(), 1);
  EXPECT_EQ(changes, 1);
  Frames(3);
  // The price tag shows at the counter, and credits nothing more while it does.
  engine::Transform* money = counter->MoneyPos();
  ASSERT_NE(money, nullptr);
  ASSERT_NE(money->Find("pricetagAni"), nullptr);
  EXPECT_EQ(TagText(money), GetGameGoldText(price));
  EXPECT_EQ(GameData::gold(), before + price);
  // This wait covers the rest of the tag's time on show, so a second payment made when the tag
  // goes away would be caught here.
  Frames(70);
  EXPECT_EQ(GameData::gold(), before + price);

  GameData::SetBoostRemainTime(60.0f);
  // The caller passes the plain price of 10; the boost is applied inside MakeOverOne, and the tag
  // must show the multiplied amount that was paid.
  line->MakeOverOne(false, BigDecimal(10));
  const BigDecimal boosted = BigDecimal(10) * BigDecimal(GameConst::AdDouble());
  EXPECT_EQ(GameData::gold(), before + price + boosted);
  Frames(3);
  EXPECT_EQ(TagText(money), GetGameGoldText(boosted));
  // Two of two units are delivered, so the line is complete, and so is an order holding just that
  // line. An order with no lines counts as complete too.
  EXPECT_TRUE(line->IsComplete());
  EXPECT_TRUE(Order({line})->IsComplete());
  EXPECT_TRUE(Order({})->IsComplete());
}

// Moving on resets the gold before the old restaurant is unloaded; a unit it finishes in
// between must not pay into the next restaurant.
TEST_F(OrdersTest, AUnitFinishedAfterMovingOnPaysNothingIntoTheNextRestaurant) {
  auto line = Line(commodities[0]->Id, 2);
  line->pointmono = engine::Ref<CustomerPointMono>(counters->customerPointMonos[0].Get());
  GameData::AddLevel();
  ASSERT_EQ(GameData::level(), 2);
  // The gold is read after AddLevel because moving on changes it; a value read earlier would be no
  // baseline for the checks below.
  const BigDecimal opening = GameData::gold();
  line->MakeOverOne(true, BigDecimal(1000));
  EXPECT_EQ(GameData::gold(), opening);
  // The late unit still counts towards its line even though it pays nothing.
  EXPECT_EQ(line->CurOrderNum, 1);

  // The same line is used again, so the only thing that changes between the unpaid and the paid
  // delivery is this Init call.
  orders->Init();  // the new restaurant's own orders pay again
  line->MakeOverOne(true, BigDecimal(1000));
  EXPECT_EQ(GameData::gold(), opening + BigDecimal(1000));
  Frames(70);  // both price tags come and go
  EXPECT_EQ(GameData::gold(), opening + BigDecimal(1000));
}

TEST_F(OrdersTest, APerfectUnitsTagRisesWithTheSecondAnimationAPlainOnesWithTheFirst) {
  // Three units are ordered and two delivered, so the line is still incomplete when the test ends.
  auto line = Line(commodities[0]->Id, 3);
  CustomerPointMono* counter = counters->customerPointMonos[0].Get();
  line->pointmono = engine::Ref<CustomerPointMono>(counter);
  engine::Transform* money = counter->MoneyPos();
  ASSERT_NE(money, nullptr);
  // Perfect first: the pooled tag that comes back for the plain unit has played the other one.
  for (const auto& [perfect, state] : {std::pair{true, "pricetagup2"}, std::pair{false, "pricetagup"}}) {
    line->MakeOverOne(perfect, BigDecimal(5));
    Frames(3);
    const engine::Animator* shown = nullptr;
    for (engine::Transform* tag : money->children())
      if (tag->gameObject().name() == "pricetagAni" && tag->gameObject().activeSelf())
        shown = tag->gameObject().GetComponentInChildren<engine::Animator>(true);
    ASSERT_NE(shown, nullptr) << perfect;
    EXPECT_EQ(shown->currentState(), state) << perfect;
    // Three frames at 60 a second are about 0.05 seconds, so a reused tag that carried on from its
    // earlier time would exceed the limit.
    EXPECT_LT(shown->stateTime(), 0.1f) << "played from its start";
    // Without this wait the first tag could still be active in the second pass, and the search
    // above keeps the last active tag it meets.
    Frames(70);  // the tag goes back to the pool
  }
}

}  // namespace
