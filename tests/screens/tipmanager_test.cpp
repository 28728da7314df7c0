// Build tips on Level1 after the real start-up: which stations get unlock and level-up
// markers as gold comes and goes, where they stand, and the world tap on an unlock marker
// that opens the main screen's unlock panel.
#include "game/screens/TipManager.h"

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "game/config/CommodityConfig.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/ColliderMono.h"
#include "game/ui/ItemList.h"
#include "game/util/InputExtend.h"
#include "screens/StartedGame.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

class TipManagerTest : public StartedGame {
 protected:
  // The shown markers of a list, in order.
  static std::vector<engine::GameObject*> ShownRows(engine::ObjectRef list) {
    std::vector<engine::GameObject*> out;
    auto* l = list.Get() ? list.Get()->GetComponent<ItemList>() : nullptr;
    if (!l) return out;
    for (const auto& row : l->itemList)
      if (engine::GameObject* go = row.Get(); go && go->activeInHierarchy()) out.push_back(go);
    return out;
  }
  std::vector<engine::GameObject*> Unlocks() const { return ShownRows(TipManager::I()->unlockList); }
  std::vector<engine::GameObject*> Ups() const { return ShownRows(TipManager::I()->upList); }
  static bool UpShown(engine::GameObject* marker) {
    engine::Transform* t = marker->transform().Find("up");
    return t && t->gameObject().activeInHierarchy();
  }
  static engine::Vec3 RootOf(const engine::Ref<BuildMono>& s) {
    return s->root.Get() ? s->root->transform().position() : s->transform().position();
  }
  BigDecimal UnlockPrice(size_t i) const { return BigDecimal(stations[i]->commodityConfig->UnlockPrice); }
  static void ExpectAt(engine::GameObject* marker, engine::Vec3 at) {
    const engine::Vec3 p = marker->transform().position();
    EXPECT_NEAR(p.x, at.x, 1e-4f);
    EXPECT_NEAR(p.y, at.y, 1e-4f);
    EXPECT_NEAR(p.z, at.z, 1e-4f);
  }
  // Gold for the first station only: its marker alone shows.
  std::vector<engine::GameObject*> OnlyTheFirstStationMarked() {
    GameData::SetCurGold(UnlockPrice(0));
    EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
    app->StepFrame();
    return Unlocks();
  }
  // The middle of a marker's tap area, where a finger would go.
  static engine::Vec3 TapPoint(engine::GameObject* marker) {
    return marker->GetComponent<engine::BoxCollider>()->bounds().center;
  }
};

TEST_F(TipManagerTest, BeforeTheFirstUnlockOnlyAffordableStationsAreMarked) {
  ASSERT_NE(TipManager::I(), nullptr) << "the start-up makes the tips";
  ASSERT_EQ(stations.size(), 3u);
  for (const auto& s : stations) ASSERT_FALSE(s->IsUnLock());
  ASSERT_LT(UnlockPrice(0), UnlockPrice(1));
  ASSERT_LT(UnlockPrice(1), UnlockPrice(2)) << "the fixture needs rising unlock prices";
  GameData::SetCurGold(UnlockPrice(1) - BigDecimal(1));
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  auto marks = Unlocks();
  ASSERT_EQ(marks.size(), 1u) << "the first station only";
  ExpectAt(marks[0], RootOf(stations[0]));
  EXPECT_TRUE(UpShown(marks[0]));
  EXPECT_TRUE(Ups().empty());

  // Gold arriving is enough: the change event refreshes, in station order.
  GameData::AddGold(BigDecimal(1));
  marks = Unlocks();
  ASSERT_EQ(marks.size(), 2u);
  ExpectAt(marks[0], RootOf(stations[0]));
  ExpectAt(marks[1], RootOf(stations[1]));
  EXPECT_TRUE(UpShown(marks[1]));
}

TEST_F(TipManagerTest, AfterTheFirstUnlockEveryLockedStationIsMarkedAndOnlyAffordableOnesLookIt) {
  stations[0]->Unlock();
  // Enough for the second station only.
  GameData::SetCurGold(UnlockPrice(1));
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  const auto marks = Unlocks();
  std::vector<size_t> locked;
  for (size_t i = 0; i < stations.size(); ++i)
    if (!stations[i]->IsUnLock()) locked.push_back(i);
  ASSERT_EQ(marks.size(), locked.size());
  for (size_t k = 0; k < locked.size(); ++k) {
    SCOPED_TRACE(k);
    ExpectAt(marks[k], RootOf(stations[locked[k]]));
    EXPECT_EQ(UpShown(marks[k]), stations[locked[k]]->IsCanUnlock());
  }
  EXPECT_TRUE(UpShown(marks[0]));
  if (locked.size() > 1 && UnlockPrice(locked[1]) > UnlockPrice(1)) {
    EXPECT_FALSE(UpShown(marks[1]));
  }
}

