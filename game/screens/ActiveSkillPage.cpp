/*
 * Runs the promotion's control screen and the picker that feeds it. The saved state from GameData
 * and the local pick are merged by StateOf, and Refresh draws the result; the click handlers write
 * new times to the save record, report the change and then call Refresh. The picker hands its
 * choice back through a callback, which stores it and redraws. Countdown callbacks and Update also
 * lead to Refresh, so the screen follows the clock without input. Callbacks that may run later
 * hold engine refs and test them, since a page or node can be gone by then.
 */
#include "game/screens/ActiveSkillPage.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigManager.h"
#include "game/shell/GameAsset.h"
#include "game/sim/BuildManager.h"
#include "game/sim/LevelManager.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"
#include "game/util/CountDown.h"
#include "game/util/TimeTool.h"

namespace {

// Hides `node` until the commodity's icon has loaded into its image, then shows it.
void LoadIcon(engine::GameObject* node, const CommodityConfig* config) {
  if (!node) return;
  node->SetActive(false);
  auto* image = node->GetComponent<engine::ui::Image>();
  // Leaving here keeps the node hidden, so a missing image or config shows no icon instead of the
  // previous one.
  if (!image || !config) return;
  const engine::Ref<engine::ui::Image> ref(image);
  const std::string key = config->Commodity_Icon;
  GameAsset::LoadSprite(key, node)->Wait([ref](std::shared_ptr<const engine::Sprite> sprite) {
    engine::ui::Image* img = ref.Get();
    // The image may have been destroyed during the load; a null sprite leaves the node hidden.
    if (!img || !sprite) return;
    img->sprite = std::move(sprite);
    img->gameObject().SetActive(true);
  });
}

const CommodityConfig* Commodity(int32_t id) { return ConfigManager::GetConfig<CommodityConfig>(id); }

}  // namespace

void ActiveSkillPage::Register() {
  CountDown::Register();
  engine::RegisterComponentType<ActiveSkillPage>(PageName);
  engine::RegisterComponentType<ActiveSkillSelectPage>(ActiveSkillSelectPage::PageName);
  UIManager::RegisterPage<ActiveSkillPage>();
  // The picker cannot open without its argument, so this opener unpacks it. The pointer form of
  // any_cast gives null for an empty or differently typed value, which returns false and opens
  // nothing.
  UIManager::RegisterPage(ActiveSkillSelectPage::PageName, [](const std::any& arg) {
    const auto* a = std::any_cast<ActiveSkillSelectPageArg>(&arg);
    if (!a) return false;
    UIManager::OpenTipPageAsync<ActiveSkillSelectPage>(*a);
    return true;
  });
}

// A missing or non-numeric field keeps the default of 10 seconds. Fractions are stored but cut off
// wherever the times are used, so 10.9 counts as 10.
void ActiveSkillPage::ReadFields(const nlohmann::json& fields) {
  for (auto [name, into] : {std::pair{"preTime", &preTime}, std::pair{"cdTime", &cdTime}})
    if (auto it = fields.find(name); it != fields.end() && it->is_number()) *into = it->get<float>();
}

// Negative input is clamped to zero, so an overdue countdown reads "0m 0s"; 125 gives "2m 5s".
std::string ActiveSkillPage::TimeText(int64_t seconds) {
  seconds = std::max<int64_t>(0, seconds);
  return fmt::format("{0}m {1}s", seconds / 60, seconds % 60);
}

// A saved Open or CD wins over the pick, which matters only when nothing is running: UnSelect with
// a pick gives Select.
SkillPageState ActiveSkillPage::StateOf(PopularState saved, bool picked) {
  switch (saved) {
    case PopularState::Open:
      return SkillPageState::Open;
    case PopularState::CD:
      return SkillPageState::CD;
    case PopularState::UnSelect:
      break;
  }
  return picked ? SkillPageState::Select : SkillPageState::UnSelect;
}

