// The pieces that float over restaurant 1: clocks over workers, bubbles over customers and
// groups of bubbles over cars, asked for by their events, placed over their targets, and gone
// when done, with their target, or with the level.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/UISystem.h"
#include "game/config/CommodityConfig.h"
#include "game/config/GameConst.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/ObjectPool.h"
#include "game/screens/OrderDemand.h"
#include "game/screens/ReckonTimePage.h"
#include "game/shell/CameraManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/OrderData.h"
#include "game/sim/OrderManager.h"
#include "game/sim/staff/WaiterMono.h"
#include "game/util/CoordinateTools.h"
#include "sim/sim_fixture.h"

namespace {

using engine::GameObject;
using engine::ObjectRef;
using engine::Vec2;
using engine::Vec3;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;
namespace eui = engine::ui;

// Tests here ask for pieces through events, step frames, then look for the results in the whole
// world. Nothing is built by calling the pieces directly, so the path from event to overlay to
// pool is covered as well.
class OverlayTest : public simtest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // Registered before a level starts, because StartLevel1 requires the overlay to carry a
    // ReckonTimePage.
    ReckonTimePage::Register();
    // The UI and the engine's screen hold separate sizes. They are set alike so that a piece's
    // position, scaled by the UI, can be compared with a point projected by the camera.
    eui::UISystem::SetScreenSize({540, 960});
    engine::Screen::SetSize(540, 960);
  }
  void TearDown() override {
    // The UI's screen size is static state that would outlast this test, so it is cleared before
    // the base fixture tears down.
    eui::UISystem::ClearScreenSize();
    SceneTest::TearDown();
  }
  // Call it inside ASSERT_NO_FATAL_FAILURE: a failed ASSERT leaves only this helper, not the test.
  // Unless `staff` is set, the NPC manager is destroyed, so that tests counting pieces see those
  // they asked for and none raised by its people.
  void StartLevel1(bool staff = false) {
    CameraManager::CreateRig();
    ASSERT_NO_FATAL_FAILURE(StartRestaurant(1));
    if (!staff)
      if (NPCManager* m = NPCManager::I()) GameObject::Destroy(&m->gameObject());
    Frames(2);
    ASSERT_NE(Overlay(), nullptr);
    ASSERT_NE(Overlay()->GetComponent<ReckonTimePage>(), nullptr);
    commodities = LevelManager::I()->commodityConfigs;
    // The car test orders commodities 0, 1 and 2, so fewer than three would index past the end.
    ASSERT_GE(commodities.size(), 3u);
  }
  GameObject* Overlay() const { return DynCanvas::I() ? DynCanvas::I()->Overlay() : nullptr; }
  // The active pieces of type T anywhere in the world.
  template <class T>
  std::vector<T*> Shown() const {
    std::vector<T*> out;
    // activeInHierarchy leaves out pieces that are parked or under a hidden parent. The result
    // follows the world's object order, not the order of the requests, so with several pieces find
    // yours by its target or parent.
    for (GameObject* go : world.AllObjects())
      if (auto* t = go->GetComponent<T>(); t && go->activeInHierarchy()) out.push_back(t);
    return out;
  }
  // A bare object with a position can play a worker, a customer or a car, because the requests
  // carry just an ObjectRef to follow.
  GameObject* Target(Vec3 at) {
    GameObject* go = GameObject::Create("target");
    go->transform().SetPosition(at);
    return go;
  }
  static std::shared_ptr<OrderData> Line(int commodity, int units) {
    auto line = std::make_shared<OrderData>();
    line->OrderID = commodity;
    line->OrderNum = units;
    return line;
  }
  // The lines are shared, not copied: a test keeps its pointer to a line and completes units on
  // the very object that the bubble is showing.
  static std::shared_ptr<OneOrder> Order(std::vector<std::shared_ptr<OrderData>> lines) {
    auto order = std::make_shared<OneOrder>();
    order->orderDatas = std::move(lines);
    return order;
  }
  // Where a piece stands on the screen: its pivot, in pixels from the bottom-left.
  static Vec2 At(const GameObject& piece) {
    const auto* rt = piece.GetComponent<eui::RectTransform>();
    // anchoredPosition is in canvas units, and the canvas scale turns it into pixels: at a scale
    // of 0.5, an anchored x of 200 is pixel 100.
    const float k = eui::UISystem::ScaleOf(piece);
    return {rt->anchoredPosition.x * k, rt->anchoredPosition.y * k};
  }
  // Gives the expected position independently of the overlay, by projecting the target's position
  // plus the piece's own offset through the camera.
  static Vec2 Over(const GameObject& target, Vec3 off) {
    return CoordinateTools::WorldToScreenPoint(CameraManager::I()->cam.Get(),
                                               target.transform().position() + off);
  }
  static std::string Count(const OrderDemand& b) { return b.NumText ? b.NumText->text : "<none>"; }
  // Reads the item's own flag, not its state in the hierarchy, so the answer still means something
  // for a parked bubble whose parents are inactive.
  static bool ItemShown(const OrderDemand& b) { return b.OrderNeedItem && b.OrderNeedItem->activeSelf(); }

  std::vector<const CommodityConfig*> commodities;
};

