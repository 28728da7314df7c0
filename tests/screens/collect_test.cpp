// The box reveal, the equipment page, the seven-day sign-in and the treasures on the real
// start-up, headless, driven by taps on their nodes.
#include <fmt/format.h>

#include <algorithm>
#include <fstream>

#include "engine/core/WallClock.h"
#include "engine/render/Renderer.h"
#include "game/config/BoxConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/config/SigninConfig.h"
#include "game/config/TreasureConfig.h"
#include "game/data/GameData.h"
#include "game/data/PlayerData.h"
#include "game/screens/BoxPage.h"
#include "game/screens/EquipInfoPage.h"
#include "game/screens/EquipPage.h"
#include "game/screens/SevenDayPage.h"
#include "game/screens/TreasurePage.h"
#include "game/ui/ItemList.h"
#include "screens/CollectGame.h"
#include "support/GameFolder.h"

namespace {

using engine::GameObject;

// ---- boxes

class BoxRevealTest : public CollectGame {
 protected:
  // What a process started now would load.
  PlayerData OnDisk() const {
    const std::optional<PlayerData> d = PlayerDataFromJson(testsupport::ReadText(dir / "PlayerData.data"));
    DINER_REQUIRE(d, "no readable save file");
    return *d;
  }
};

TEST_F(BoxRevealTest, TheHeldBoxIsRolledAndSavedBeforeTheRevealWhichGoesFromTheLastItemToTheFirst) {
  const BoxConfig* silver = ConfigManager::GetConfig<BoxConfig>(2);
  ASSERT_NE(silver, nullptr);
  ASSERT_EQ(silver->Quantity, 3);
  GameData::AddBox(silver->Id, 2);
  page->OnFocus();
  app->StepFrame();
  const size_t owned = GameData::ownedEquipment().size();

  // The tap on the main screen's box, and the file before the frame is even over: the box
  // is off and its items on, together.
  ASSERT_TRUE(engine::ui::UISystem::ClickPath(path + "/box/btnBox"));
  {
    const PlayerData disk = OnDisk();
    ASSERT_EQ(disk.boxDatas.size(), 1u);
    EXPECT_EQ(disk.boxDatas[0].count, 1);
    EXPECT_EQ(disk.ownedEquipment.size(), owned + 3);
  }
  BoxPage* box = WaitFor<BoxPage>();
  const std::vector<int> rolled = box->arg.equips;
  ASSERT_EQ(rolled.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(GameData::ownedEquipment()[owned + i].ID, rolled[i]);
  TopPage* top = Top();
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(top->gameObject().activeSelf()) << "the top bar hides while the box shows";
  EXPECT_FALSE(On(*box, "btnClose")) << "no way out before the last item";
  EXPECT_EQ(TextAt(*box, "box/count/txtValue"), "3");

  // Each tap reveals one item, the last rolled first; taps during a reveal do nothing.
  for (int n = 2; n >= 0; --n) {
    ASSERT_TRUE(Tap(*box, "box/btnBox"));
    EXPECT_TRUE(box->isOpenBox);
    EXPECT_EQ(TextAt(*box, "box/count/txtValue"), std::to_string(n));
    ASSERT_TRUE(Tap(*box, "box/btnBox"));
    EXPECT_EQ(box->curCount, n) << "ignored during the reveal";
    // Killed during the reveal: the file still holds the items and one box fewer.
    const PlayerData disk = OnDisk();
    EXPECT_EQ(disk.ownedEquipment.size(), owned + 3);
    EXPECT_EQ(disk.boxDatas[0].count, 1);
    app->StepSeconds(BoxPage::FireWait + 0.05);
    const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(rolled[size_t(n)]);
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(SpriteAt(*box, "box/equipRoot/equip/icon"), cfg->Icon);
    EXPECT_EQ(TextAt(*box, "box/equipRoot/equip/bg/txtQuality"),
              ConfigManager::GetEquipQualityName(cfg->Quality));
    EXPECT_EQ(SpriteAt(*box, "box/equipRoot/equip/bg"), ConfigManager::GetEquipFrameByQuality(cfg->Quality));
    app->StepSeconds(BoxPage::FlyWait);
    EXPECT_FALSE(box->isOpenBox);
  }
  // All shown: the list in roll order, and the close button.
  EXPECT_FALSE(On(*box, "box"));
  EXPECT_TRUE(On(*box, "list"));
  ASSERT_TRUE(On(*box, "btnClose"));
  auto* list = Need(*box, "list")->GetComponent<ItemList>();
  for (size_t i = 0; i < 3; ++i) {
    GameObject* row = list->itemList.at(i).Get();
    ASSERT_TRUE(row && row->activeInHierarchy());
    auto* icon = row->transform().Find("equip/icon")->gameObject().GetComponent<engine::ui::Image>();
    ASSERT_TRUE(icon && icon->sprite);
    EXPECT_EQ(icon->sprite->spriteName(), ConfigManager::GetEquipmentConfig(rolled[i])->Icon);
  }
  ASSERT_TRUE(Tap(*box, "btnClose"));
  EXPECT_TRUE(top->gameObject().activeSelf());
  EXPECT_EQ(OnDisk().boxDatas[0].count, 1) << "the box cannot be opened again";
}

// ---- equipment

class EquipTest : public CollectGame {
 protected:
  // Shipped items by slot and quality.
  static const EquipmentConfig& Row(EquipmentType type, int quality, int nth = 0) {
    for (const auto& row : ConfigManager::allEquipmentConfig())
      if (row->GetEquipType() == type && row->Quality == quality && nth-- == 0) return *row;
    DINER_REQUIRE(false, "no item of slot " << int(type) << " quality " << quality);
    return *ConfigManager::allEquipmentConfig().front();
  }
  std::vector<GameObject*> Rows(EquipPage& p) {
    std::vector<GameObject*> out;
    for (const engine::ObjectRef& r : Need(p, "Panel/EquipList")->GetComponent<ItemList>()->itemList)
      if (GameObject* go = r.Get(); go && go->activeInHierarchy()) out.push_back(go);
    return out;
  }
  static std::string IconOf(GameObject* row) {
    auto* image = row->transform().Find("icon")->gameObject().GetComponent<engine::ui::Image>();
    return image && image->sprite ? image->sprite->spriteName() : "";
  }
  static bool Marked(GameObject* row, const char* part) {
    return row->transform().Find(part)->gameObject().activeInHierarchy();
  }
  GameObject* Model(EquipPage& p) { return p.model ? p.model->Result() : nullptr; }
};

TEST_F(EquipTest, TheListShowsTheWornItemFirstThenByQualityAndItsRedDotsGoAsItemsAreSeen) {
  const EquipmentConfig &common = Row(EquipmentType::HEAD, 1), &epic = Row(EquipmentType::HEAD, 3),
                        &ultimate = Row(EquipmentType::HEAD, 5), &body = Row(EquipmentType::BODY, 2);
  GameData::AddEquipment(common.Id);
  const EquipmentData worn = GameData::AddEquipment(common.Id);
  GameData::AddEquipment(ultimate.Id);
  GameData::AddEquipment(epic.Id);
  GameData::AddEquipment(body.Id);
  GameData::WearEquipment(EquipmentType::HEAD, worn);
  for (EquipmentData& e : GameData::playerData->ownedEquipment)
    if (e.ID != body.Id && e.guid != worn.guid) e.Previewed = true;

  EquipPage* equip = Open<EquipPage>();
  app->StepFrames(3);
  EXPECT_FALSE(On(*Top(), "top/btnSet")) << "the equipment page hides the settings button";
  std::vector<GameObject*> rows = Rows(*equip);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_FALSE(On(*equip, "Panel/empty"));
  EXPECT_EQ(IconOf(rows[0]), common.Icon) << "the worn one first";
  EXPECT_TRUE(Marked(rows[0], "equipped"));
  EXPECT_EQ(IconOf(rows[1]), ultimate.Icon);
  EXPECT_EQ(IconOf(rows[2]), epic.Icon);
  EXPECT_EQ(IconOf(rows[3]), common.Icon) << "the other copy of the worn row, once";
  EXPECT_FALSE(Marked(rows[1], "equipped"));
  EXPECT_EQ(rows[1]->transform().Find("txtQuality")->gameObject().GetComponent<engine::ui::Text>()->text,
            "Ultimate");
  EXPECT_TRUE(Marked(rows[0], "redDot"));
  EXPECT_FALSE(Marked(rows[1], "redDot"));
  // Tab dots: the head tab has an unseen item (the worn one), so has the body tab.
  EXPECT_TRUE(On(*equip, "ToggleGroup/Toggle0/Rp"));
  EXPECT_TRUE(On(*equip, "ToggleGroup/Toggle1/Rp"));
  EXPECT_FALSE(On(*equip, "ToggleGroup/Toggle2/Rp"));

  // Seeing the worn item clears its dot, and the tab's once the page is focused again.
  ASSERT_TRUE(TapNode(*rows[0]));
  EXPECT_FALSE(Marked(rows[0], "redDot"));
  EquipInfoPage* info = WaitFor<EquipInfoPage>();
  EXPECT_FALSE(On(*equip, "btnClose")) << "the info page hides the equipment page's close button";
  ASSERT_TRUE(Tap(*info, "btnClose"));
  EXPECT_TRUE(On(*equip, "btnClose"));
  EXPECT_FALSE(On(*equip, "ToggleGroup/Toggle0/Rp"));
  EXPECT_TRUE(On(*equip, "ToggleGroup/Toggle1/Rp"));

  // The body tab; the hand tab has nothing yet.
  ASSERT_TRUE(Tap(*equip, "ToggleGroup/Toggle1"));
  EXPECT_EQ(equip->currentTab, EquipmentType::BODY);
  ASSERT_EQ(Rows(*equip).size(), 1u);
  EXPECT_EQ(IconOf(Rows(*equip)[0]), body.Icon);
  ASSERT_TRUE(Tap(*equip, "ToggleGroup/Toggle2"));
  EXPECT_TRUE(Rows(*equip).empty());
  EXPECT_TRUE(On(*equip, "Panel/empty"));
  const auto size = [&](int i) {
    return Need(*equip, "ToggleGroup/Toggle" + std::to_string(i))
        ->GetComponent<engine::ui::RectTransform>()
        ->sizeDelta;
  };
  EXPECT_EQ(size(2), EquipPage::OnSize);
  EXPECT_EQ(size(0), EquipPage::OffSize);

  // Slots: an empty one of another type switches to its tab; a worn one opens its item.
  ASSERT_TRUE(Tap(*equip, "Body"));
  EXPECT_EQ(equip->currentTab, EquipmentType::BODY);
  ASSERT_TRUE(Tap(*equip, "Head"));
  EXPECT_EQ(WaitFor<EquipInfoPage>()->gameObject().name(), "EquipInfoPage");
  UIManager::CloseCurPage();
  app->StepFrame();
  EXPECT_EQ(equip->currentTab, EquipmentType::BODY) << "a worn slot does not switch tabs";

  // The page keeps its tab for the next opening.
  UIManager::CloseCurPage();
  app->StepFrame();
  EquipPage* again = Open<EquipPage>();
  EXPECT_EQ(again->currentTab, EquipmentType::BODY);
}

TEST_F(EquipTest, WearingAndRemovingThroughTheInfoPageChangeTheSlotTheListAndTheModel) {
  const EquipmentConfig &first = Row(EquipmentType::HEAD, 1), &second = Row(EquipmentType::HEAD, 2);
  const EquipmentConfig& body = Row(EquipmentType::BODY, 1);
  const EquipmentData a = GameData::AddEquipment(first.Id);
  const EquipmentData b = GameData::AddEquipment(second.Id);
  const EquipmentData c = GameData::AddEquipment(body.Id);
  EquipPage* equip = Open<EquipPage>();
  app->StepFrames(3);
  GameObject* model = Model(*equip);
  ASSERT_NE(model, nullptr);
  auto* role = model->GetComponent<RoleEquipment>();
  ASSERT_NE(role, nullptr);
  EXPECT_EQ(SpriteAt(*equip, "Head"), "equipment_idle");
  EXPECT_EQ(SpriteAt(*equip, "Head/Icon"), "image_head");
  EXPECT_FALSE(On(*equip, "Head/Lv"));
  // The model shows in the page only: on the UI layer, under the page's model node.
  for (auto* r : model->GetComponentsInChildren<engine::Renderer>(true))
    EXPECT_EQ(r->layer, engine::kUILayer);
  EXPECT_TRUE(model->transform().IsChildOf(&Need(*equip, "UIAvatar/Model")->transform()));

  const auto wear = [&](const EquipmentData& item) {
    EquipInfoPage* info = OpenWith<EquipInfoPage>(item, true);
    EXPECT_TRUE(On(*info, "Bottom/WearBtn"));
    EXPECT_FALSE(On(*info, "Bottom/RemoveBtn"));
    EXPECT_FALSE(On(*info, "Bottom/UpgradeBtn"));
    EXPECT_TRUE(Tap(*info, "Bottom/WearBtn"));
    app->StepFrames(3);
  };
  wear(a);
  EXPECT_TRUE(GameData::IsWearing(a));
  EXPECT_TRUE(GameData::IsCompleteGuide(8)) << "wearing completes the equipment guide";
  EXPECT_EQ(SpriteAt(*equip, "Head"), "equipment_common");
  EXPECT_EQ(SpriteAt(*equip, "Head/Icon"), first.Icon);
  EXPECT_EQ(TextAt(*equip, "Head/Lv"), "Lv 1");
  ASSERT_TRUE(role->handles[0] && role->handles[0]->Result());
  EXPECT_EQ(role->handles[0]->Result()->name(), first.Prefab);
  EXPECT_FALSE(role->originHead->activeSelf()) << "the piece takes the place of the head";

  // A second head item replaces the first, goes first in the list and on the model.
  wear(b);
  EXPECT_FALSE(GameData::IsWearing(a));
  EXPECT_TRUE(GameData::IsWearing(b));
  EXPECT_EQ(IconOf(Rows(*equip)[0]), second.Icon);
  EXPECT_TRUE(Marked(Rows(*equip)[0], "equipped"));
  EXPECT_EQ(role->handles[0]->Result()->name(), second.Prefab);

  wear(c);
  EXPECT_FALSE(role->originBody->activeSelf());
  // Removing the body item shows the model's own body again.
  EquipInfoPage* info = OpenWith<EquipInfoPage>(c, true);
  ASSERT_TRUE(On(*info, "Bottom/RemoveBtn"));
  ASSERT_TRUE(Tap(*info, "Bottom/RemoveBtn"));
  app->StepFrames(2);
  EXPECT_FALSE(GameData::IsWearing(c));
  EXPECT_EQ(role->handles[1], nullptr);
  EXPECT_TRUE(role->originBody->activeSelf());
  EXPECT_EQ(SpriteAt(*equip, "Body"), "equipment_idle");

  // Closed, the model goes back to the pool as it came: no pieces, the default layer.
  UIManager::CloseCurPage();
  app->StepFrame();
  EXPECT_FALSE(role->enabled());
  EXPECT_EQ(role->handles[0], nullptr);
  for (auto* r : model->GetComponentsInChildren<engine::Renderer>(true))
    EXPECT_EQ(r->layer, engine::kDefaultLayer);
}

TEST_F(EquipTest, ADragTurnsTheModelWhichTurnsBackTwoSecondsAfterTheReleaseUnlessTouchedAgain) {
  EquipPage* equip = Open<EquipPage>();
  app->StepFrames(3);
  GameObject* model = Model(*equip);
  ASSERT_NE(model, nullptr);
  const engine::Quat home = model->transform().rotation();
  const std::string drag = PathOf(*Need(*equip, "AvatarRender"));
  const auto turned = [&] { return engine::Quat::Angle(model->transform().rotation(), home); };

  // One degree per pixel, against the drag, about the up axis.
  ASSERT_TRUE(engine::ui::UISystem::DragPath(drag, {40.0f, 0.0f}));
  EXPECT_NEAR(turned(), 40.0f, 0.5f);
  EXPECT_LT(engine::Quat::Angle(model->transform().rotation(),
                                engine::Quat::AngleAxis(-40.0f, engine::Vec3::Up()) * home),
            0.5f);
  app->StepSeconds(1.5);
  EXPECT_NEAR(turned(), 40.0f, 0.5f) << "still where it was turned";
  // Touched again within the two seconds: it stays, and a new wait starts at the release.
  ASSERT_TRUE(engine::ui::UISystem::DragPath(drag, {-20.0f, 0.0f}));
  app->StepSeconds(1.5);
  EXPECT_NEAR(turned(), 20.0f, 0.5f);
  app->StepSeconds(0.6);
  EXPECT_LT(turned(), 20.0f) << "turning back";
  app->StepSeconds(0.5);
  EXPECT_NEAR(turned(), 0.0f, 0.5f) << "back where it started, half a second later";
}

// ---- seven-day sign-in

class SevenDayTest : public CollectGame {
 protected:
  // A player who has played on two days before today, with the equipment guide done.
  void BeforeCollectStart() override {
    PlayerData d;
    d.sevenDayIndex = 2;
    d.guides = {8};
    d.isOpenEventDayPage = mainScreenShowedIt;
    d.lastOfflineTime = 1710504000 - 86400;  // yesterday, local time (zone offset 0)
    std::ofstream(dir / "PlayerData.data") << ToJson(d);
    hooks.openSignInPage = [] { UIManager::OpenPageAsync<SevenDayPage>(); };
    hooks.signInOpened = [] { return SevenDayPage::isOpened; };
  }
  bool mainScreenShowedIt = true;  // the main screen's one showing of the page is over
  std::vector<GameObject*> Days(SevenDayPage& p) {
    std::vector<GameObject*> out;
    for (const engine::ObjectRef& r : Need(p, "content/root/itemList")->GetComponent<ItemList>()->itemList)
      if (GameObject* go = r.Get(); go && go->activeInHierarchy()) out.push_back(go);
    return out;
  }
  static bool Showing(GameObject* day, const char* part) {
    return day->transform().Find(part)->gameObject().activeInHierarchy();
  }
};

TEST_F(SevenDayTest, OnTheThirdDayThreeGiftsCanBeClaimedOnceEachAndNoMore) {
  EXPECT_EQ(GameData::playerData->sevenDayIndex, 3) << "today is the third day the game starts";
  // Start-up opened the page by itself: a gift waits.
  SevenDayPage* days = WaitFor<SevenDayPage>();
  EXPECT_TRUE(SevenDayPage::isOpened);
  EXPECT_FALSE(On(*Top(), "top/btnShop"));
  std::vector<GameObject*> rows = Days(*days);
  ASSERT_EQ(rows.size(), ConfigManager::signinConfigs.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Showing(rows[i], "btnReceive"), i < 3) << "day " << i;
    EXPECT_FALSE(Showing(rows[i], "mask"));
  }
  EXPECT_EQ(rows[0]->transform().Find("title/txtName")->gameObject().GetComponent<engine::ui::Text>()->text,
            ConfigManager::signinConfigs[0]->Tab);

  const int diamonds = GameData::diamond();
  const BigDecimal gold = GameData::gold();
  const size_t owned = GameData::ownedEquipment().size();
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(TapNode(rows[size_t(i)]->transform().Find("btnReceive")->gameObject()));
    if (ConfigManager::signinConfigs[size_t(i)]->Type == GoodsType::Box) {
      WaitFor<BoxPage>();
      UIManager::CloseCurPage();
      app->StepFrame();
    }
    EXPECT_TRUE(GameData::IsReceivedSevenDay(i));
    EXPECT_TRUE(Showing(rows[size_t(i)], "mask"));
    EXPECT_FALSE(Showing(rows[size_t(i)], "btnReceive"));
  }
  // The shipped gifts of the first three days: diamonds, gold and a wooden box.
  EXPECT_EQ(GameData::diamond(), diamonds + ConfigManager::signinConfigs[0]->GetItemCount());
  EXPECT_EQ(GameData::gold(), gold + BigDecimal(ConfigManager::signinConfigs[1]->GetItemCount()));
  EXPECT_EQ(GameData::ownedEquipment().size(), owned + 1);
  // And no more: claimed days and locked ones give nothing.
  for (int i : {0, 2, 3, 6}) days->Receive(i);
  EXPECT_EQ(GameData::playerData->sevenDayData, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(GameData::diamond(), diamonds + ConfigManager::signinConfigs[0]->GetItemCount());
  EXPECT_EQ(GameData::ownedEquipment().size(), owned + 1);
  EXPECT_FALSE(GameData::IsExistUnReceiveEventDay());
  UIManager::CloseCurPage();
  app->StepFrame();
  EXPECT_TRUE(On(*Top(), "top/btnShop"));
}

// The main screen's one showing comes up with the main screen, before the top bar: the
// bar, once up, still hides its shop buttons under the page, and gives them back after.
class SevenDayFirstShowingTest : public SevenDayTest {
 protected:
  void BeforeCollectStart() override {
    mainScreenShowedIt = false;
    SevenDayTest::BeforeCollectStart();
  }
};

TEST_F(SevenDayFirstShowingTest, TheTopBarOpenedAfterThePageStillHidesItsShopButtons) {
  SevenDayPage* days = WaitFor<SevenDayPage>();
  ASSERT_TRUE(app->StepUntil([this] { return Top() != nullptr && !UIManager::isLoad; }, 600));
  app->StepFrame();
  EXPECT_TRUE(GameData::IsOpenEventDayPage());
  EXPECT_TRUE(days->gameObject().activeInHierarchy());
  EXPECT_EQ(std::count_if(UIManager::activePages.begin(), UIManager::activePages.end(),
                          [](const auto& p) { return dynamic_cast<SevenDayPage*>(p.Get()) != nullptr; }),
            1)
      << "start-up does not open it a second time";
  EXPECT_FALSE(On(*Top(), "top/btnShop"));
  EXPECT_FALSE(On(*Top(), "top/diamond/btnAdd"));
  UIManager::CloseCurPage();
  app->StepFrame();
  EXPECT_TRUE(On(*Top(), "top/btnShop"));
  EXPECT_TRUE(On(*Top(), "top/diamond/btnAdd"));
}

// ---- treasures

class TreasureTest : public CollectGame {};

TEST_F(TreasureTest, TreasuresUnlockInTableOrderForTheirDiamondsAndLevelUpToTheirTopLevel) {
  TreasurePage* list = Open<TreasurePage>();
  const auto& rows = ConfigManager::treasureConfigs;
  ASSERT_GE(rows.size(), 2u);
  ASSERT_EQ(rows[0]->UnlockDiamonds, 0);
  EXPECT_EQ(TextAt(*list, "content/btnUnUpgrade/txtValue"), "Free");
  auto* items = Need(*list, "content/list")->GetComponent<ItemList>();
  for (const engine::ObjectRef& r : items->itemList) {
    if (GameObject* row = r.Get(); row && row->activeInHierarchy()) {
      EXPECT_TRUE(row->transform().Find("imgLock")->gameObject().activeInHierarchy());
      EXPECT_FALSE(row->transform().Find("txtLevel")->gameObject().activeInHierarchy());
    }
  }

  GameData::SetDiamond(0);
  ASSERT_TRUE(Tap(*list, "content/btnUnUpgrade"));
  ASSERT_NE(GameData::GetTreasureData(rows[0]->Id), nullptr);
  EXPECT_EQ(TextAt(*list, "content/btnUnUpgrade/txtValue"), std::to_string(rows[1]->UnlockDiamonds));
  GameObject* first = items->itemList[0].Get();
  EXPECT_FALSE(first->transform().Find("imgLock")->gameObject().activeInHierarchy());
  EXPECT_EQ(first->transform().Find("txtLevel")->gameObject().GetComponent<engine::ui::Text>()->text,
            "Level " + std::to_string(rows[0]->DefaultLevel));

  // Too few diamonds for the next: nothing changes. Enough: it is unlocked and they go.
  GameData::SetDiamond(rows[1]->UnlockDiamonds - 1);
  ASSERT_TRUE(Tap(*list, "content/btnUnUpgrade"));
  EXPECT_EQ(GameData::GetLastTreasureId(), rows[0]->Id);
  EXPECT_EQ(GameData::diamond(), rows[1]->UnlockDiamonds - 1);
  GameData::AddDiamond(1);
  ASSERT_TRUE(Tap(*list, "content/btnUnUpgrade"));
  EXPECT_EQ(GameData::GetLastTreasureId(), rows[1]->Id);
  EXPECT_EQ(GameData::diamond(), 0);

  // Every treasure, in table order: then the button gives way to "btnMax".
  GameData::SetDiamond(1000000);
  for (size_t i = 2; i < rows.size(); ++i) {
    ASSERT_TRUE(Tap(*list, "content/btnUnUpgrade"));
    EXPECT_EQ(GameData::GetLastTreasureId(), rows[i]->Id);
  }
  EXPECT_FALSE(On(*list, "content/btnUnUpgrade"));
  EXPECT_FALSE(On(*list, "content/lblUnlock"));
  EXPECT_TRUE(On(*list, "content/btnMax"));
  std::vector<int32_t> order;
  for (const TreasureData& t : GameData::playerData->treasureDatas) order.push_back(t.id);
  std::vector<int32_t> ids;
  for (const auto& r : rows) ids.push_back(r->Id);
  EXPECT_EQ(order, ids);

  // The first treasure's page: values and price per level, up to the top level.
  ASSERT_TRUE(TapNode(*first));
  TreasureInfoPage* info = WaitFor<TreasureInfoPage>();
  const TreasureConfig& t = *rows[0];
  for (int l = t.DefaultLevel; l < t.GetMaxLevel(); ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(TextAt(*info, "content/info/icon/txtLevel"), "Level " + std::to_string(l));
    EXPECT_EQ(TextAt(*info, "content/info/center/txtValue1"), fmt::format("{}", t.GetValue(l)));
    EXPECT_EQ(TextAt(*info, "content/info/center/txtValue2"), fmt::format("{}", t.GetValue(l + 1)));
    EXPECT_EQ(TextAt(*info, "content/down/btnUnUpgrade/txtPrice"), std::to_string(t.GetPrice(l)));
    EXPECT_FALSE(On(*info, "content/info/center/txtValue3"));
    const int before = GameData::diamond();
    ASSERT_TRUE(Tap(*info, "content/down/btnUnUpgrade"));
    EXPECT_EQ(GameData::diamond(), before - t.GetPrice(l));
    EXPECT_EQ(GameData::GetTreasureData(t.Id)->lv, l + 1);
  }
  EXPECT_EQ(GameData::GetTreasureData(t.Id)->lv, t.GetMaxLevel());
  EXPECT_TRUE(On(*info, "content/info/center/txtValue3"));
  EXPECT_EQ(TextAt(*info, "content/info/center/txtValue3"), fmt::format("{}", t.GetValue(t.GetMaxLevel())));
  EXPECT_FALSE(On(*info, "content/info/center/txtValue1"));
  EXPECT_FALSE(On(*info, "content/down"));
  const int before = GameData::diamond();
  EXPECT_FALSE(info->LevelUp());
  EXPECT_EQ(GameData::diamond(), before);
}

}  // namespace
