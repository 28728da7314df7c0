/*
 * Binds the level's main screen to the game data: opening and regaining focus rebuild the buttons
 * from the saved state, while events and a per-frame Update keep them current in between. A tapped
 * station arrives as an event, is kept in curSelectBuildMono, and is what both floating panels and
 * their buttons act on. Purchases go through PlayerActions and the panel is then redrawn or
 * closed. Red-dot handlers work on nodes that InitDown looks up, so InitDown has to run before the
 * red-dot call.
 */
#include "game/screens/MainPage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/loop/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/config/BoxConfig.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/LevelConfig.h"
#include "game/config/StarConfig.h"
#include "game/config/StringExtend.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/RedManager.h"
#include "game/screens/UpgradeShelf.h"
#include "game/services/AdsTools.h"
#include "game/services/GuideManager.h"
#include "game/services/Vibrator.h"
#include "game/shell/GameAsset.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/PlayerActions.h"
#include "game/ui/ActiveList.h"
#include "game/ui/ItemList.h"
#include "game/ui/PageArgs.h"
#include "game/ui/UIManager.h"
#include "game/ui/Widgets.h"
#include "game/util/CoordinateTools.h"
#include "game/util/TimeTool.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

void MainPage::Register() {
  RegisterGameUIComponents();
  engine::RegisterComponentType<MainPage>(PageName);
}

engine::GameObject* MainPage::Under(engine::ObjectRef root, const char* path) {
  return GetChild(root.Get(), path);
}

void MainPage::Find(const char* path, engine::ObjectRef& into) {
  if (engine::GameObject* go = GetChild(&gameObject(), path)) into = go->Self();
}

void MainPage::OnOpen() {
  engine::GameObject* page = &gameObject();
  if (auto* b = GetChild(page, "buildInfo")) buildInfo = b->Self();
  if (auto* u = GetChild(page, "unlockInfo")) unlockInfo = u->Self();
  SetShown(buildInfo.Get(), false);
  SetShown(unlockInfo.Get(), false);
  SetButtonAction(Under(buildInfo, "content/btnUp"), [this] { OnClickLevelUp(); });
  SetButtonAction(Under(buildInfo, "mask"), [this] {
    SetShown(buildInfo.Get(), false);
    EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  });
  SetButtonAction(Under(unlockInfo, "content/btnUnlock"), [this] { OnClickUnlock(); });
  // Opening this panel replaced the running guide with Guide02; leaving without an unlock goes
  // back to Guide01.
  SetButtonAction(Under(unlockInfo, "mask"), [this] {
    GuideManager::CloseCurGuide();
    GuideManager::OpenGuide<Guide01>();
    SetShown(unlockInfo.Get(), false);
    EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  });
  Find("top/btnActiveSkill", btnActiveSkill);
  Find("top/btnActiveSkill/unSelect", activeSkill_unSelect);
  Find("top/btnActiveSkill/select", activeSkill_select);
  Find("top/btnActiveSkill/select/icon", activeSkill_select_icon);
  Find("top/btnActiveSkill/mask", activeSkill_mask);
  SetButtonAction(btnActiveSkill.Get(), [] { UIManager::OpenPageAsync("ActiveSkillPage"); });
  InitActiveSkill();
  InitBox();
  InitSevenDay();
  InitDown();
  // After InitDown: the handlers use the button references it fills, and may show a button that it
  // has just hidden.
  Ostrel::RedManager::Call("MainPage");
  GuideManager::OpenGuide<Guide3>();
}

// Boxes, guide progress and the skill's state can change while another page is on top, so
// everything drawn from them is built again. The panels and their button actions are left as
// OnOpen set them.
void MainPage::OnFocus() {
  InitBox();
  InitSevenDay();
  InitActiveSkill();
  InitDown();
  Ostrel::RedManager::Call("MainPage");
  GuideManager::OpenGuide<Guide3>();
}