// A piece placed every frame keeps its last projection. After each change of what the
// projection reads, it must stand, bit for bit, where a placement that keeps nothing puts it.
TEST_F(OverlayTest, APiecePlacedEveryFrameStandsWhereAFreshPlacementPutsIt) {
  CameraManager::CreateRig();
  Frames(1);
  engine::Camera* cam = CameraManager::I() ? CameraManager::I()->cam.Get() : nullptr;
  ASSERT_NE(cam, nullptr);
  GameObject* canvas = GameObject::Create("Overlay");
  canvas->AddComponent<eui::Canvas>();
  // Both pieces get the same size, pivot and canvas, which leaves the memo as the sole difference
  // between them.
  auto piece = [&](const char* name) {
    GameObject* go = GameObject::Create(name, canvas);
    auto* rt = go->AddComponent<eui::RectTransform>();
    rt->sizeDelta = {120, 80};
    rt->pivot = {0.5f, 0};
    return go;
  };
  GameObject* kept = piece("kept");
  GameObject* fresh = piece("fresh");
  OverWorldCanvas memo;
  Vec3 world{1.25f, 3.5f, -2.0f};
  engine::Transform& camT = cam->transform();
  // The steps run in order and their effects add up, so each one starts from a memo filled under
  // the previous state. The world x, for example, goes 1.25, 1.75, -0.0 and later 400. Inserting
  // or reordering steps changes what the later ones test.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing changed", [] {}},
      {"point moved", [&] { world.x += 0.5f; }},
      {"point moved by -0",
       [&] {
         world = {-0.0f, world.y, world.z};
       }},
      {"camera moved",
       [&] {
         camT.SetPosition(camT.position() + Vec3{0.75f, 0, 0});
       }},
      {"camera's parent moved",
       [&] {
         // This moves the camera in the world while its local position stays the same, so a memo
         // that compared only local values would miss it.
         camT.parent()->SetPosition({0, 15, 1});
       }},
      {"camera turned",
       [&] {
         camT.SetEulerAngles({50, 175, 0});
       }},
      {"zoomed", [&] { cam->orthographicSize *= 1.5f; }},
      {"screen resized",
       [&] {
         engine::Screen::SetSize(720, 1280);
         eui::UISystem::SetScreenSize({720, 1280});
       }},
      {"point far off screen",
       [&] {
         world = {400, 0, 400};
       }},
      {"piece resized",
       [&] {
         // Changes to a piece go to both, otherwise the two would differ for a reason that has
         // nothing to do with the memo.
         for (GameObject* go : {kept, fresh}) go->GetComponent<eui::RectTransform>()->sizeDelta = {300, 40};
       }},
      {"pivot moved",
       [&] {
         for (GameObject* go : {kept, fresh}) go->GetComponent<eui::RectTransform>()->pivot = {1, 1};
       }},
      {"canvas rescaled",
       [&] {
         auto* c = canvas->GetComponent<eui::Canvas>();
         c->referenceResolution = {540, 960};
         c->matchWidthOrHeight = 0.25f;
       }},
      {"clamping screen only resized", [&] { engine::Screen::SetSize(500, 900); }},
  };
  for (const auto& [step, change] : changes) {
    change();
    PlaceOverWorld(*kept, world, memo);
    PlaceOverWorld(*fresh, world);
    const Vec2 a = kept->GetComponent<eui::RectTransform>()->anchoredPosition;
    const Vec2 b = fresh->GetComponent<eui::RectTransform>()->anchoredPosition;
    // Bytes are compared because == treats 0.0 and -0.0 as equal, which would hide a difference in
    // sign.
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a))
        << step << ": " << a.x << "," << a.y << " vs " << b.x << "," << b.y;
  }
}

