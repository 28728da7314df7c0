#include <gtest/gtest.h>

#include <set>

#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerMono.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/OrderManager.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

// One draw after another, with every weight expected after each.
struct WeightStep {
  int drawn;
  std::vector<float> after;
};
void ExpectWeightsAfterDraws(CustomerManager& m, const std::vector<WeightStep>& steps) {
  for (const WeightStep& s : steps) {
    m.ReweighAfterDraw(s.drawn);
    EXPECT_EQ(m.LastRandID, s.drawn);
    for (size_t i = 0; i < s.after.size(); ++i)
      EXPECT_FLOAT_EQ(m.GetConfigs[i].RandValue, s.after[i]) << s.drawn << " " << i;
  }
}

TEST(CustomerWeights, TheDrawnCommodityLosesAndTheLastEntryBalances) {
  engine::World world;
  CustomerManager* m = GameObject::Create("CustomerManager")->AddComponent<CustomerManager>();
  m->GetConfigs = {{1, 25}, {2, 25}, {3, 25}, {4, 25}};
  ExpectWeightsAfterDraws(*m, {
                                  {2, {33, 0, 33, 34}},
                                  {4, {41, 8, 41, 9}},  // the last entry drawn: the total falls short of 100
                                  {1, {16, 16, 49, 19}},
                              });
  m->GetConfigs = {{7, 40}};
  m->ReweighAfterDraw(7);
  EXPECT_FLOAT_EQ(m->GetConfigs[0].RandValue, 100);
}

TEST(CustomerWeights, AWeightNeverFallsBelowZero) {
  engine::World world;
  CustomerManager* m = GameObject::Create("CustomerManager")->AddComponent<CustomerManager>();
  m->GetConfigs = {{1, 25}, {2, 25}, {3, 25}, {4, 25}};
  // Drawing the last entry twice lifts the others until they add up past 100: the last
  // entry, which takes what is left of 100, has nothing left.
  ExpectWeightsAfterDraws(*m, {
                                  {4, {33, 33, 33, 0}},
                                  {4, {41, 41, 41, 0}},
                                  {1, {16, 49, 49, 0}},
                                  {2, {24, 24, 57, 0}},
                                  {3, {32, 32, 32, 4}},
                              });
}

class CustomersTest : public simtest::SceneTest {
 protected:
  void StartLevel1() {
    ASSERT_NO_FATAL_FAILURE(StartRestaurant(1));
    ASSERT_NE(CustomerManager::I(), nullptr);
    // Customers alone: no staff to take their orders.
    if (NPCManager* staff = NPCManager::I()) GameObject::Destroy(&staff->gameObject());
    // A new player has one customer; two more saved before the ramp's next step make a queue.
    GameData::SetMaxCurstomNum();
    GameData::SetMaxCurstomNum();
  }
  std::vector<CustomerMono*> Customers() const {
    std::vector<CustomerMono*> out;
    for (const auto& r : CustomerManager::I()->customerMonos)
      if (r) out.push_back(r.Get());
    return out;
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f)); }
  static void Deliver(OneOrder& order, int units) {
    for (auto& line : order.orderDatas)
      for (; units > 0 && !line->IsComplete(); --units) line->CurOrderNum += 1;
  }
};

TEST_F(CustomersTest, TheRampSpawnsOnePerSecondUpToTheCountAndEveryoneQueuesAndOrders) {
  StartLevel1();
  const int max = GameData::MaxCustonmerNum();
  ASSERT_EQ(max, 3);
  Frames(3);
  EXPECT_EQ(Customers().size(), 1u);
  Seconds(1.0f);
  EXPECT_EQ(Customers().size(), 2u);
  Seconds(static_cast<float>(max) + 2.0f);
  ASSERT_EQ(static_cast<int>(Customers().size()), max);
  EXPECT_EQ(CustomerManager::I()->count, max + 1);

  // Nothing is unlocked yet: everyone orders the level's first commodity, one line each.
  const int first = LevelManager::I()->commodityConfigs.front()->Id;
  Seconds(20.0f);
  for (CustomerMono* c : Customers()) {
    ASSERT_EQ(c->GetOneOrder()->orderDatas.size(), 1u);
    EXPECT_EQ(c->GetOneOrder()->orderDatas[0]->OrderID, first);
    EXPECT_EQ(c->stateMachine->GetcurrentState(), c->ctrOrder.get());
    // Standing on its own place, every customer has placed its order.
    EXPECT_LT(engine::Vec3::Distance(c->transform().position(), c->CurQueuePoint->Point), 0.3f)
        << c->CustomerID;
    EXPECT_TRUE(OrderManager::I()->GetIsExistOrder(c->GetOneOrder())) << c->CustomerID;
  }
  EXPECT_EQ(static_cast<int>(OrderManager::I()->allOrders.size()), max);
}