void MainPage::InitActiveSkill() {
  for (auto* layer :
       {&activeSkill_unSelect, &activeSkill_select, &activeSkill_select_icon, &activeSkill_mask})
    SetShown(layer->Get(), false);
  // Remembered so that Update redraws the layers only when the state differs from the one drawn.
  shownSkill_ = GameData::GetCurPopularState();
  switch (shownSkill_) {
    case PopularState::UnSelect:
      SetShown(activeSkill_unSelect.Get(), true);
      break;
    case PopularState::Open:
      SetShown(activeSkill_select.Get(), true);
      SetShown(activeSkill_select_icon.Get(), true);
      SetShown(activeSkill_mask.Get(), true);
      break;
    case PopularState::CD:
      SetShown(activeSkill_unSelect.Get(), true);
      SetShown(activeSkill_mask.Get(), true);
      break;
  }
}

void MainPage::InitBox() {
  engine::GameObject* page = &gameObject();
  const std::vector<BoxData> boxes = GameData::GetBoxDatas();
  SetShown(GetChild(page, "box"), !boxes.empty());
  // With no box held the whole node is hidden, so its icon and count may stay stale, and Guide7 is
  // not opened.
  if (boxes.empty()) return;
  GuideManager::OpenGuide<Guide7>();
  const BoxData& first = boxes.front();
  if (const BoxConfig* cfg = ConfigManager::GetConfig<BoxConfig>(first.id)) {
    engine::GameObject* icon = GetChild(page, "box/btnBox/icon");
    if (auto* image = icon ? icon->GetComponent<engine::ui::Image>() : nullptr)
      image->SetSprite("GameFlowAtlas", cfg->Icon);
  }
  SetTextContent(GetChild(page, "box/btnBox/icon/txtCount"), std::to_string(first.count));
  SetButtonAction(GetChild(page, "box/btnBox"), [this] { OnClickBox(); });
}

void MainPage::OnClickBox() {
  // Read again at the tap instead of captured in InitBox, because the held boxes may have changed
  // since the button was drawn.
  const std::vector<BoxData> boxes = GameData::GetBoxDatas();
  if (boxes.empty()) return;
  const BoxConfig* cfg = ConfigManager::GetConfig<BoxConfig>(boxes.front().id);
  if (!cfg) return;
  // Without the reveal the player would never see what the box gave: keep it closed.
  if (!UIManager::HasPage("BoxPage")) {
    // The call is still made for a missing page so that its absence gets logged; the guide and the
    // box are untouched at this point.
    UIManager::OpenPageAsync("BoxPage");
    return;
  }
  GuideManager::CloseCurGuide();
  GameData::CompleteGuide(7);  // GuideClickMainPageBoxButton
  GameData::OpenBox(cfg->Id);
  // The contents are settled before the page opens and travel in its argument, together with the
  // animation name from the box's config.
  std::vector<int> equips = GameCommon::OpenBox(*cfg);
  UIManager::OpenPageAsync("BoxPage", BoxPageArg{.spineName = cfg->Spine, .equips = std::move(equips)});
}

void MainPage::InitSevenDay() {
  engine::GameObject* page = &gameObject();
  SetButtonAction(GetChild(page, "sevenDay/btn"), [] { UIManager::OpenPageAsync("SevenDayPage"); });
  const bool open = GameData::IsCompleteGuide(8);  // GuideUpEquip
  SetShown(GetChild(page, "sevenDay"), open);
  // Shown by itself once per player; that once is kept until the page exists.
  if (open && !GameData::IsOpenEventDayPage() && UIManager::HasPage("SevenDayPage")) {
    // Marked before the page opens, so that a later OnFocus does not open it a second time.
    GameData::OpenEventDayPage();
    UIManager::OpenPageAsync("SevenDayPage");
  }
}

