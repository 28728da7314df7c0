#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/OrderData.h"
#include "game/sim/TakeOrderPointManager.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec3;

// A customer that only records where it was sent.
class FakeWalker : public QueueWalker {
 public:
  void MoveToTarget(Vec3 position) override { moves.push_back(position); }
  std::vector<Vec3> moves;
};

class PlacesTest : public simtest::SceneTest {
 protected:
  // A manager object with the reserved child and `n` counters, 3 apart along x.
  CustomerPointManager* MakeCounters(int n) {
    GameObject* root = GameObject::Create("CustomerPointManager");
    GameObject::Create("Reserved", root);
    for (int i = 0; i < n; ++i) {
      GameObject* counter = GameObject::Create("Counter", root);
      counter->transform().SetPosition({3.0f * i, 0, 0});
      GameObject::Create("SalesPrePos", counter)->transform().SetLocalPosition({0, 0, 1});
      GameObject::Create("Pos", counter);
      GameObject::Create("MoneyPos", counter);
    }
    auto* m = root->AddComponent<CustomerPointManager>();
    m->Init();
    return m;
  }
  FakeWalker* Walker() { return GameObject::Create("Customer")->AddComponent<FakeWalker>(); }
  // What a customer does on arrival: claims the chosen counter's first free point.
  CustomerPointMono* Arrive(CustomerPointManager& m, FakeWalker* w) {
    CustomerPointMono* c = m.GetCustomerMono(engine::Ref<QueueWalker>(w));
    w->CurQueuePoint = c->GetQueue();
    c->Placeholder(engine::Ref<QueueWalker>(w), w->CurQueuePoint);
    return c;
  }
};

TEST_F(PlacesTest, CustomersSpreadOverCountersAndQueuesGrowOneStepAtATime) {
  Start();
  CustomerPointManager* m = MakeCounters(2);
  ASSERT_EQ(m->GetcustomerPointMonoNum(), 2);
  CustomerPointMono* c1 = m->customerPointMonos[0].Get();
  CustomerPointMono* c2 = m->customerPointMonos[1].Get();
  EXPECT_EQ(c1->PointMonoID, 1);
  EXPECT_EQ(c2->PointMonoID, 2);
  const std::vector<CustomerPointMono*> want = {c1, c2, c1, c2, c1};
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(Arrive(*m, Walker()), want[i]) << "customer " << i;
    // A queue is only one place longer than the customers it holds: nothing grows early.
    EXPECT_LE(c1->queuePoints.size(), 3u);
  }
  ASSERT_EQ(c1->queuePoints.size(), 3u);
  EXPECT_EQ(c2->queuePoints.size(), 2u);
  // Front highest, last 0; each place one step behind the one before.
  EXPECT_EQ(c1->queuePoints[0]->Index, 2);
  EXPECT_EQ(c1->queuePoints[1]->Index, 1);
  EXPECT_EQ(c1->queuePoints[2]->Index, 0);
  EXPECT_EQ(c1->queuePoints[0]->Point, (Vec3{0, 0, 1}));
  EXPECT_EQ(c1->queuePoints[2]->Point, (Vec3{0, 0, 3}));
  // The first-counter query for the car window sees its front held.
  EXPECT_EQ(m->GetCustomerMono(), nullptr);
  c1->ChangeQueuePoint(true);
  EXPECT_EQ(m->GetCustomerMono(), c1);
}

TEST_F(PlacesTest, QueueStepsUpWhenTheFrontCustomerLeaves) {
  Start();
  CustomerPointManager* m = MakeCounters(1);
  CustomerPointMono* c = m->customerPointMonos[0].Get();
  FakeWalker* a = Walker();
  FakeWalker* b = Walker();
  FakeWalker* d = Walker();
  for (FakeWalker* w : {a, b, d}) Arrive(*m, w);
  const auto p0 = c->queuePoints[0], p1 = c->queuePoints[1], p2 = c->queuePoints[2];
  ASSERT_EQ(b->CurQueuePoint, p1);

  c->LeavePlaceholder(engine::Ref<QueueWalker>(a), a->CurQueuePoint);
  c->CustomerMoveForward();
  EXPECT_EQ(b->CurQueuePoint, p0);
  EXPECT_EQ(d->CurQueuePoint, p1);
  ASSERT_EQ(b->moves.size(), 1u);
  EXPECT_EQ(b->moves[0], p0->Point);
  ASSERT_EQ(d->moves.size(), 1u);
  EXPECT_EQ(d->moves[0], p1->Point);
  EXPECT_FALSE(p0->isFree);
  EXPECT_FALSE(p1->isFree);
  EXPECT_TRUE(p2->isFree);
  EXPECT_EQ(c->GetQueue(), p2);
}