TEST_F(OverlayTest, AClockFillsOverItsTimeFollowsItsWorkerAndGoesBackToThePoolAfterIt) {
  ASSERT_NO_FATAL_FAILURE(StartLevel1());
  GameObject* worker = Target({0, 0, -11});
  EventSystem::CallEvent<ObjectRef, float>(GameEventCode::OnRefreshTimeUI, ObjectRef(worker), 2.0f);
  Frames(2);
  std::vector<ReckonTime*> clocks = Shown<ReckonTime>();
  ASSERT_EQ(clocks.size(), 1u);
  ReckonTime* clock = clocks[0];
  EXPECT_EQ(clock->transform().parent(), &Overlay()->transform());
  EXPECT_EQ(clock->targetTran.Get(), worker);
  ASSERT_NE(clock->TimeIcon, nullptr);
  while (clock->elapsedTime < 0.5f - 1e-4f) Frame();
  // 0.5 s of 2 s is a quarter. The loop may overshoot by one frame, which adds at most (1/60)/2,
  // about 0.008, and so stays within the 0.01 allowed. The small margin in the loop absorbs
  // rounding in the summed frame times.
  EXPECT_NEAR(clock->TimeIcon->fillAmount, 0.25f, 0.01f);
  EXPECT_FLOAT_EQ(clock->TimeIcon->fillAmount, clock->elapsedTime / 2.0f);
  const Vec2 over = Over(*worker, clock->OffPoint);
  EXPECT_NEAR(At(clock->gameObject()).x, over.x, 0.5f);
  EXPECT_NEAR(At(clock->gameObject()).y, over.y, 0.5f);

  // It follows the worker.
  worker->transform().SetPosition({1.5f, 0, -12});
  Frame();
  const Vec2 moved = Over(*worker, clock->OffPoint);
  // Makes sure the move is large enough to see. Without it, the checks below could pass for a
  // clock that had stayed where it was.
  EXPECT_GT(std::abs(moved.x - over.x), 10.0f);
  EXPECT_NEAR(At(clock->gameObject()).x, moved.x, 0.5f);
  EXPECT_NEAR(At(clock->gameObject()).y, moved.y, 0.5f);

  // Its time up, it is back in the pool.
  while (clock->elapsedTime < 1.9f) Frame();
  EXPECT_FALSE(Shown<ReckonTime>().empty());
  // From about 1.9 s, eight frames of 1/60 s add 0.13 s and pass the 2 s mark, so the clock is
  // seen both just before its end and just after it.
  Frames(8);
  EXPECT_TRUE(Shown<ReckonTime>().empty());
  EXPECT_FALSE(Ostrel::ObjectPool::IsInUse(&clock->gameObject()));
  EXPECT_EQ(Ostrel::ObjectPool::ParkedCount("Assets/GameAssets/UI/ReckonTime.prefab"), 1);

  // The next clock is the same object, and goes with its worker.
  EventSystem::CallEvent<ObjectRef, float>(GameEventCode::OnRefreshTimeUI, ObjectRef(worker), 5.0f);
  Frames(2);
  ASSERT_EQ(Shown<ReckonTime>(), std::vector<ReckonTime*>{clock});
  // The clock still has nearly all of its 5 s left, so only the loss of its worker can explain its
  // going.
  GameObject::Destroy(worker);
  Frames(2);
  EXPECT_TRUE(Shown<ReckonTime>().empty());
}