std::vector<std::function<void()>> MainPage::GetRedEvents() {
  return {
      Ostrel::RedManager::Regist("MainPage/btnBuild", [this] { RedAction_btnBuild(); }),
      Ostrel::RedManager::Regist("MainPage/btnLevelUp", [this] { RedAction_btnLevelUp(); }),
      Ostrel::RedManager::Regist("MainPage/btnEquip", [this] { RedAction_btnEquip(); }),
  };
}

void MainPage::RedAction_btnBuild() {
  const BuildManager* bm = BuildManager::I();
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
  // The null checks come first and guard the rest: without a build manager or a config for this
  // level the dot simply stays off.
  const bool due = bm && level && bm->IsMeetUpCondition() && GameData::gold() >= level->Cost;
  SetShown(Under(btnBuild, "tip"), due);
  // The way on must be reachable when it is open, also before the tutorial shows the button.
  if (due) SetShown(btnBuild.Get(), true);
  GuideManager::OpenGuide<Guide5>();
}

void MainPage::RedAction_btnLevelUp() {
  engine::GameObject* tip = Under(btnLevelUp, "tip");
  SetShown(tip, false);
  // With nothing affordable only the dot goes out; a button that is already visible stays visible,
  // since hiding it is left to InitDown.
  if (!UpgradeShelf::CheapestAffordable()) return;
  SetShown(tip, true);
  SetShown(btnLevelUp.Get(), true);
  GuideManager::OpenGuide<Guide1>();
}

void MainPage::RedAction_btnEquip() { SetShown(btnEquipTips.Get(), GameData::GetEquipButtonTips()); }

void MainPage::InitDown() {
  Find("down/btnBoost", btnBoost);
  Find("down/btnLevelUp", btnLevelUp);
  Find("down/btnEquip", btnEquip);
  Find("down/btnBuild", btnBuild);
  Find("down/btnTreasure", btnTreasure);
  Find("down/remainTime", remainRewardTime);
  if (engine::GameObject* tip = Under(btnEquip, "tip")) btnEquipTips = tip->Self();
  // Off until the red-dot call that follows InitDown in both OnOpen and OnFocus decides it.
  SetShown(btnEquipTips.Get(), false);
  SetTextContent(Under(btnBoost, "Layout/lblReward"), fmt::format("Boost x{0}", GameConst::AdDouble()));
  // The duration is in seconds and the label in minutes: 600 shows "+10 min".
  SetTextContent(Under(btnBoost, "txtTime"), fmt::format("+{0} min", GameConst::AdDouble_duration() / 60));
  SetShown(remainRewardTime.Get(), GameData::BoostRemainTime() > 0);
  engine::GameObject* bar = Under(btnBoost, "Progress");
  remainTimeProgress = engine::Ref<engine::ui::Image>(bar ? bar->GetComponent<engine::ui::Image>() : nullptr);
  // Emptied here and filled again by the next Update if boost time remains.
  if (auto* fill = remainTimeProgress.Get()) fill->fillAmount = 0.0f;
  SetButtonAction(btnBuild.Get(), [] {
    GuideManager::CloseCurGuide();
    GameData::CompleteGuide(4);  // GuideOpenRenovatePage
    UIManager::OpenPageAsync("RenovatePage");
  });
  // The advert may finish after the page has gone, so the callback holds a Ref and checks it. An
  // advert that reports false grants nothing.
  SetButtonAction(btnBoost.Get(), [self = engine::Ref<MainPage>(this)] {
    AdsTools::ShowReward(
        [self](bool ok) {
          if (MainPage* p = self.Get(); p && ok) p->OnBoostReward();
        },
        AdsType::Get_Boost);
  });
  SetButtonAction(btnLevelUp.Get(), [] { UIManager::OpenPageAsync("UpgradePage"); });
  SetButtonAction(btnEquip.Get(), [] {
    GuideManager::CloseCurGuide();
    UIManager::OpenPageAsync("EquipPage");
  });
  SetButtonAction(btnTreasure.Get(), [] { UIManager::OpenPageAsync("TreasurePage"); });
  RefreshBoostButton();
  // On the first level the buttons appear with guide progress, and the treasure button stays
  // hidden; later levels show all three. The red-dot handlers may still reveal the level-up or
  // build button earlier.
  if (GameData::level() == 1) {
    SetShown(btnLevelUp.Get(), GameData::IsCompleteGuide(2));  // GuideBuyUpItem
    SetShown(btnBuild.Get(), GameData::IsCompleteGuide(4));    // GuideOpenRenovatePage
    SetShown(btnTreasure.Get(), false);
  } else {
    SetShown(btnLevelUp.Get(), true);
    SetShown(btnBuild.Get(), true);
    SetShown(btnTreasure.Get(), true);
  }
  // Applies on every level: guide 7 is completed by opening a box in OnClickBox, which is what
  // brings this button in.
  SetShown(btnEquip.Get(), GameData::IsCompleteGuide(7));  // GuideClickMainPageBoxButton
  if (GameData::IsCompleteGuide(7)) GuideManager::OpenGuide<Guide81>();
}

