// The drive-through of restaurant 4: the route from its scene, the cars' drives and places,
// their orders, and the reception clerks who serve them at the window.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "engine/anim/Animator.h"
#include "game/config/CommodityConfig.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CarMono.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/SimCounters.h"
#include "game/sim/TakeOrderPointManager.h"
#include "game/sim/staff/Reception.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;
using engine::Vec3;

constexpr int kCarLevel = 4;

class CarsTest : public simtest::SceneTest {
 protected:
  // A new player in the drive-through restaurant, its level row changed by `edit`.
  void StartCars(const std::function<void(nlohmann::json&)>& edit = {}) {
    std::map<std::string, std::string> overrides;
    if (edit) {
      nlohmann::json levels = nlohmann::json::parse(simtest::ShippedTables().at("level"));
      for (auto& row : levels)
        if (row["Id"] == kCarLevel) edit(row);
      overrides["level"] = levels.dump();
    }
    Start(overrides);
    GameData::playerData->level = kCarLevel;
    GameObject* go = GameObject::Create("LevelManager");
    GameObject::DontDestroyOnLoad(go);
    auto h = go->AddComponent<LevelManager>()->Init();
    for (int i = 0; i < 60 && !h.IsDone(); ++i) Frame();
    ASSERT_TRUE(h.IsDone());
    m = CustomerManager::I();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->isSpecial);
    ASSERT_NE(m->CustomerOrder, nullptr);
    ASSERT_NE(m->CustomerPickupPoint, nullptr);
  }
  void NoStaff() {
    if (NPCManager* staff = NPCManager::I()) GameObject::Destroy(&staff->gameObject());
  }
  // Unlocks the first `n` stations with a slot each.
  void OpenStations(size_t n) {
    std::vector<engine::Ref<BuildMono>> stations = BuildManager::I()->GetBuildMonos();
    ASSERT_GE(stations.size(), n);
    for (size_t i = 0; i < n; ++i) {
      if (stations[i]->isUnlock) continue;
      stations[i]->Unlock();
      stations[i]->productionMonos.at(0)->Open();
    }
  }
  std::vector<CarMono*> Cars() const {
    std::vector<CarMono*> out;
    for (const auto& r : m->carMonos)
      if (r) out.push_back(r.Get());
    return out;
  }
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f)); }
  static float Off(const CarMono* car, const std::shared_ptr<QueuePoint>& p) {
    return Vec3::Distance(car->transform().position(), p->Point);
  }
  // Takes every car off the route and frees its points: the route for hand-made cars.
  void ClearRoute() {
    Frames(3);  // the first car has loaded
    for (CarMono* c : Cars()) GameObject::Destroy(&c->gameObject());
    Frame();
    m->carMonos.clear();
    for (const auto& p : m->movePoints) p->isFree = true;
  }
  // A car with no machine, listed at the back of the route's cars.
  CarMono* HandMadeCar(int id) {
    auto* car = GameObject::Create("car")->AddComponent<CarMono>();
    car->CustomerID = id;
    m->carMonos.emplace_back(car);
    return car;
  }

  CustomerManager* m = nullptr;
};

TEST_F(CarsTest, TheRouteIsTheManagersChildrenInOrderWithItsNamedPoints) {
  ASSERT_NO_FATAL_FAILURE(StartCars());
  const engine::Transform& t = m->transform();
  ASSERT_EQ(m->movePoints.size(), static_cast<size_t>(t.childCount()));
  std::vector<std::shared_ptr<QueuePoint>> holding;
  for (int i = 0; i < t.childCount(); ++i) {
    const engine::Transform* child = t.GetChild(i);
    EXPECT_LT(Vec3::Distance(m->movePoints[i]->Point, child->position()), 1e-4f)
        << child->gameObject().name();
    if (child->gameObject().name() == "CustomerOrder") {
      EXPECT_EQ(m->CustomerOrder, m->movePoints[i]);
    }
    if (child->gameObject().name() == "CustomerPickup") {
      EXPECT_EQ(m->CustomerPickupPoint, m->movePoints[i]);
    }
    if (child->gameObject().CompareTag("HoldingPoint")) holding.push_back(m->movePoints[i]);
  }
  EXPECT_EQ(m->queuePoints, holding);
  ASSERT_GE(holding.size(), 2u);
  EXPECT_EQ(m->GetStartPoint(), m->movePoints.front());
  EXPECT_EQ(m->GetEndQueuePoint(), m->movePoints.back());
  EXPECT_EQ(&m->StartPos->transform(), t.GetChild(0));
  EXPECT_EQ(m->CallAni.size(), static_cast<size_t>(GameObject::Find("XDwindow")->transform().childCount()));

  // A stretch runs in route order, both ends included; backwards or off the route, none.
  const std::vector<Vec3> in = m->GetGotoPoints(m->CustomerOrder, m->GetStartPoint());
  ASSERT_GE(in.size(), 2u);
  EXPECT_EQ(in.front(), m->GetStartPoint()->Point);
  EXPECT_EQ(in.back(), m->CustomerOrder->Point);
  EXPECT_EQ(m->GetGotoPoints(m->CustomerPickupPoint, m->CustomerPickupPoint).size(), 1u);
  EXPECT_TRUE(m->GetGotoPoints(m->GetStartPoint(), m->CustomerOrder).empty());
  EXPECT_TRUE(m->GetGotoPoints(std::make_shared<QueuePoint>(Vec3{}, 0), m->GetStartPoint()).empty());
}