TEST_F(OverlayTest, AClockOverAClerkLastsItsOrderTakingPauseAndThenItsMakingTime) {
  ASSERT_NO_FATAL_FAILURE(StartLevel1(true));
  BuildMono* station = BuildManager::I()->GetBuildMonos().at(0).Get();
  station->Unlock();
  station->productionMonos.at(0)->Open();
  WaiterMono* clerk = NPCManager::I()->receptionMonos.at(0).Get();
  ASSERT_NE(clerk, nullptr);
  // The next clock over the clerk, and the frames it lasts.
  const auto nextClock = [&](float& lasted) -> ReckonTime* {
    ReckonTime* clock = nullptr;
    // Waits at most 1800 frames, 30 s of game time. Clocks over other staff are passed over by
    // comparing the target.
    for (int i = 0; i < 60 * 30 && !clock; ++i) {
      Frame();
      for (ReckonTime* c : Shown<ReckonTime>())
        if (c->targetTran.Get() == &clerk->gameObject()) clock = c;
    }
    if (!clock) return nullptr;
    int frames = 0;
    // Counts frames until the clock is hidden, giving up after 1200, or 20 s. The pointer stays
    // usable afterwards because an expired clock is parked in the pool, not destroyed.
    for (; frames < 60 * 20 && clock->gameObject().activeInHierarchy(); ++frames) Frame();
    lasted = frames / 60.0f;
    return clock;
  };
  float lasted = 0;
  ReckonTime* taking = nextClock(lasted);
  ASSERT_NE(taking, nullptr) << "no clock over the clerk in half a minute";
  // Check this clock before waiting for the next one: the pool can hand out the same object again,
  // and `taking` would then show the making time.
  EXPECT_FLOAT_EQ(taking->duration, GameConst::OrderTime());
  // Two and a half frames of slack, about 0.04 s, cover the whole frames in which the start and
  // the end are noticed.
  EXPECT_NEAR(lasted, GameConst::OrderTime(), 2.5f / 60);
  ASSERT_NE(clerk->ProcessingOrder, nullptr);
  EXPECT_TRUE(OrderManager::I()->GetIsExistreceiveOrders(clerk->ProcessingOrder));

  // Then the unit is made, under a clock of the making time.
  ReckonTime* making = nextClock(lasted);
  ASSERT_NE(making, nullptr) << "no making clock over the clerk";
  EXPECT_GT(making->duration, 0.0f);
  EXPECT_FLOAT_EQ(making->duration, clerk->maketime);
  EXPECT_NEAR(lasted, clerk->maketime, 2.5f / 60);
  EXPECT_EQ(clerk->stateMachine->GetcurrentState(), clerk->making.get());
}

TEST_F(OverlayTest, ABubbleShowsItsCommodityAndCountCountsDownAndGoesWithTheLastUnit) {
  ASSERT_NO_FATAL_FAILURE(StartLevel1());
  GameObject* customer = Target({1, 0, -9});
  const auto line = Line(commodities[1]->Id, 2);
  EventSystem::CallEvent<ObjectRef, std::shared_ptr<OneOrder>, std::shared_ptr<QueuePoint>>(
      GameEventCode::OnRefreshOrderMents, ObjectRef(customer), Order({line}),
      std::make_shared<QueuePoint>(Vec3{1, 0, -9}, 0));
  Frames(3);
  std::vector<OrderDemand*> bubbles = Shown<OrderDemand>();
  ASSERT_EQ(bubbles.size(), 1u);
  OrderDemand* bubble = bubbles[0];
  EXPECT_EQ(bubble->data, line);
  EXPECT_TRUE(ItemShown(*bubble));
  EXPECT_EQ(Count(*bubble), "2");
  const auto* icon = bubble->transform().Find("OrderItem/GoodsIcon")->gameObject().GetComponent<eui::Image>();
  ASSERT_TRUE(icon && icon->sprite);
  EXPECT_EQ(icon->sprite->spriteName(), commodities[1]->Commodity_Icon);
  EXPECT_NEAR(At(bubble->gameObject()).x, Over(*customer, bubble->OffPoint).x, 0.5f);

  // No frame is stepped between completing a unit and checking the text: the bubble listens to the
  // line's OnDataChanged and must update within the call.
  line->MakeOverOne(false, BigDecimal(1));
  EXPECT_EQ(Count(*bubble), "1");
  EXPECT_TRUE(bubble->gameObject().activeInHierarchy());
  line->MakeOverOne(false, BigDecimal(1));
  EXPECT_TRUE(Shown<OrderDemand>().empty());
  // A listener left behind would let this finished line go on driving the bubble after the pool
  // had given it to another customer.
  EXPECT_EQ(line->OnDataChanged.listenerCount(), 0);
  EXPECT_FALSE(Ostrel::ObjectPool::IsInUse(&bubble->gameObject()));
  EXPECT_FALSE(ItemShown(*bubble)) << "a parked bubble shows no item until filled again";
}