void MainPage::RefreshBoostButton() { SetShown(btnBoost.Get(), !GameData::LockBoost()); }

// Grants nothing; it only brings the label and bar in line with the time left. While time remains,
// the bar's fill is left to Update.
void MainPage::OnMainPageAdDoubleReward() {
  if (GameData::BoostRemainTime() <= 0) {
    SetShown(remainRewardTime.Get(), false);
    if (auto* fill = remainTimeProgress.Get()) fill->fillAmount = 0.0f;
  } else {
    SetShown(remainRewardTime.Get(), true);
  }
}

void MainPage::Update() {
  // Checked ahead of the boost's early return, so the skill button follows its state even when no
  // boost is running.
  if (GameData::GetCurPopularState() != shownSkill_) InitActiveSkill();
  float left = GameData::BoostRemainTime();
  if (left <= 0) return;
  left -= engine::Time::deltaTime();
  // Clamped so that no negative time is stored: 0.01 left minus a 0.016 second frame becomes 0,
  // the label is hidden, and the next frame returns early.
  if (left < 0) {
    left = 0;
    SetShown(remainRewardTime.Get(), false);
  }
  GameData::SetBoostRemainTime(left);
  // Floored to whole seconds, so 59.9 is shown as 59.
  SetTextContent(remainRewardTime.Get(), TimeTool::SecondsFormat(static_cast<int64_t>(std::floor(left))));
  const int max = GameConst::AdDouble_TimeMax();
  // The bar shows the share of the longest boost that can be held: 1800 of 7200 seconds gives
  // 0.25. A maximum of zero gives an empty bar instead of a division by zero.
  if (auto* fill = remainTimeProgress.Get()) fill->fillAmount = max > 0 ? left / float(max) : 0.0f;
}

std::vector<Ostrel::RemoveAction> MainPage::GetEvents() {
  return {
      EventSystem::RegistEvent(GameEventCode::OnSelectBuildMono, this, &MainPage::OnSelectBuildMono),
      EventSystem::RegistEvent(GameEventCode::OnClickUnlockTip, this, &MainPage::OnClickUnlockTip),
      EventSystem::RegistEvent(GameEventCode::OnGoldOrDiamondChange, this, &MainPage::OnGoldOrDiamondChange),
      EventSystem::RegistEvent(GameEventCode::OnMainPageAdDoubleReward, this,
                               &MainPage::OnMainPageAdDoubleReward),
  };
}