TEST_F(CarsTest, OnlyTheFrontCarTakesThePickupAndOthersMoveUpToTheFurthestFreeHoldingPoint) {
  ASSERT_NO_FATAL_FAILURE(StartCars());
  ClearRoute();
  CarMono* front = HandMadeCar(1);
  CarMono* second = HandMadeCar(2);
  const auto& h1 = m->queuePoints[0];
  const auto& h2 = m->queuePoints[1];

  // While the pickup point is free nobody waits at a holding point.
  EXPECT_EQ(m->GetNextIsPoint(m->CustomerOrder), nullptr);
  EXPECT_EQ(m->GetCustomerPickUpPoint(second), nullptr);
  EXPECT_EQ(m->GetCustomerPickUpPoint(front), m->CustomerPickupPoint);
  EXPECT_FALSE(m->CustomerPickupPoint->isFree);
  EXPECT_EQ(m->GetCustomerPickUpPoint(front), nullptr);

  // The pickup held: from the ordering point the furthest free holding point is taken.
  EXPECT_EQ(m->GetNextIsPoint(m->CustomerOrder), h2);
  EXPECT_FALSE(h2->isFree);
  EXPECT_EQ(m->GetNextIsPoint(m->CustomerOrder), h1);
  EXPECT_EQ(m->GetNextIsPoint(m->CustomerOrder), nullptr);
  // From a holding point only the ones ahead of it count.
  h2->isFree = true;
  EXPECT_EQ(m->GetNextIsPoint(h1), h2);
  h1->isFree = true;
  EXPECT_EQ(m->GetNextIsPoint(h2), nullptr);
  EXPECT_TRUE(h1->isFree);
}

TEST_F(CarsTest, DrivesTakeWholeSecondsAtTheCarsSpeedAndAShortStretchIsAJump) {
  ASSERT_NO_FATAL_FAILURE(StartCars());
  ClearRoute();
  auto* car = GameObject::Create("car")->AddComponent<CarMono>();
  const std::vector<Vec3> way = m->GetGotoPoints(m->CustomerOrder, m->GetStartPoint());
  float length = 0;
  for (size_t i = 1; i < way.size(); ++i) length += Vec3::Distance(way[i - 1], way[i]);

  // A whole number of seconds at an even pace along the route: 2.5 times the speed takes
  // two; a slow car takes a hundred.
  for (const float seconds : {2.0f, 100.0f}) {
    car->IsMoveOk = false;
    car->moveSpeed = length / (seconds + 0.5f);
    car->MoveTargetPos(m->CustomerOrder, m->GetStartPoint(), false);
    EXPECT_FLOAT_EQ(car->driveDuration(), seconds);
    Seconds(seconds / 2);
    EXPECT_FALSE(car->IsMoveOk);
    float covered = 0;
    for (size_t i = 1; i < way.size(); ++i) {
      const float seg = Vec3::Distance(way[i - 1], way[i]);
      const Vec3 p = car->transform().position();
      // The car stands on the route, half its length along.
      if (Vec3::Distance(way[i - 1], p) + Vec3::Distance(p, way[i]) <= seg + 1e-3f) {
        covered += Vec3::Distance(way[i - 1], p);
        break;
      }
      covered += seg;
    }
    EXPECT_NEAR(covered, length / 2, length / 60) << seconds;
    Seconds(seconds / 2);
    Frame();
    EXPECT_TRUE(car->IsMoveOk) << seconds;
    EXPECT_FALSE(car->driving());
    EXPECT_LT(Off(car, m->CustomerOrder), 1e-3f);
  }
  // It faces the way it drove.
  const Vec3 along = (way.back() - way[way.size() - 2]).Normalized();
  EXPECT_GT(Vec3::Dot(car->transform().forward(), along), 0.99f);

  // Shorter than a second's travel: no time at all, the car is there at the next update.
  car->IsMoveOk = false;
  car->moveSpeed = Vec3::Distance(m->CustomerOrder->Point, m->CustomerPickupPoint->Point) * 1.5f;
  car->MoveTargetPos(m->CustomerPickupPoint, m->CustomerOrder, false);
  EXPECT_FLOAT_EQ(car->driveDuration(), 0.0f);
  Frame();
  EXPECT_TRUE(car->IsMoveOk);
  EXPECT_LT(Off(car, m->CustomerPickupPoint), 1e-3f);

  // A drive off the route leaves the car where the road ends, and gone.
  const engine::Ref<CarMono> ref(car);
  car->MoveTargetPos(m->GetEndQueuePoint(), m->CustomerPickupPoint, true);
  Seconds(car->driveDuration() + 0.1f);
  EXPECT_FALSE(ref);
}

