/*
 * Draws the treasure list and the details of one treasure, and spends diamonds on unlocking and
 * levelling. Both pages read GameData afresh on each refresh and keep no copy of levels or
 * ownership, so a change to the save record shows only after a refresh. In the list, a tap on an
 * owned row opens the info page with that row's config, and regaining focus draws the list again.
 * Each purchase checks the balance first, then takes the diamonds, then changes the record, then
 * redraws.
 */
#include "game/screens/TreasurePage.h"

#include <fmt/format.h>

#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/config/TreasureConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/PageSprites.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"

using engine::GameObject;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

// Hidden until its sprite has loaded, then shown.
void ShowIcon(GameObject* icon, const std::string& sprite) {
  // Also undoes the hiding that RefreshList applies to the icon of a locked row.
  SetShown(icon, true);
  PageSprites::Set(icon, sprite, false, true);
}

// The shortest text that reads back as the same float.
std::string Shortest(float v) { return fmt::format("{}", v); }

}  // namespace

// ---- TreasurePage

const TreasureConfig* TreasurePage::NextTreasure() {
  // The next treasure is found by Id, not by position, so the Ids must run without gaps. With 3 as
  // the last owned Id it looks for 4, and finding no such row counts as owning them all.
  const int next = GameData::GetLastTreasureId() + 1;
  for (const auto& row : ConfigManager::treasureConfigs)
    if (row->Id == next) return row.get();
  return nullptr;
}

bool TreasurePage::UnlockNext() {
  const TreasureConfig* next = NextTreasure();
  // Both refusals come before anything is spent. A balance equal to the price is enough, and a
  // price of 0 passes with no diamonds at all.
  if (!next || GameData::diamond() < next->UnlockDiamonds) return false;
  GameData::DelDiamond(next->UnlockDiamonds);
  GameData::UnlockTreasure(*next);
  return true;
}

void TreasurePage::OnOpen() {
  SetButtonAction(GetChild(&gameObject(), "content/btnClose"), [] { UIManager::CloseCurPage(); });
  // The refreshes follow the unlock because a redraw triggered while the diamonds are being taken
  // would still find the treasure locked.
  SetButtonAction(GetChild(&gameObject(), "content/btnUnUpgrade"), [this] {
    if (!UnlockNext()) return;
    RefreshList();
    RefreshUnlock();
  });
  RefreshList();
  RefreshUnlock();
}

// Levels can change in the info page opened from a row, and LevelUp redraws only that page, so the
// list catches up here.
void TreasurePage::OnFocus() {
  RefreshList();
  RefreshUnlock();
}

std::vector<Ostrel::RemoveAction> TreasurePage::GetEvents() {
  return {EventSystem::RegistEvent(GameEventCode::OnGoldOrDiamondChange, this, &TreasurePage::RefreshList)};
}

void TreasurePage::RefreshList() {
  GameObject* node = GetChild(&gameObject(), "content/list");
  auto* list = node ? node->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  std::vector<const TreasureConfig*> rows;
  for (const auto& row : ConfigManager::treasureConfigs) rows.push_back(row.get());
  // The callback holds its own copy of the pointer list, so it does not depend on this function's
  // local vector. The rows pointed at still belong to ConfigManager and must outlive the list's
  // use of them.
  list->SetContent(int(rows.size()), [this, rows](int i, GameObject* row) {
    const TreasureConfig* cfg = rows[size_t(i)];
    const TreasureData* owned = GameData::GetTreasureData(cfg->Id);
    GameObject* level = GetChild(row, "txtLevel");
    GameObject* icon = GetChild(row, "icon");
    SetShown(GetChild(row, "imgLock"), !owned);
    SetShown(level, owned != nullptr);
    if (!owned) {
      SetShown(icon, false);
      // A locked row gets an action that does nothing, so tapping it opens no info page.
      SetButtonAction(row, [] {});
      return;
    }
    SetTextContent(level, fmt::format("Level {0}", owned->lv));
    ShowIcon(icon, cfg->Icon);
    SetButtonAction(row, [cfg] { UIManager::OpenTipPageAsync<TreasureInfoPage>(cfg); });
  });
}