void ActiveSkillPage::OnOpen() {
  engine::GameObject* page = &gameObject();
  SetButtonAction(GetChild(page, "content/btnClose"), [] { UIManager::CloseCurPage(); });
  engine::GameObject* t = GetChild(page, "content/template");
  template_ = t ? t->Self() : engine::ObjectRef();
  auto find = [this, t](const char* path, engine::ObjectRef& into) {
    engine::GameObject* go = GetChild(t, path);
    into = go ? go->Self() : engine::ObjectRef();
  };
  find("btnIcon", btnIcon);
  find("btnIcon/bg/icon", selectIcon);
  find("state", state);
  find("txtOpenTime", txtOpenTime);
  find("txtPreTime", txtPreTime);
  find("btnSelect", btnSelect);
  find("btnStart", btnStart);
  find("btnStop", btnStop);
  find("btnCD", btnCD);
  find("btnCD/txtTime", txtCDTime);
  SetButtonAction(btnIcon.Get(), [this] { OnClickIcon(); });
  SetButtonAction(btnSelect.Get(), [this] { OnClickSelect(); });
  SetButtonAction(btnStart.Get(), [this] { OnClickStart(); });
  SetButtonAction(btnStop.Get(), [this] { OnClickStop(); });
  // Must be cleared before Refresh, or a pick left from an earlier opening would show as Select.
  curSelectConfig = nullptr;
  Refresh();
}

void ActiveSkillPage::Update() {
  // Refresh stores the state it drew in shownSaved_, so one change causes one redraw, not one per
  // frame.
  if (GameData::IsMainProcess() && GameData::GetCurPopularState() != shownSaved_) Refresh();
}

void ActiveSkillPage::Refresh() {
  // Everything that depends on the state is hidden first, so each case below only has to show its
  // own nodes. txtCDTime is not listed because it sits under btnCD.
  for (engine::ObjectRef* r :
       {&selectIcon, &state, &txtOpenTime, &txtPreTime, &btnSelect, &btnStart, &btnStop, &btnCD})
    SetShown(r->Get(), false);
  shownSaved_ = GameData::GetCurPopularState();
  popularState = StateOf(shownSaved_, curSelectConfig != nullptr);
  const ActiveSkillData& skill = GameData::activeSkillData();
  switch (popularState) {
    case SkillPageState::UnSelect:
      SetShown(txtPreTime.Get(), true);
      SetTextContent(txtPreTime.Get(), TimeText(int64_t(preTime)));
      SetShown(btnSelect.Get(), true);
      break;
    case SkillPageState::Select:
      SetShown(txtPreTime.Get(), true);
      SetTextContent(txtPreTime.Get(), TimeText(int64_t(preTime)));
      SetShown(btnStart.Get(), true);
      LoadIcon(selectIcon.Get(), curSelectConfig);
      break;
    case SkillPageState::Open:
      SetShown(state.Get(), true);
      SetShown(txtOpenTime.Get(), true);
      SetShown(btnStop.Get(), true);
      // The icon comes from the saved id, not the pick: OnClickStart drops the pick, and a newly
      // opened page has none.
      LoadIcon(selectIcon.Get(), Commodity(skill.ConfigId));
      CountTo(txtOpenTime, skill.OpenTime);
      break;
    case SkillPageState::CD:
      // The open time's text stays as it was.
      SetShown(txtPreTime.Get(), true);
      SetShown(btnCD.Get(), true);
      CountTo(txtCDTime, skill.CdTime);
      break;
  }
}

void ActiveSkillPage::CountTo(engine::ObjectRef text, int64_t until) {
  engine::GameObject* go = text.Get();
  if (!go) return;
  auto* count = go->GetComponent<CountDown>();
  // An existing CountDown is reused, so repeated redraws do not pile up components on the same
  // text.
  if (!count) count = go->AddComponent<CountDown>();
  const engine::Ref<ActiveSkillPage> self(this);
  // While the state lasts, `until` is at least a second away.
  const int64_t left = std::max<int64_t>(1, until - TimeTool::GetLocalTimeStamp());
  count->SetContent(
      float(left),
      [self, text, until] {
        // The remaining time is worked out from the clock on each call, so the text cannot drift
        // from the saved time.
        ActiveSkillPage* p = self.Get();
        if (p) p->SetTextContent(text.Get(), TimeText(until - TimeTool::GetLocalTimeStamp()));
      },
      [self] {
        if (ActiveSkillPage* p = self.Get()) p->Refresh();
      });
}