TEST_F(CarsTest, ACarWaitsAtTheStartWhileTheOrderingPointIsTaken) {
  ASSERT_NO_FATAL_FAILURE(StartCars());
  NoStaff();
  GameData::SetMaxCurstomNum();  // two cars
  Seconds(5.0f);
  std::vector<CarMono*> cars = Cars();
  ASSERT_EQ(cars.size(), 2u);
  CarMono* first = cars[0];
  CarMono* second = cars[1];
  EXPECT_EQ(first->gameObject().name(), "NPC:1");

  // The first orders at the ordering point while the window calls; the second waits.
  EXPECT_EQ(first->stateMachine->GetcurrentState(), first->carGotoOrder.get());
  EXPECT_LT(Off(first, m->CustomerOrder), 1e-3f);
  ASSERT_NE(first->curOneOrder, nullptr);
  EXPECT_TRUE(OrderManager::I()->GetIsExistOrder(first->curOneOrder));
  for (const auto& a : m->CallAni) EXPECT_TRUE(a->GetBool("IsPlay"));
  EXPECT_FALSE(m->CustomerOrder->isFree);
  EXPECT_EQ(second->stateMachine->GetcurrentState(), second->carWait.get());
  EXPECT_LT(Off(second, m->GetStartPoint()), 1e-3f);
  Seconds(10.0f);
  EXPECT_EQ(second->stateMachine->GetcurrentState(), second->carWait.get());
  EXPECT_LT(Off(second, m->GetStartPoint()), 1e-3f);

  // Its order taken, the first goes straight on to the free pickup point and the second
  // comes up to order.
  OrderManager::I()->RemoveAllOrders(first->curOneOrder);
  Frame();
  for (const auto& a : m->CallAni) EXPECT_FALSE(a->GetBool("IsPlay"));
  EXPECT_EQ(first->stateMachine->GetcurrentState(), first->carGotoDeliveryOrder.get());
  EXPECT_EQ(first->curQueuePoint, m->CustomerPickupPoint);
  Seconds(3.0f);
  EXPECT_LT(Off(first, m->CustomerPickupPoint), 1e-3f);
  EXPECT_EQ(m->GetWaitPickupOrderData(), first->curOneOrder);
  EXPECT_EQ(second->stateMachine->GetcurrentState(), second->carGotoOrder.get());
  EXPECT_LT(Off(second, m->CustomerOrder), 1e-3f);
  EXPECT_TRUE(OrderManager::I()->GetIsExistOrder(second->curOneOrder));
}

TEST_F(CarsTest, ACarOfThreeLinesIsServedCompletelyBeforeItLeavesAndTheNextOneComes) {
  ASSERT_NO_FATAL_FAILURE(StartCars([](nlohmann::json& row) { row["Order_Max"] = "3,100"; }));
  OpenStations(BuildManager::I()->GetBuildMonos().size());
  ASSERT_GT(BuildManager::I()->GetBuildMonos().size(), 3u)
      << "the lines come from Order_Max above 3 stations";
  Seconds(2.0f);
  ASSERT_EQ(Cars().size(), 1u);
  const engine::Ref<CarMono> first(Cars()[0]);
  const int64_t servedBefore = SimCounters::customersServed;

  // Until it leaves the list the car never drives past the pickup point.
  bool left = false;
  std::shared_ptr<OneOrder> order;
  for (int i = 0; i < 60 * 120 && !left; ++i) {
    Frame();
    CarMono* car = first.Get();
    ASSERT_NE(car, nullptr);
    if (!order) order = car->curOneOrder;
    left = std::none_of(m->carMonos.begin(), m->carMonos.end(), [&](const auto& c) { return c == first; });
    if (!left) {
      ASSERT_GE(car->transform().position().z, m->CustomerPickupPoint->Point.z - 1e-3f) << "left unserved";
    }
  }
  ASSERT_TRUE(left) << "the first car was not served within two minutes";
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->orderDatas.size(), 3u);
  std::set<int> commodities;
  for (const auto& line : order->orderDatas) {
    commodities.insert(line->OrderID);
    EXPECT_EQ(line->CurOrderNum, line->OrderNum) << line->OrderID;
    EXPECT_EQ(line->pointmono.Get(), CustomerPointManager::I()->GetdeliveryOrderPoint());
  }
  EXPECT_EQ(commodities.size(), 3u) << "three lines, three commodities";
  EXPECT_FALSE(OrderManager::I()->GetIsExistreceiveOrders(order));
  EXPECT_EQ(SimCounters::customersServed, servedBefore + 1);
  EXPECT_EQ(m->GetWaitPickupOrderData(), nullptr);

  // Its replacement is on its way at once, and the car itself drives off and goes.
  Frames(3);
  EXPECT_EQ(m->count, 3);
  ASSERT_EQ(Cars().size(), 1u);
  EXPECT_EQ(Cars()[0]->CustomerID, 2);
  Seconds(10.0f);
  EXPECT_FALSE(first);
}