TEST_F(TipManagerTest, LevelUpMarkersFollowGoldAndNeverShowAtTheMaximumLevel) {
  stations[0]->Unlock();
  stations[1]->Unlock();
  GameData::SetCurGold(BigDecimal(0));
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  EXPECT_TRUE(Ups().empty());

  GameData::AddGold(stations[0]->GetCurUpPrice() + stations[1]->GetCurUpPrice());
  auto ups = Ups();
  ASSERT_EQ(ups.size(), 2u);
  ExpectAt(ups[0], RootOf(stations[0]));
  ExpectAt(ups[1], RootOf(stations[1]));

  // The first at its top level: rich as the player is, it gets no marker.
  stations[0]->lv = stations[0]->maxLv;
  GameData::AddGold(BigDecimal(1000000000));
  ups = Ups();
  ASSERT_EQ(ups.size(), 1u);
  ExpectAt(ups[0], RootOf(stations[1]));

  // Spending it all takes the marker away on the change.
  GameData::SetCurGold(BigDecimal(0));
  EventSystem::CallEvent(GameEventCode::OnGoldOrDiamondChange);
  EXPECT_TRUE(Ups().empty());

  // A change of level empties both lists until the next refresh.
  GameData::AddGold(BigDecimal(1000000000));
  ASSERT_FALSE(Ups().empty());
  ASSERT_FALSE(Unlocks().empty());
  EventSystem::CallEvent(GameEventCode::OnChangeLevel);
  EXPECT_TRUE(Ups().empty());
  EXPECT_TRUE(Unlocks().empty());
}

TEST_F(TipManagerTest, ATapOnTheUnlockMarkerOpensTheUnlockPanelAndADragDoesNot) {
  const auto marks = OnlyTheFirstStationMarked();
  ASSERT_EQ(marks.size(), 1u);
  const engine::Vec3 at = TapPoint(marks[0]);

  TapWorld(at, {1.0f, 0.0f});  // a one-pixel drag
  EXPECT_FALSE(Shown("unlockInfo"));
  EXPECT_FALSE(marks[0]->GetComponent<ColliderMono>()->isDown) << "the release clears the press";

  TapWorld(at);
  ASSERT_TRUE(Shown("unlockInfo"));
  EXPECT_EQ(page->curSelectBuildMono.Get(), stations[0].Get());
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  EXPECT_TRUE(stations[0]->IsUnLock());
  // The unlock redraws the tips: the first station's marker is gone.
  for (engine::GameObject* m : Unlocks())
    EXPECT_GT((m->transform().position() - RootOf(stations[0])).SqrLength(), 1e-6f);
}

TEST_F(TipManagerTest, APressOverTheUserInterfaceIsNoTap) {
  const auto marks = OnlyTheFirstStationMarked();
  ASSERT_EQ(marks.size(), 1u);
  // The panel's mask covers the world: a tap through it on the marker does nothing.
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip, stations[1]);
  ASSERT_TRUE(Shown("unlockInfo"));
  int taps = 0;
  auto remove = EventSystem::RegistEvent(GameEventCode::OnClickUnlockTip,
                                         Ostrel::EventHandler<engine::Ref<BuildMono>>::Tagged(
                                             &taps, 1, [&taps](const engine::Ref<BuildMono>&) { ++taps; }));
  engine::ui::UISystem::Layout();
  TapWorld(TapPoint(marks[0]));
  remove();
  EXPECT_EQ(taps, 0);
}

TEST_F(TipManagerTest, AReleaseOverTheUserInterfaceStillClearsThePress) {
  const auto marks = OnlyTheFirstStationMarked();
  ASSERT_EQ(marks.size(), 1u);
  auto* receiver = marks[0]->GetComponent<ColliderMono>();
  ASSERT_NE(receiver, nullptr);
  const engine::Vec2 p = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), TapPoint(marks[0]));
  const float h = engine::ui::UISystem::ScreenSize().y;

  // Pressed on the marker with nothing over it...
  engine::ui::UISystem::PointerDown({p.x, h - p.y});
  engine::Input::QueueDown(0, p);
  app->StepFrame();
  ASSERT_TRUE(receiver->isDown);
  // ...and released once a panel (its mask covers the world) has come up under the finger.
  EventSystem::CallEvent<engine::Ref<BuildMono>>(GameEventCode::OnClickUnlockTip, stations[1]);
  int taps = 0;
  auto remove = EventSystem::RegistEvent(GameEventCode::OnClickUnlockTip,
                                         Ostrel::EventHandler<engine::Ref<BuildMono>>::Tagged(
                                             &taps, 1, [&taps](const engine::Ref<BuildMono>&) { ++taps; }));
  engine::ui::UISystem::Layout();
  engine::ui::UISystem::PointerUp({p.x, h - p.y});
  engine::Input::QueueUp(0, p);
  app->StepFrame();
  EXPECT_FALSE(receiver->isDown) << "every release ends the press";

  // A release handed over later, off the user interface, finds no press to complete.
  ASSERT_TRUE(Click("unlockInfo/mask"));
  ASSERT_FALSE(Shown("unlockInfo"));
  ASSERT_FALSE(InputExtend::IsPointerOverUIObject());
  receiver->OnMouseUp();
  remove();
  EXPECT_EQ(taps, 0);
}

TEST_F(TipManagerTest, ARefreshInTheFrameOfCreationSurvivesTheFirstUpdate) {
  engine::GameObject::Destroy(&TipManager::I()->gameObject());
  app->StepFrame();
  ASSERT_EQ(TipManager::I(), nullptr);
  ASSERT_NE(TipManager::Create(), nullptr);
  GameData::SetCurGold(UnlockPrice(0));
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  app->StepFrames(2);
  EXPECT_EQ(Unlocks().size(), 1u);
  EXPECT_EQ(TipManager::Create(), TipManager::I()) << "one instance";
}

}  // namespace