TEST_F(PlacesTest, LevelCountersAndFurnitureThatComesWithItsUpgrade) {
  Start();
  LoadLevel("Level1");
  GameObject* root = Root("CustomerPointManager");
  ASSERT_NE(root, nullptr);
  auto* m = root->AddComponent<CustomerPointManager>();
  m->Init();
  const int plain = m->GetcustomerPointMonoNum();
  ASSERT_GE(plain, 1);
  ASSERT_EQ(m->furnitureMonos.size(), 2u);

  // Fill every plain counter's front so the next customer would queue behind.
  for (const auto& ref : m->customerPointMonos) ref->queuePoints[0]->isFree = false;

  // Upgrade 4 is level 1's first furniture row.
  GameData::AddGradeData(4);
  m->LockFurnitureMono(4);
  ASSERT_GT(m->GetcustomerPointMonoNum(), plain);
  CustomerPointMono* added = m->customerPointMonos[plain].Get();
  EXPECT_TRUE(added->gameObject().activeInHierarchy());
  EXPECT_EQ(added->PointMonoID, plain);  // ordinals continue from the count at unlock
  EXPECT_EQ(m->GetCustomerMono(engine::Ref<QueueWalker>()), added);

  engine::LogCapture log;
  m->LockFurnitureMono(999);
  EXPECT_TRUE(log.Contains("家具ID有误999"));
}

TEST_F(PlacesTest, BoughtFurnitureIsThereAtTheNextStart) {
  Start();
  GameData::AddGradeData(12);  // level 1's second furniture row
  LoadLevel("Level1");
  auto* m = Root("CustomerPointManager")->AddComponent<CustomerPointManager>();
  m->Init();
  int unlocked = 0;
  for (const auto& [obj, ref] : m->furnitureMonos) {
    EXPECT_EQ(ref->isUnlock, ref->FurnitureID == 12);
    EXPECT_EQ(ref->gameObject().activeSelf(), ref->isUnlock);
    unlocked += ref->isUnlock;
  }
  EXPECT_EQ(unlocked, 1);
}

TEST_F(PlacesTest, OrderPointNearestTheClerkUnlessItHoldsAProduct) {
  Start();
  GameData::playerData->level = 3;  // a level with order points
  LoadLevel("Level3");
  GameObject* root = Root("TakeOrderPointManager");
  ASSERT_NE(root, nullptr);
  auto* m = root->AddComponent<TakeOrderPointManager>();
  m->Init();
  ASSERT_GE(m->takeOrderPointMonos.size(), 2u);
  CustomerPointMono* first = m->takeOrderPointMonos[0].Get();
  CustomerPointMono* second = m->takeOrderPointMonos[1].Get();
  ASSERT_NE(second->Pos(), nullptr);
  const Vec3 nearSecond = second->Pos()->position();
  EXPECT_EQ(m->GetCustomerPointMono(nearSecond), second);
  second->SetIsProPresent(true);
  EXPECT_EQ(m->GetCustomerPointMono(nearSecond), first);
  for (const auto& p : m->takeOrderPointMonos) p->SetIsProPresent(true);
  EXPECT_EQ(m->GetCustomerPointMono(nearSecond), second);
}

std::shared_ptr<ProDuctItemData> Unit(CustomerPointMono* point, int customer, int commodity) {
  auto line = std::make_shared<OrderData>();
  line->CustomerID = customer;
  line->OrderID = commodity;
  auto item = std::make_shared<ProDuctItemData>();
  item->mono = engine::Ref<CustomerPointMono>(point);
  item->orderdata = line;
  return item;
}

TEST_F(PlacesTest, UnitsWaitOnOrderPointsUntilPickedUp) {
  Start();
  GameData::playerData->level = 3;
  LoadLevel("Level3");
  auto* m = Root("TakeOrderPointManager")->AddComponent<TakeOrderPointManager>();
  m->Init();
  CustomerPointMono* point = m->takeOrderPointMonos[0].Get();

  // Single-counter levels: first in, first out, on the point and in the pickup queue.
  auto a = Unit(point, 1, 5), b = Unit(point, 2, 6);
  m->AddOrderData(a);
  m->AddOrderData(b);
  point->SetIsProPresent(true);
  EXPECT_EQ(m->GetOneOrderData(), a);
  EXPECT_EQ(point->GetOrderData(false, BigDecimal(1)), a);
  EXPECT_TRUE(point->IsProPresent);
  EXPECT_EQ(point->CurOrderData, b->orderdata);
  EXPECT_EQ(point->GetOrderData(false, BigDecimal(1)), b);
  EXPECT_FALSE(point->IsProPresent);
  EXPECT_EQ(m->GetOneOrderData(), b);
  EXPECT_EQ(m->GetOneOrderData(), nullptr);

  // Car levels: a pickup drops the customer's units of that commodity only, and the
  // registry hands out the first unit of a customer whatever its commodity.
  auto c1 = Unit(point, 7, 5), c2 = Unit(point, 7, 6), d = Unit(point, 8, 5);
  for (const auto& u : {c1, c2, d}) m->AddProDuctItemData(u);
  point->SetIsProPresent(true);
  point->GetOrderData(*c1->orderdata, false, BigDecimal(1));
  EXPECT_EQ(point->CarorderDatas, (std::vector<std::shared_ptr<ProDuctItemData>>{c2, d}));
  EXPECT_TRUE(point->IsProPresent);
  EXPECT_EQ(m->GetCorrespondingOneOrderData(*c2->orderdata), c1);
  EXPECT_EQ(m->GetCorrespondingOneOrderData(*c2->orderdata), c2);
  EXPECT_EQ(m->GetCorrespondingOneOrderData(*c2->orderdata), nullptr);
  point->GetOrderData(*c2->orderdata, false, BigDecimal(1));
  point->GetOrderData(*d->orderdata, false, BigDecimal(1));
  EXPECT_FALSE(point->IsProPresent);
}

}  // namespace
