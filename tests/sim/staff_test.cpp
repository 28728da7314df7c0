/*
 * Steps a running restaurant frame by frame and checks its staff: which point a hire is parented
 * to, how a locked clerk is opened, and how orders and goods end up as gold. The fixture starts a
 * level and reads the staff back through NPCManager; each test that hires runs a few frames before
 * it looks the new clerk up. Opening goes through the clerk itself or through a tap given to
 * BuildManager, and the later tests let the simulation run for seconds and then look at state
 * machines, order lists and gold.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/data/GameData.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/CustomerManager.h"
#include "game/sim/LevelManager.h"
#include "game/sim/NPCManager.h"
#include "game/sim/OrderManager.h"
#include "game/sim/ProDuctItem.h"
#include "game/sim/TakeOrderPointManager.h"
#include "game/sim/staff/PreRoleOpenObjMono.h"
#include "game/sim/staff/ProduceMono.h"
#include "game/sim/staff/Reception.h"
#include "game/sim/staff/VersatileMono.h"
#include "sim_fixture.h"

namespace {

using engine::GameObject;

class StaffTest : public simtest::SceneTest {
 protected:
  // A fatal failure in StartRestaurant ends this helper before it looks at NPCManager.
  void StartLevel(int level = 1) {
    ASSERT_NO_FATAL_FAILURE(StartRestaurant(level));
    ASSERT_NE(NPCManager::I(), nullptr);
  }
  // Dead references are skipped, so an index counts living staff and not slots of receptionMonos.
  // The order is kept: on level 1 the protagonist is 0 and the first hire is 1.
  std::vector<WaiterMono*> Staff() const {
    std::vector<WaiterMono*> out;
    for (const auto& r : NPCManager::I()->receptionMonos)
      if (r) out.push_back(r.Get());
    return out;
  }
  // Counts 60 frames to the second and drops any fraction of a frame: 0.6 gives 36 frames, enough
  // to pass the half-second opening delay.
  void Seconds(float s) { Frames(static_cast<int>(s * 60.0f)); }
};

TEST_F(StaffTest, AFreshRestaurantHasTheProtagonistOnTheFirstPointAndHiresFillTheNextFreeOnes) {
  StartLevel();
  Frames(3);
  NPCManager* m = NPCManager::I();
  ASSERT_GE(m->AlmightyPointList.size(), 2u);
  const std::vector<WaiterMono*> staff = Staff();
  ASSERT_EQ(staff.size(), 1u);
  EXPECT_NE(dynamic_cast<VersatileMono*>(staff[0]), nullptr);
  EXPECT_EQ(staff[0]->modelType, ModelType::Protagonist);
  EXPECT_TRUE(staff[0]->isOpen);
  // Compares the address of the parent transform, so standing at the same position under another
  // parent would not pass.
  EXPECT_EQ(staff[0]->transform().parent(), &m->AlmightyPointList[0]->transform());
  EXPECT_EQ(GameData::roleDatas().size(), 1u);

  // Every further hire takes the next point without a model; past the last, none.
  const size_t points = m->AlmightyPointList.size();
  // The bound is inclusive on purpose. The protagonist holds point 0, so with 2 points the hire at
  // i = 1 takes point 1 and the hire at i = 2 finds none left and has a null parent.
  for (size_t i = 1; i <= points; ++i) {
    m->SetMaxCreatNum(ModelType::AllAroundClerk);
    Frames(3);
    ASSERT_EQ(Staff().size(), i + 1);
    WaiterMono* hired = Staff().back();
    EXPECT_FALSE(hired->isOpen);
    EXPECT_FALSE(hired->gameObject().activeSelf());
    const engine::Transform* expected = i < points ? &m->AlmightyPointList[i]->transform() : nullptr;
    EXPECT_EQ(hired->transform().parent(), expected) << i;
  }
  // Several locked clerks are waiting by now; the earliest hire is the one handed out.
  EXPECT_EQ(m->GetWaitOpenReceptionMono(), Staff()[1]);
}

TEST_F(StaffTest, OpeningALockedClerkSavesItAndStartsItsMachineHalfASecondLater) {
  StartLevel();
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  Frames(3);
  WaiterMono* w = Staff().at(1);
  ASSERT_FALSE(w->isOpen);
  w->Open();
  EXPECT_TRUE(w->isOpen);
  EXPECT_TRUE(GameData::roleDatas().at(1).isUnlock);
  // Three frames are 0.05 s, well inside the delay: the flag and the save have changed already,
  // while the object is still hidden and its machine has no state.
  Frames(3);
  EXPECT_EQ(w->stateMachine->GetcurrentState(), nullptr);
  EXPECT_FALSE(w->gameObject().activeSelf());
  Seconds(0.6f);
  EXPECT_TRUE(w->gameObject().activeSelf());
  EXPECT_NE(w->stateMachine->GetcurrentState(), nullptr);

  // The capture starts after the first opening, so the message can come only from the second call.
  engine::LogCapture log;
  w->Open();
  EXPECT_TRUE(log.Contains("该角色已被开启过"));
}

TEST_F(StaffTest, ATapOnAHiredClerksCardBoxOpensIt) {
  StartLevel();
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  Frames(3);
  WaiterMono* w = Staff().at(1);
  ASSERT_FALSE(w->isOpen);
  GameObject* box = nullptr;
  // Every locked clerk's box carries the same tag, so the box is told apart by the waiter it
  // refers back to.
  for (GameObject* go : GameObject::FindGameObjectsWithTag("PreRoleOpenObj"))
    if (auto* mono = go->GetComponent<PreRoleOpenObjMono>(); mono && mono->waiter.Get() == w) box = go;
  ASSERT_NE(box, nullptr);

  // Straight down through the box, as the camera ray of a tap on it.
  const engine::Vec3 at = box->transform().position() + engine::Vec3{0, 0.6f, 0};
  // The ray goes in where station taps do, so this also covers BuildManager passing a hit on to a
  // clerk's box.
  BuildManager::I()->OnTap({at + engine::Vec3{0, 50, 0}, {0, -1, 0}});
  EXPECT_TRUE(w->isOpen);
  EXPECT_TRUE(GameData::roleDatas().at(1).isUnlock);
  Seconds(0.6f);
  EXPECT_TRUE(w->gameObject().activeSelf());
  EXPECT_NE(w->stateMachine->GetcurrentState(), nullptr);
}

// Opening lets go of the card box's load handle whatever became of the box: gone already
// (a box that never arrives ends the same way), it must not keep its handle alive.
TEST_F(StaffTest, OpeningAClerkLetsGoOfItsCardBoxEvenWhenTheBoxIsGone) {
  StartLevel();
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  // Two hires, one for each pass of the loop below: index 1 keeps its box, index 2 loses it before
  // opening.
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  Frames(3);
  ASSERT_EQ(Staff().size(), 3u);
  for (bool boxGone : {false, true}) {
    SCOPED_TRACE(boxGone ? "box destroyed first" : "box in place");
    WaiterMono* w = Staff().at(boxGone ? 2 : 1);
    ASSERT_TRUE(w->CardBox() && w->CardBox()->IsComplete());
    // A weak pointer watches the handle without owning it; a shared one held here would keep it
    // from ever expiring. The box pointer is fetched now because the handle is gone after Open.
    const std::weak_ptr<Ostrel::LoadHandle<GameObject*>> handle = w->CardBox();
    GameObject* box = w->CardBox()->Result();
    ASSERT_NE(box, nullptr);
    if (boxGone) {
      GameObject::Destroy(box);
      // A frame passes between the destruction and Open, so Open meets a box that is really gone.
      Frame();
    }
    w->Open();
    EXPECT_TRUE(handle.expired()) << "the card box's handle keeps itself alive";
    // In the other pass the box was destroyed, so its pointer must not be read.
    if (!boxGone) {
      EXPECT_FALSE(box->activeSelf()) << "the box went back to the pool";
    }
  }
}

TEST_F(StaffTest, TheProtagonistAloneEarnsGoldFromOneUnlockedStation) {
  StartLevel();
  std::vector<engine::Ref<BuildMono>> stations = BuildManager::I()->GetBuildMonos();
  ASSERT_FALSE(stations.empty());
  stations[0]->Unlock();
  stations[0]->productionMonos.at(0)->Open();  // the tap on the slot's card box
  const BigDecimal before = GameData::gold();
  const int customersBefore = CustomerManager::I()->count;
  Seconds(60.0f);
  EXPECT_GT(GameData::gold(), before);
  // It carried each unit on its own display.
  ASSERT_NE(Staff().at(0)->ductItem, nullptr);
  EXPECT_NE(Staff().at(0)->ductItem->config, nullptr);
  // Served customers left and were replaced.
  EXPECT_GT(CustomerManager::I()->count, customersBefore);
}

TEST_F(StaffTest, OfTwoClerksAndOnePlacedOrderOneTakesItAndTheOtherWaits) {
  StartLevel();
  NPCManager::I()->SetMaxCreatNum(ModelType::AllAroundClerk);
  Frames(3);
  Staff().at(1)->Open();
  // Nothing can be made (no station is open): the one order is all the work there is.
  Seconds(15.0f);
  // With a single customer allowed there is one order at most, which leaves the second clerk
  // nothing to take.
  ASSERT_EQ(GameData::MaxCustonmerNum(), 1);
  int taking = 0, waiting = 0;
  for (WaiterMono* w : Staff()) {
    auto* v = dynamic_cast<VersatileMono*>(w);
    ASSERT_NE(v, nullptr);
    // The state and the flag must agree. A clerk with one but not the other is counted in neither
    // total, and the sums below then fail.
    if (v->stateMachine->GetcurrentState() == v->takeOrder.get() && v->ProcessingOrder) ++taking;
    if (v->stateMachine->GetcurrentState() == v->waitOrder.get() && !v->ProcessingOrder) ++waiting;
  }
  EXPECT_EQ(taking, 1);
  EXPECT_EQ(waiting, 1);
  // Taking an order moves it from the open list to the received one, so the other clerk cannot
  // pick it up as well.
  EXPECT_TRUE(OrderManager::I()->allOrders.empty());
  EXPECT_EQ(OrderManager::I()->receiveOrders.size(), 1u);
}

TEST_F(StaffTest, WithSeparateKitchenStaffTheUnitsPassThroughTheOrderPointsAndEarnAtTheCounter) {
  StartLevel(3);
  Frames(3);
  const std::vector<WaiterMono*> staff = Staff();
  ASSERT_EQ(staff.size(), 2u);
  ProduceMono* maker = nullptr;
  Reception* clerk = nullptr;
  for (WaiterMono* w : staff) {
    // The roles are found by type, so the test does not depend on the order in which the two were
    // created.
    if (auto* p = dynamic_cast<ProduceMono*>(w)) maker = p;
    if (auto* r = dynamic_cast<Reception*>(w)) clerk = r;
  }
  ASSERT_NE(maker, nullptr);
  ASSERT_NE(clerk, nullptr);
  EXPECT_EQ(maker->modelType, ModelType::Protagonist);
  EXPECT_TRUE(clerk->isOpen);
  NPCManager* m = NPCManager::I();
  ASSERT_FALSE(m->ProduceList.empty());
  ASSERT_FALSE(m->RecepPointList.empty());
  EXPECT_EQ(maker->transform().parent(), &m->ProduceList[0]->transform());
  EXPECT_EQ(clerk->transform().parent(), &m->RecepPointList[0]->transform());

  BuildMono* station = BuildManager::I()->GetBuildMonos().at(0).Get();
  station->Unlock();
  station->productionMonos.at(0)->Open();
  const BigDecimal before = GameData::gold();
  // Gold comes only with the hand-over at the counter: none yet when the clerk sets off
  // with the first unit put down.
  bool putDown = false;
  BigDecimal goldWhenPutDown;
  // Runs 60 s one frame at a time, because the gold has to be read on the first frame the clerk is
  // seen delivering; putDown keeps later deliveries from overwriting that reading.
  for (int i = 0; i < 60 * 60; ++i) {
    Frame();
    if (!putDown && clerk->stateMachine->GetcurrentState() == clerk->deliveryOrder.get()) {
      putDown = true;
      goldWhenPutDown = GameData::gold();
    }
  }
  // If no delivery was seen, goldWhenPutDown was never set and the comparison after this would
  // mean nothing.
  ASSERT_TRUE(putDown);
  EXPECT_EQ(goldWhenPutDown, before);
  EXPECT_GT(GameData::gold(), before);
}

}  // namespace