TEST_F(CustomersTest, AManyUnitOrderLeavesAfterTheLastUnitTheQueueStepsUpAndAReplacementComesAtOnce) {
  StartLevel1();
  Seconds(static_cast<float>(GameData::MaxCustonmerNum()) + 20.0f);
  std::vector<CustomerMono*> all = Customers();
  ASSERT_GE(all.size(), 2u);
  CustomerMono* front = nullptr;
  for (CustomerMono* c : all)
    if (!front || c->CurQueuePoint->Index > front->CurQueuePoint->Index) front = c;
  CustomerPointMono* counter = front->GetOneOrder()->mono.Get();
  CustomerMono* behind = nullptr;
  for (CustomerMono* c : all)
    if (c != front && c->GetOneOrder()->mono.Get() == counter &&
        (!behind || c->CurQueuePoint->Index > behind->CurQueuePoint->Index))
      behind = c;
  ASSERT_NE(behind, nullptr) << "the level needs two customers at one counter";
  const std::shared_ptr<QueuePoint> frontPoint = front->CurQueuePoint;

  // Three units of one line.
  std::shared_ptr<OneOrder> order = front->GetOneOrder();
  order->orderDatas[0]->OrderNum = 3;
  // A clerk finishes taking it.
  OrderManager::I()->RemoveAllOrders(order);
  Frames(2);
  EXPECT_EQ(front->stateMachine->GetcurrentState(), front->customerWait.get());
  Deliver(*order, 2);
  Seconds(1.0f);
  EXPECT_EQ(front->stateMachine->GetcurrentState(), front->customerWait.get());

  const int countBefore = CustomerManager::I()->count;
  const engine::Ref<CustomerMono> leaving(front);
  Deliver(*order, 1);
  Frames(2);
  EXPECT_EQ(front->stateMachine->GetcurrentState(), front->desCustomer.get());
  EXPECT_FALSE(OrderManager::I()->GetIsExistreceiveOrders(order));
  // The replacement is asked for as it starts walking out, not once it has gone.
  Frames(3);
  EXPECT_TRUE(leaving);
  EXPECT_EQ(CustomerManager::I()->count, countBefore + 1);
  EXPECT_EQ(Customers().size(), all.size());
  // The one behind steps up to the front place in a straight line.
  EXPECT_EQ(behind->CurQueuePoint, frontPoint);
  Seconds(3.0f);
  EXPECT_FALSE(behind->isQueuing);
  EXPECT_LT(engine::Vec3::Distance(behind->transform().position(), frontPoint->Point), 1e-3f);
  // The leaver reaches the exit and is removed.
  Seconds(30.0f);
  EXPECT_FALSE(leaving);
}

TEST_F(CustomersTest, DrawsComeFromTheUnlockedStationsAndANewStationJoinsTheWeights) {
  StartLevel1();
  CustomerManager* m = CustomerManager::I();
  std::vector<engine::Ref<BuildMono>> stations = BuildManager::I()->GetBuildMonos();
  ASSERT_GE(stations.size(), 2u);
  const int firstId = stations[0]->commodityConfig->Id;
  const int secondId = stations[1]->commodityConfig->Id;
  // Nothing unlocked: the level's first commodity, and no weights kept.
  EXPECT_EQ(m->GetRandomCommodity(), LevelManager::I()->commodityConfigs.front());
  EXPECT_TRUE(m->GetConfigs.empty());

  stations[1]->Unlock();
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(m->GetRandomCommodity()->Id, secondId);
    ASSERT_EQ(m->GetConfigs.size(), 1u);
    EXPECT_FLOAT_EQ(m->GetConfigs[0].RandValue, 100);
  }
  // The newcomer is appended after the older entry; draws stay within the open stations.
  stations[0]->Unlock();
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) seen.insert(m->GetRandomCommodity()->Id);
  ASSERT_EQ(m->GetConfigs.size(), 2u);
  EXPECT_EQ(m->GetConfigs[0].id, secondId);
  EXPECT_EQ(m->GetConfigs[1].id, firstId);
  EXPECT_EQ(seen, (std::set<int>{firstId, secondId}));
}

TEST_F(CustomersTest, AnUnknownTargetTypeIsRefused) {
  StartLevel1();
  Frames(3);
  ASSERT_FALSE(Customers().empty());
  EXPECT_THROW(Customers()[0]->GetTargetPosition(static_cast<Ctr_MoveType>(5)), std::invalid_argument);
}

}  // namespace