void ActiveSkillPage::OnClickIcon() {
  if (popularState == SkillPageState::Open || popularState == SkillPageState::CD) return;
  OpenPicker();
}

void ActiveSkillPage::OnClickSelect() { OpenPicker(); }

void ActiveSkillPage::OpenPicker() {
  const engine::Ref<ActiveSkillPage> self(this);
  UIManager::OpenTipPageAsync<ActiveSkillSelectPage>(
      ActiveSkillSelectPageArg{.onSelect = [self](const CommodityConfig& picked) {
        ActiveSkillPage* p = self.Get();
        if (!p) return;
        // Keeping the address is enough, as the row belongs to ConfigManager and not to the
        // picker.
        p->curSelectConfig = &picked;
        p->Refresh();
      }});
}

void ActiveSkillPage::OnClickStart() {
  // popularState is the state last drawn, so a click counts only while the screen offers a start.
  if (!curSelectConfig || popularState != SkillPageState::Select) return;
  ActiveSkillData& skill = GameData::activeSkillData();
  const int64_t now = TimeTool::GetLocalTimeStamp();
  skill.ConfigId = curSelectConfig->Id;
  skill.OpenTime = now + int64_t(preTime);
  // Both times are absolute and the cooldown follows the open phase: with the defaults and now =
  // 1000, OpenTime is 1010 and CdTime 1020.
  skill.CdTime = now + int64_t(preTime) + int64_t(cdTime);
  GameData::OnChangeActiveSkillData();
  Refresh();
  // The pick is used up; if kept, the screen would return to Select instead of UnSelect after the
  // cooldown.
  curSelectConfig = nullptr;
}

void ActiveSkillPage::OnClickStop() {
  if (popularState != SkillPageState::Open) return;
  ActiveSkillData& skill = GameData::activeSkillData();
  skill.OpenTime = 0;
  // The cooldown is counted from now, so the unused open seconds are dropped: stopping at 1004
  // with a cdTime of 10 gives 1014 instead of 1020.
  skill.CdTime = TimeTool::GetLocalTimeStamp() + int64_t(cdTime);
  GameData::OnChangeActiveSkillData();
  Refresh();
}

// ---- the picker

void ActiveSkillSelectPage::OnOpen(ActiveSkillSelectPageArg arg) {
  engine::GameObject* page = &gameObject();
  SetButtonAction(GetChild(page, "content/btnClose"), [] { UIManager::CloseCurPage(); });
  engine::GameObject* listNode = GetChild(page, "content/list");
  auto* list = listNode ? listNode->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  std::vector<const CommodityConfig*> menu;
  // The menu is a copy that the row callback keeps for itself. Without a level it stays empty and
  // the list gets zero rows.
  if (const LevelManager* level = LevelManager::I()) menu = level->commodityConfigs;
  // One shared holder lets every row's action reach the same callback without copying it per row.
  const auto onSelect =
      std::make_shared<std::function<void(const CommodityConfig&)>>(std::move(arg.onSelect));
  const engine::Ref<ActiveSkillSelectPage> self(this);
  list->SetContent(int(menu.size()), [self, menu, onSelect](int i, engine::GameObject* row) {
    ActiveSkillSelectPage* p = self.Get();
    const CommodityConfig* config = menu[size_t(i)];
    if (!p || !config) return;
    LoadIcon(p->GetChild(row, "icon"), config);
    if (engine::Transform* name = row->transform().Find("txtName"))
      p->SetTextContent(&name->gameObject(), config->Commodity_Name);
    const BuildManager* bm = BuildManager::I();
    // Read when the row is filled, and the click action keeps that result. Without a BuildManager
    // the row counts as locked.
    const bool open = bm && bm->IsUnLock(*config);
    SetShown(p->GetChild(row, "mask"), !open);
    p->SetButtonAction(row, [open, config, onSelect] {
      // A commodity whose station is locked cannot be promoted.
      if (!open) return;
      const auto select = *onSelect;
      // The close request comes before the callback, so the pick is delivered after it; an empty
      // callback just closes the picker.
      UIManager::CloseCurPage();
      if (select) select(*config);
    });
  });
}