TEST_F(OverlayTest, BubblesOfPlacesFurtherFrontDrawOverThoseBehindAndBadOrdersAreLogged) {
  ASSERT_NO_FATAL_FAILURE(StartLevel1());
  GameObject* front = Target({0, 0, -10});
  GameObject* behind = Target({0, 0, -9});
  const auto raise = [&](GameObject* who, std::shared_ptr<OneOrder> order, int index) {
    EventSystem::CallEvent<ObjectRef, std::shared_ptr<OneOrder>, std::shared_ptr<QueuePoint>>(
        GameEventCode::OnRefreshOrderMents, ObjectRef(who), std::move(order),
        std::make_shared<QueuePoint>(who->transform().position(), index));
  };
  raise(behind, Order({Line(commodities[0]->Id, 1)}), 0);
  raise(front, Order({Line(commodities[0]->Id, 1)}), 1);
  Frames(3);
  const std::vector<OrderDemand*> bubbles = Shown<OrderDemand>();
  ASSERT_EQ(bubbles.size(), 2u);
  // Matched by target, since the order in which Shown returns the two bubbles is not promised.
  const OrderDemand* f = bubbles[0]->target.Get() == front ? bubbles[0] : bubbles[1];
  const OrderDemand* b = f == bubbles[0] ? bubbles[1] : bubbles[0];
  // Later siblings are drawn over earlier ones, so a higher index means in front.
  EXPECT_GT(f->transform().GetSiblingIndex(), b->transform().GetSiblingIndex());

  engine::LogCapture log;
  // Two orders that cannot be shown properly: a single bubble takes one line, not two, and 99999
  // is not a known commodity. The messages expected below say that the order count is wrong and
  // that the picture was not loaded.
  raise(front, Order({Line(commodities[0]->Id, 1), Line(commodities[1]->Id, 1)}), 1);
  raise(behind, Order({Line(99999, 1)}), 0);
  Frames(3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "订单个数有误"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "图片资源未加载到"));
  // The two-line order left nothing behind; the unknown commodity's bubble shows no item.
  ASSERT_EQ(Shown<OrderDemand>().size(), 3u);
  int empty = 0;
  for (OrderDemand* d : Shown<OrderDemand>()) empty += !ItemShown(*d);
  EXPECT_EQ(empty, 1);
}

TEST_F(OverlayTest, ACarsGroupShowsABubblePerLineHidesEachAsItCompletesAndGoesWithTheOrderOrTheCar) {
  ASSERT_NO_FATAL_FAILURE(StartLevel1());
  GameObject* car = Target({2, 0, -10});
  const auto a = Line(commodities[0]->Id, 1), b = Line(commodities[1]->Id, 3),
             c = Line(commodities[2]->Id, 2);
  EventSystem::CallEvent<ObjectRef, std::shared_ptr<OneOrder>>(GameEventCode::OnRefreshOrderMentLists,
                                                               ObjectRef(car), Order({a, b, c}));
  Frames(3);
  std::vector<OrderDemands*> groups = Shown<OrderDemands>();
  ASSERT_EQ(groups.size(), 1u);
  OrderDemands* group = groups[0];
  EXPECT_EQ(group->target.Get(), car);
  std::vector<OrderDemand*> bubbles;
  int hidden = 0;
  // Walks the direct children, active or not, because Shown would leave out the spare bubbles that
  // must be counted as hidden.
  for (engine::Transform* t : group->transform().children()) {
    auto* d = t->gameObject().GetComponent<OrderDemand>();
    ASSERT_NE(d, nullptr);
    if (t->gameObject().activeSelf())
      bubbles.push_back(d);
    else
      ++hidden;
  }
  ASSERT_EQ(bubbles.size(), 3u);
  EXPECT_GE(hidden, 1) << "the group has a bubble for more lines than this order";
  EXPECT_EQ(bubbles[0]->data, a);
  EXPECT_EQ(bubbles[1]->data, b);
  EXPECT_EQ(Count(*bubbles[1]), "3");
  EXPECT_EQ(Count(*bubbles[2]), "2");
  // The grid lays the shown bubbles out side by side over the car.
  eui::UISystem::Layout();
  // Rectangles are read only after the Layout call, since the grid is what gives the bubbles their
  // places.
  const engine::Rect r0 = eui::UISystem::ScreenRect(bubbles[0]->gameObject());
  const engine::Rect r2 = eui::UISystem::ScreenRect(bubbles[2]->gameObject());
  EXPECT_GT(r2.x, r0.xMax() - 1);
  EXPECT_NEAR(r0.y, r2.y, 0.5f);

  a->MakeOverOne(false, BigDecimal(1));
  b->MakeOverOne(false, BigDecimal(1));
  Frame();
  EXPECT_FALSE(bubbles[0]->gameObject().activeSelf());
  EXPECT_EQ(Count(*bubbles[1]), "2");
  EXPECT_TRUE(group->gameObject().activeInHierarchy());
  // Line b has 2 of its 3 units left and c still has both of its 2, so these four calls finish the
  // order and the group must go.
  for (int i = 0; i < 2; ++i) b->MakeOverOne(false, BigDecimal(1));
  for (int i = 0; i < 2; ++i) c->MakeOverOne(false, BigDecimal(1));
  Frame();
  EXPECT_TRUE(Shown<OrderDemands>().empty());
  EXPECT_FALSE(Ostrel::ObjectPool::IsInUse(&group->gameObject()));

  // The next car's group is the same one, and goes with its car.
  GameObject* next = Target({2, 0, -8});
  EventSystem::CallEvent<ObjectRef, std::shared_ptr<OneOrder>>(
      GameEventCode::OnRefreshOrderMentLists, ObjectRef(next), Order({Line(commodities[0]->Id, 1)}));
  Frames(3);
  ASSERT_EQ(Shown<OrderDemands>(), std::vector<OrderDemands*>{group});
  // The group held three bubbles for the last car. Just one may show now, so refilling must also
  // hide those the new order does not need.
  EXPECT_EQ(Shown<OrderDemand>().size(), 1u);
  GameObject::Destroy(next);
  Frames(2);
  EXPECT_TRUE(Shown<OrderDemands>().empty());
  EXPECT_EQ(a->OnDataChanged.listenerCount() + c->OnDataChanged.listenerCount(), 0);
}