// Works in screen pixels and converts back at the end: k is pixels per canvas unit, so the lift
// and the panel's half size are multiplied by it before clamping.
void MainPage::PlaceOver(engine::ObjectRef panel, BuildMono& station, float up) {
  engine::GameObject* content = Under(panel, "content");
  auto* rect = content ? content->GetComponent<engine::ui::RectTransform>() : nullptr;
  engine::GameObject* at = station.root.Get();
  if (!rect) return;
  // A station without a root node is placed by its own object.
  if (!at) at = &station.gameObject();
  engine::Vec2 p = CoordinateTools::WorldToScreenPoint(engine::Camera::main(), at->transform());
  const float k = engine::ui::UISystem::ScaleOf(*content);
  p.y += up * k;
  const engine::Vec2 half{rect->sizeDelta.x * 0.5f * k, rect->sizeDelta.y * 0.5f * k};
  const engine::Vec3 fit = CoordinateTools::Clamp({p.x, p.y, 0.0f}, {-half.x, -half.y}, half);
  // The panel's parent covers the screen and the panel is anchored at its centre.
  rect->anchoredPosition = {(fit.x - float(engine::Screen::width()) * 0.5f) / k,
                            (fit.y - float(engine::Screen::height()) * 0.5f) / k};
}

// Must run after PlaceOver, because the choice of side rests on the card's final anchoredPosition.
void MainPage::PlaceStarTexts() {
  engine::GameObject* content = Under(buildInfo, "content");
  engine::GameObject* list = Under(buildInfo, "content/tipList");
  auto* card = content ? content->GetComponent<engine::ui::RectTransform>() : nullptr;
  auto* rect = list ? list->GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!card || !rect) return;
  constexpr float kGap = 12.0f;  // canvas units between the card and the texts
  // Room for the two texts that can show at once.
  float room = rect->sizeDelta.y;
  auto* tips = list->GetComponent<ActiveList>();
  engine::GameObject* row = tips ? tips->template_.Get() : nullptr;
  if (auto* rowRect = row ? row->GetComponent<engine::ui::RectTransform>() : nullptr) {
    auto* flow = list->GetComponent<engine::ui::VerticalLayoutGroup>();
    // Two rows of 50 with a spacing of 10 need 110 units. Without a row template the list's own
    // height stands in.
    room = 2.0f * rowRect->sizeDelta.y + (flow ? flow->spacing : 0.0f);
  }
  // The card is anchored at the centre of a parent that covers the screen.
  const float k = engine::ui::UISystem::ScaleOf(*content);
  const float half = card->sizeDelta.y * 0.5f;
  // The card's lower edge above the screen's bottom, in canvas units. With a screen 1920 high, k 1
  // and a card 400 high at y -500, that is 960 - 500 - 200 = 260, enough for 12 + 110, so the
  // texts go below. At y -700 only 60 is left and they go above.
  const float bottom = float(engine::Screen::height()) * 0.5f / k + card->anchoredPosition.y - half;
  const bool below = bottom >= kGap + room;
  // The list grows away from the card as texts arrive.
  rect->pivot = {0.5f, below ? 1.0f : 0.0f};
  // Pivot y 1 hangs the list from its top edge, 0 stands it on its bottom edge. A half height of
  // 200 gives an offset of -212 or 212.
  rect->anchoredPosition = {0.0f, below ? -(half + kGap) : half + kGap};
}

void MainPage::OnSelectBuildMono(const engine::Ref<BuildMono>& station) {
  if (!station) return;
  // Set before RefreshBuildInfo, which reads it. The unlock panel shares this field, so it holds
  // the station of whichever panel opened last.
  curSelectBuildMono = station;
  SetShown(buildInfo.Get(), true);
  PlaceOver(buildInfo, *station.Get(), 40.0f);
  PlaceStarTexts();
  RefreshBuildInfo();
}

