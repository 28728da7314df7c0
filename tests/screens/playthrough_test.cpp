// A new player's first minutes on restaurant 1, played only through the pointer as in a
// window: the unlock marker over the first station, the unlock panel's button, the card box
// of the station's slot, a wait while the staff serve, a tap on the station and its
// level-up button.
#include <string>

#include "engine/physics/BoxCollider.h"
#include "game/screens/TipManager.h"
#include "game/screens/TopPage.h"
#include "game/ui/ItemList.h"
#include "screens/StartedGame.h"

namespace {

class PlaythroughTest : public StartedGame {
 protected:
  void BeforeStart() override {
    hooks.setTopPage = [] {
      TopPage::Register();
      UIManager::SetTopPageAsync<TopPage>();
    };
  }
  // The first shown row of a marker list.
  static engine::GameObject* FirstMarker(engine::ObjectRef list) {
    auto* l = list.Get() ? list.Get()->GetComponent<ItemList>() : nullptr;
    if (!l) return nullptr;
    for (const auto& row : l->itemList)
      if (engine::GameObject* go = row.Get(); go && go->activeInHierarchy()) return go;
    return nullptr;
  }
  // The station's card box, when one stands on a closed slot.
  static engine::GameObject* CardBox(BuildMono& station) {
    for (engine::Transform* child : station.transform().children())
      if (child->gameObject().CompareTag("PreOpenObj") && child->gameObject().activeInHierarchy())
        return &child->gameObject();
    return nullptr;
  }
};

TEST_F(PlaythroughTest, UnlockOpenTheSlotWatchTheStaffServeAndLevelUpWithThePointer) {
  ASSERT_NE(UIManager::topPage.Get(), nullptr) << "the top bar is open";
  BuildMono* first = stations[0].Get();
  ASSERT_FALSE(first->IsUnLock());

  // The marker over the first station is the way in.
  engine::GameObject* marker = FirstMarker(TipManager::I()->unlockList);
  ASSERT_NE(marker, nullptr) << "a new player sees the first station's unlock marker";
  TapWorld(marker->GetComponent<engine::BoxCollider>()->bounds().center);
  ASSERT_TRUE(Shown("unlockInfo"));
  ASSERT_TRUE(Click("unlockInfo/content/btnUnlock"));
  ASSERT_TRUE(first->IsUnLock());

  // The slot's card box is tapped in the world.
  app->StepFrames(3);
  engine::GameObject* box = CardBox(*first);
  ASSERT_NE(box, nullptr) << "the unlocked station's first slot waits behind a card box";
  EXPECT_FALSE(first->productionMonos[0]->IsOpen());
  TapWorld(box->GetComponent<engine::BoxCollider>()->bounds().center);
  ASSERT_TRUE(first->productionMonos[0]->IsOpen());
  EXPECT_EQ(CardBox(*first), nullptr) << "the card box goes once its slot opens";

  // Staff serve the customers: gold comes in by itself.
  const BigDecimal before = GameData::gold();
  app->StepSeconds(60.0);
  ASSERT_GT(GameData::gold(), before) << "a minute of serving earns";

  // Enough for a level-up, then a tap on the station body and the panel's button.
  if (GameData::gold() < first->GetCurUpPrice()) GameData::SetCurGold(first->GetCurUpPrice());
  ASSERT_NE(FirstMarker(TipManager::I()->upList), nullptr) << "a level-up marker shows when it can be paid";
  TapWorld(first->root->transform().position() + engine::Vec3{0, 0.5f, -0.55f});
  ASSERT_TRUE(Shown("buildInfo"));
  ASSERT_EQ(page->curSelectBuildMono.Get(), first);
  const BigDecimal gold = GameData::gold();
  ASSERT_TRUE(Click("buildInfo/content/btnUp"));
  EXPECT_EQ(first->lv, 2);
  EXPECT_LT(GameData::gold(), gold) << "the price was taken";
  EXPECT_EQ(Text("buildInfo/content/txtLv"), "Level 2");
}

}  // namespace
