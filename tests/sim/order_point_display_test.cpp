// Units put down on an order point show there, and a pickup shows what is left.
#include <gtest/gtest.h>

#include "game/config/CommodityConfig.h"
#include "game/sim/LevelManager.h"
#include "game/sim/OrderData.h"
#include "game/sim/ProDuctItem.h"
#include "game/sim/TakeOrderPointManager.h"
#include "sim_fixture.h"

namespace {

// The fixture runs a whole restaurant and works on its first order point, with units built by hand
// instead of made by staff. StartLevel must come before the other helpers: until it has run, point
// is null and commodities is empty.
class OrderPointDisplay : public simtest::SceneTest {
 protected:
  void StartLevel(int level) {
    ASSERT_NO_FATAL_FAILURE(StartRestaurant(level));
    ASSERT_NE(TakeOrderPointManager::I(), nullptr);
    ASSERT_FALSE(TakeOrderPointManager::I()->takeOrderPointMonos.empty());
    point = TakeOrderPointManager::I()->takeOrderPointMonos[0].Get();
    commodities = LevelManager::I()->commodityConfigs;
    ASSERT_GE(commodities.size(), 2u);
  }
  // Each call makes a new order line, so two units for the same customer and commodity still hold
  // different OrderData objects, and the tests compare those by pointer. The perfect argument goes
  // into isUnperfect unchanged, and a commodity index past the end throws from at().
  std::shared_ptr<ProDuctItemData> Unit(int customer, size_t commodity, bool perfect, int price) {
    auto line = std::make_shared<OrderData>();
    line->OrderID = commodities.at(commodity)->Id;
    line->CustomerID = customer;
    return std::make_shared<ProDuctItemData>(ProDuctItemData{.mono = engine::Ref<CustomerPointMono>(point),
                                                             .orderdata = line,
                                                             .isUnperfect = perfect,
                                                             .reward = BigDecimal(price)});
  }
  // What the point's display shows: the unit's line and price; none while nothing shows.
  const ProDuctItem* Shown() const {
    // A missing display and a hidden one both count as nothing shown, so callers that need the
    // object itself to be gone must check Display() as well.
    engine::GameObject* go = point->Display();
    return go && go->activeInHierarchy() ? go->GetComponent<ProDuctItem>() : nullptr;
  }
  void PutDown(const std::shared_ptr<ProDuctItemData>& unit, bool car) {
    if (car)
      TakeOrderPointManager::I()->AddProDuctItemData(unit);
    else
      TakeOrderPointManager::I()->AddOrderData(unit);
    // The unit is recorded with the manager before the point is asked to display it. The frames
    // that follow give the display time to appear.
    point->CreatFootPrefab(unit);
    Frames(2);
  }

  CustomerPointMono* point = nullptr;
  std::vector<const CommodityConfig*> commodities;
};

TEST_F(OrderPointDisplay, AWalkingRestaurantsPointShowsTheNewestUnitAndEmptiesWithTheLastPickup) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(3));
  const auto a = Unit(1, 0, false, 10), b = Unit(2, 1, true, 25);
  PutDown(a, false);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->orderData, a->orderdata);
  // Under the point's "MoneyPos", with the unit's product model on it.
  EXPECT_EQ(point->Display()->transform().parent(), point->MoneyPos());
  ASSERT_NE(Shown()->productHandle, nullptr);
  EXPECT_NE(Shown()->productHandle->Result(), nullptr);
  PutDown(b, false);
  EXPECT_EQ(Shown()->orderData, b->orderdata);

  // The oldest goes first; what stays shows with its own look and price.
  point->SetIsProPresent(true);
  // The pickup is described by look and price, and it must hand back the very unit that was put
  // down, not an equal copy.
  EXPECT_EQ(point->GetOrderData(a->isUnperfect, a->reward), a);
  Frames(2);
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->orderData, b->orderdata);
  EXPECT_TRUE(Shown()->isUnperfect);
  EXPECT_EQ(Shown()->reward, b->reward);
  // One unit is left, so the flag stays set; it clears below, once b has gone too.
  EXPECT_TRUE(point->IsProPresent);
  EXPECT_EQ(point->GetOrderData(b->isUnperfect, b->reward), b);
  Frames(2);
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_EQ(point->Display(), nullptr);
  EXPECT_FALSE(point->IsProPresent);
}

TEST_F(OrderPointDisplay, ACarPickupTakesOneUnitOfTheLineAndTheDisplayHidesWhenNoneIsLeft) {
  ASSERT_NO_FATAL_FAILURE(StartLevel(4));
  // The first two units share customer 1 and the same commodity, so only the look and the price
  // (30 against 12) tell them apart.
  const auto perfect = Unit(1, 0, true, 30), plain = Unit(1, 0, false, 12), other = Unit(2, 1, false, 40);
  for (const auto& u : {perfect, plain, other}) PutDown(u, true);
  ASSERT_EQ(point->CarorderDatas.size(), 3u);
  EXPECT_EQ(Shown()->orderData, other->orderdata);
  point->SetIsProPresent(true);

  // The plain unit of customer 1's line is picked up: only it goes.
  point->GetOrderData(*plain->orderdata, false, plain->reward);
  Frames(2);
  // The units left keep their order, so the newest is still other and the display does not change.
  EXPECT_EQ(point->CarorderDatas, (std::vector<std::shared_ptr<ProDuctItemData>>{perfect, other}));
  EXPECT_EQ(Shown()->orderData, other->orderdata);
  EXPECT_EQ(Shown()->reward, other->reward);
  point->GetOrderData(*perfect->orderdata, true, perfect->reward);
  point->GetOrderData(*other->orderdata, false, other->reward);
  Frames(2);
  EXPECT_TRUE(point->CarorderDatas.empty());
  EXPECT_EQ(Shown(), nullptr);
  EXPECT_FALSE(point->IsProPresent);
  // A unit put down again shows again.
  PutDown(Unit(3, 1, false, 5), true);
  // Emptying the point must not leave it unable to display, so a later unit has to bring the
  // display back.
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->orderData->CustomerID, 3);
}

}  // namespace