void MainPage::OnClickUnlockTip(const engine::Ref<BuildMono>& station) {
  BuildMono* b = station.Get();
  // The price below comes from the config, so a station without one opens no panel.
  if (!b || !b->commodityConfig) return;
  curSelectBuildMono = station;
  SetShown(unlockInfo.Get(), true);
  PlaceOver(unlockInfo, *b, 0.0f);
  const bool can = b->IsCanUnlock();
  SetShown(Under(unlockInfo, "content/btnUnlock/bg1"), can);
  SetShown(Under(unlockInfo, "content/btnUnlock/bg2"), !can);
  SetGoldText(Under(unlockInfo, "content/btnUnlock/obj/txtGold"), BigDecimal(b->commodityConfig->UnlockPrice),
              PriceColor(can));
  GuideManager::CloseCurGuide();
  GuideManager::OpenGuide<Guide02>();
}

void MainPage::OnGoldOrDiamondChange() {
  Ostrel::RedManager::Call("MainPage");
  // The selection outlives a closed panel, so visibility is checked too; a hidden panel is filled
  // again when it next opens.
  if (engine::GameObject* info = buildInfo.Get(); info && info->activeSelf()) RefreshBuildInfo();
}

void MainPage::RefreshBuildInfo() {
  BuildMono* b = curSelectBuildMono.Get();
  if (!b) return;
  // The price keeps the layout's ink; only the affordability texts are coloured.
  if (engine::GameObject* price = Under(buildInfo, "content/price/txtValue"))
    SetGoldText(price->GetComponent<engine::ui::Text>(), b->GetCurGoodsPrice(true, false, ModelType::None));
  const float makeTime = b->GetMakeTime(true, ModelType::None, false);
  // Rounded to the nearest second, with halves going up: 2.4 shows 2s and 2.5 shows 3s.
  SetTextContent(Under(buildInfo, "content/time/txtValue"), fmt::format("{}s", std::lround(makeTime)));
  SetTextContent(Under(buildInfo, "content/txtLv"), fmt::format("Level {0}", b->lv));
  SetTextContent(Under(buildInfo, "content/txtName"),
                 b->commodityConfig ? b->commodityConfig->Commodity_Name : "");
  ShowStars(*b);

  engine::GameObject* bar = Under(buildInfo, "content/expProgress/value");
  auto* fill = bar ? bar->GetComponent<engine::ui::Image>() : nullptr;
  if (fill && b->nextStarConfig) {
    // Progress is counted from the current star's level to the next one's. With stars at 10 and
    // 25, level 16 gives 6 / 15 = 0.4; before the first star the count starts at 0. Equal levels
    // give an empty bar, avoiding a division by zero.
    int next = b->nextStarConfig->Level, at = b->lv;
    if (b->curStarConfig) {
      next -= b->curStarConfig->Level;
      at -= b->curStarConfig->Level;
    }
    fill->fillAmount = next == 0 ? 0.0f : float(at) / float(next);
  }
  const bool max = b->lv >= b->maxLv;
  SetShown(Under(buildInfo, "content/maxLevel"), max);
  SetShown(Under(buildInfo, "content/btnUp"), !max);
  // At the top level the bar is forced full, whatever the star span gave, and the price and button
  // colours are skipped because the button is hidden.
  if (max) {
    if (fill) fill->fillAmount = 1.0f;
    return;
  }
  // The button's background follows IsCanUp, whereas the price colour below compares gold alone.
  const bool can = b->IsCanUp();
  SetShown(Under(buildInfo, "content/btnUp/bg1"), can);
  SetShown(Under(buildInfo, "content/btnUp/bg2"), !can);
  const BigDecimal price = b->GetCurUpPrice();
  SetGoldText(Under(buildInfo, "content/btnUp/Emptyvector/txtGold"), price,
              PriceColor(GameData::gold() >= price));
}

void MainPage::ShowStars(BuildMono& b) {
  engine::GameObject* row = Under(buildInfo, "content/stars");
  auto* list = row ? row->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  // Five stars of the first kind, then a second kind that replaces the row from six on.
  const bool second = b.maxStar >= 6 && b.curStar >= 5;
  const int count = b.maxStar < 6 ? b.maxStar : (second ? b.maxStar - 5 : 5);
  const int cur = b.curStar;
  list->SetContent(count, [this, second, cur](int i, engine::GameObject* slot) {
    SetShown(GetChild(slot, "star1"), !second && cur >= i + 1);
    SetShown(GetChild(slot, "star2"), second && cur - 5 >= i + 1);
  });
}