TEST_F(OverlayTest, ALevelChangeLeavesNoOverlayBehindAndTheNextLevelGetsAFreshOne) {
  ASSERT_NO_FATAL_FAILURE(StartLevel1());
  GameObject* someone = Target({0, 0, -10});
  const auto line = Line(commodities[0]->Id, 2);
  EventSystem::CallEvent<ObjectRef, float>(GameEventCode::OnRefreshTimeUI, ObjectRef(someone), 30.0f);
  EventSystem::CallEvent<ObjectRef, std::shared_ptr<OneOrder>, std::shared_ptr<QueuePoint>>(
      GameEventCode::OnRefreshOrderMents, ObjectRef(someone), Order({line}),
      std::make_shared<QueuePoint>(Vec3{}, 0));
  EventSystem::CallEvent<ObjectRef, std::shared_ptr<OneOrder>>(
      GameEventCode::OnRefreshOrderMentLists, ObjectRef(someone), Order({Line(commodities[1]->Id, 1)}));
  Frames(3);
  // One clock, one group and two bubbles: the customer's own and the one inside the group. The
  // clock's 30 s cannot run out during the test, so whatever disappears later does so because of
  // the level change.
  ASSERT_EQ(Shown<ReckonTime>().size() + Shown<OrderDemand>().size() + Shown<OrderDemands>().size(), 4u);
  // An ObjectRef turns false once its object is destroyed, which a raw pointer could not show.
  const ObjectRef old(Overlay());

  // A clock asked for just before the change arrives after it: it must not show either.
  EventSystem::CallEvent<ObjectRef, float>(GameEventCode::OnRefreshTimeUI, ObjectRef(someone), 30.0f);
  EventSystem::CallEvent(GameEventCode::OnChangeLevel);
  Frames(3);
  EXPECT_FALSE(old);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_TRUE(Shown<ReckonTime>().empty());
  EXPECT_TRUE(Shown<OrderDemand>().empty());
  EXPECT_TRUE(Shown<OrderDemands>().empty());
  EXPECT_TRUE(Shown<ReckonTimePage>().empty());
  EXPECT_EQ(line->OnDataChanged.listenerCount(), 0);
  // Nobody listens until the next level starts its overlay; nothing is made meanwhile.
  EventSystem::CallEvent<ObjectRef, float>(GameEventCode::OnRefreshTimeUI, ObjectRef(someone), 30.0f);
  Frames(3);
  EXPECT_TRUE(Shown<ReckonTime>().empty());

  // Starts a new overlay by hand, in place of loading another level.
  DynCanvas::I()->Init();
  Frames(2);
  ASSERT_NE(Overlay(), nullptr);
  EventSystem::CallEvent<ObjectRef, float>(GameEventCode::OnRefreshTimeUI, ObjectRef(someone), 30.0f);
  Frames(2);
  // Exactly one clock: the requests made during and after the change were dropped, not kept for
  // the new overlay.
  ASSERT_EQ(Shown<ReckonTime>().size(), 1u);
  EXPECT_EQ(Shown<ReckonTime>()[0]->transform().parent(), &Overlay()->transform());
}

}  // namespace