// The unlock button with its label and the "max" button exclude each other: one side shows while a
// next treasure exists, the other once there is none.
void TreasurePage::RefreshUnlock() {
  GameObject* root = &gameObject();
  const TreasureConfig* next = NextTreasure();
  SetShown(GetChild(root, "content/btnUnUpgrade"), next != nullptr);
  SetShown(GetChild(root, "content/lblUnlock"), next != nullptr);
  SetShown(GetChild(root, "content/btnMax"), next == nullptr);
  if (!next) return;
  SetTextContent(GetChild(root, "content/btnUnUpgrade/txtValue"),
                 next->UnlockDiamonds == 0 ? std::string("Free") : std::to_string(next->UnlockDiamonds));
}

// ---- TreasureInfoPage

void TreasureInfoPage::OnOpen(const TreasureConfig* treasure) {
  config = treasure;
  GameObject* root = &gameObject();
  SetButtonAction(GetChild(root, "content/info/btnClose"), [] { UIManager::CloseCurPage(); });
  // The close button is wired before this check, so a page opened with a null treasure can still
  // be closed.
  if (!config) return;
  SetTextContent(GetChild(root, "content/info/txtName"), config->Name);
  SetTextContent(GetChild(root, "content/info/center/lblTip"), config->SimpleTexture);
  ShowIcon(GetChild(root, "content/info/icon/icon"), config->Icon);
  SetButtonAction(GetChild(root, "content/down/btnUnUpgrade"), [this] { LevelUp(); });
  RefreshDetails();
}

void TreasureInfoPage::RefreshDetails() {
  GameObject* root = &gameObject();
  const TreasureData* owned = config ? GameData::GetTreasureData(config->Id) : nullptr;
  if (!owned) return;
  // Below the top level the page shows the current value, the next value and the price. With a top
  // level of 5, level 4 shows the values of 4 and 5, while level 5 shows its own value alone in
  // txtValue3 and hides the buying area. The value of l + 1 is therefore not asked for past the
  // top.
  const int l = owned->lv, max = config->GetMaxLevel();
  SetTextContent(GetChild(root, "content/info/icon/txtLevel"), fmt::format("Level {0}", l));
  SetTextContent(GetChild(root, "content/info/txtDesc"), config->DetailTexture);
  const bool below = l < max;
  for (const char* p :
       {"content/info/center/txtValue1", "content/info/center/lblAdd", "content/info/center/txtValue2"})
    SetShown(GetChild(root, p), below);
  SetShown(GetChild(root, "content/info/center/txtValue3"), !below);
  SetShown(GetChild(root, "content/down"), below);
  if (below) {
    SetTextContent(GetChild(root, "content/info/center/txtValue1"), Shortest(config->GetValue(l)));
    SetTextContent(GetChild(root, "content/info/center/txtValue2"), Shortest(config->GetValue(l + 1)));
    SetTextContent(GetChild(root, "content/down/btnUnUpgrade/txtPrice"), std::to_string(config->GetPrice(l)));
  } else {
    SetTextContent(GetChild(root, "content/info/center/txtValue3"), Shortest(config->GetValue(l)));
  }
}

bool TreasureInfoPage::LevelUp() {
  const TreasureData* owned = config ? GameData::GetTreasureData(config->Id) : nullptr;
  if (!owned || owned->lv >= config->GetMaxLevel()) return false;
  // The price belongs to the level being left, the same one RefreshDetails displays, so it has to
  // be read before UpTreasure changes the level.
  const int price = config->GetPrice(owned->lv);
  if (GameData::diamond() < price) return false;
  GameData::DelDiamond(price);
  GameData::UpTreasure(config->Id);
  RefreshDetails();
  return true;
}