void MainPage::OnClickLevelUp() {
  BuildMono* b = curSelectBuildMono.Get();
  if (!b) return;
  // Read before the level-up, which may lift the lock; comparing it afterwards makes the gift
  // appear only on the level-up that lifted it.
  const bool wasLocked = GameData::LockBoost();
  const PlayerActions::LevelUpResult up = PlayerActions::LevelUpStation(*b);
  if (!up.done) return;
  const StarConfig* star = up.star;
  // A star's text may hold several pieces: "A|B" adds two rows. A level-up without a star, or a
  // star without text, adds none.
  if (star && !star->Text.empty()) {
    engine::GameObject* list = Under(buildInfo, "content/tipList");
    if (auto* tips = list ? list->GetComponent<ActiveList>() : nullptr)
      for (std::string_view piece : StringExtend::Split(star->Text, "|")) {
        // Copied so that the row's callback owns its string instead of a view into the config's
        // text.
        const std::string text(piece);
        tips->AddItem(
            [this, text](engine::GameObject* row) { SetTextContent(GetChild(row, "txtDes"), text); });
      }
  }
  RefreshBuildInfo();
  Vibrator::BeCurrentVibrate();
  RefreshBoostButton();
  if (wasLocked && !GameData::LockBoost()) ShowBoostGuide();
}

void MainPage::GrantBoost() {
  // The cast drops the fraction, so 90.7 adds 90 seconds.
  const auto seconds = static_cast<int>(GameCommon::GetAdDoubleDuration(ModelType::None, 0));
  GameData::AddBoostRewardTime(float(seconds));
  // Shows the label at once; its text and the bar follow in the next Update.
  SetShown(remainRewardTime.Get(), GameData::BoostRemainTime() > 0);
}

void MainPage::ShowBoostGuide() {
  const engine::Ref<MainPage> self(this);
  // The overlay may finish loading after this page is gone, so the page is looked up again inside
  // the callback and a failed load ends there.
  GameAsset::LoadBoostGuide()->Wait([self](engine::GameObject* go) {
    MainPage* page = self.Get();
    if (!go || !page) return;
    engine::GameObject* guide = page->GetChild(go, "Canvas/BoostGuide");
    if (!guide) return;
    guide->SetActive(true);
    // Kept in a static member, so the tap can hide the overlay even when the page no longer
    // exists.
    boostGuide = guide->Self();
    engine::GameObject* btn = page->GetChild(guide, "btnBoostNew");
    page->SetTextContent(page->GetChild(btn, "Layout/lblReward"),
                         fmt::format("Boost x{0}", GameConst::AdDouble()));
    page->SetTextContent(page->GetChild(btn, "Layout/txtTime"),
                         fmt::format("+{0} min", GameConst::AdDouble_duration() / 60));
    // The first boost is a gift: no advert.
    page->SetButtonAction(btn, [self] {
      // Granted through the page only while it lives; the overlay closes either way.
      if (MainPage* p = self.Get()) p->GrantBoost();
      if (engine::GameObject* g = boostGuide.Get()) g->SetActive(false);
    });
  });
}

void MainPage::OnClickUnlock() {
  BuildMono* b = curSelectBuildMono.Get();
  // Checked again at the tap, since the player's means may have changed after the panel was drawn.
  if (!b || !b->IsCanUnlock()) return;
  // Before the unlock: the station's card box may ask for its hint within the unlock.
  GuideManager::CloseCurGuide();
  // A refused unlock leaves the panel open on the same station.
  if (!PlayerActions::UnlockStation(*b)) return;
  SetShown(unlockInfo.Get(), false);
}