TEST_F(CarsTest, AClerkNeverDeliversToAnEmptyPickupPoint) {
  ASSERT_NO_FATAL_FAILURE(StartCars());
  OpenStations(1);
  // Something else holds the pickup point: the car waits at the holding point in front of it.
  m->CustomerPickupPoint->isFree = false;
  Seconds(40.0f);
  ASSERT_EQ(Cars().size(), 1u);
  CarMono* car = Cars()[0];
  const std::shared_ptr<OneOrder> order = car->curOneOrder;
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(car->curQueuePoint, m->queuePoints.back());
  EXPECT_LT(Off(car, m->queuePoints.back()), 1e-3f);
  // The units are made and wait on the order points, undelivered.
  EXPECT_FALSE(TakeOrderPointManager::I()->proDuctItemDatas.empty());
  for (const auto& line : order->orderDatas) EXPECT_EQ(line->CurOrderNum, 0);
  for (const auto& ref : NPCManager::I()->receptionMonos)
    if (auto* clerk = dynamic_cast<Reception*>(ref.Get())) {
      EXPECT_NE(clerk->stateMachine->GetcurrentState(), clerk->deliveryOrder.get());
    }

  // Every unit handed over reaches the car standing at the pickup point.
  int delivered = 0;
  const engine::Ref<CarMono> ref(car);
  for (const auto& line : order->orderDatas)
    line->OnDataChanged.AddListener([&, ref](const OrderData&) {
      ++delivered;
      ASSERT_TRUE(ref);
      EXPECT_LT(Off(ref.Get(), m->CustomerPickupPoint), 1e-3f);
      EXPECT_EQ(m->GetWaitPickupOrderData(), ref->curOneOrder);
    });
  m->CustomerPickupPoint->isFree = true;
  Seconds(40.0f);
  int units = 0;
  for (const auto& line : order->orderDatas) units += line->OrderNum;
  EXPECT_GT(units, 0);
  EXPECT_EQ(delivered, units);
  EXPECT_TRUE(order->IsComplete());
}

TEST_F(CarsTest, CarOrdersHaveAsManyLinesAsTheOpenStationsAllowEachOfAnotherCommodity) {
  ASSERT_NO_FATAL_FAILURE(StartCars());
  NoStaff();
  Frame();
  CarMono car;
  car.CustomerID = 7;
  const CustomerPointMono* window = CustomerPointManager::I()->GetdeliveryOrderPoint();
  struct Case {
    size_t open;
    std::set<size_t> lines;  // every count seen over the draws
  };
  // None open: one line of the level's first commodity. Up to three: 1 … n lines, evenly.
  // More: the level's Order_Max ("1,40|2,35|3,25").
  for (const Case& c : {Case{0, {1}}, Case{2, {1, 2}}, Case{3, {1, 2, 3}}, Case{4, {1, 2, 3}}}) {
    if (c.open) OpenStations(c.open);
    std::set<int> open;
    for (const auto& b : BuildManager::I()->GetBuildMonos())
      if (b->isUnlock) open.insert(b->commodityConfig->Id);
    std::set<size_t> seen;
    for (int i = 0; i < 300; ++i) {
      const std::shared_ptr<OneOrder> order = m->GetSpecialRandomCommodityConfig(&car);
      ASSERT_NE(order, nullptr);
      seen.insert(order->orderDatas.size());
      EXPECT_EQ(order->mono.Get(), window);
      EXPECT_EQ(order->CustomerID, 7);
      std::set<int> ids;
      for (const auto& line : order->orderDatas) {
        ids.insert(line->OrderID);
        EXPECT_EQ(line->CustomerID, 7);
        EXPECT_GE(line->OrderNum, 1);
        if (c.open) {
          EXPECT_TRUE(open.count(line->OrderID)) << line->OrderID;
        } else {
          EXPECT_EQ(line->OrderID, LevelManager::I()->commodityConfigs.front()->Id);
        }
      }
      EXPECT_EQ(ids.size(), order->orderDatas.size()) << "a commodity twice with " << c.open << " open";
    }
    EXPECT_EQ(seen, c.lines) << c.open << " open";
  }
}

}  // namespace
