/*
 * Fills two dialogs about equipment from the config tables and the player's data: one for a single
 * item, one for the sum of what is worn. The item dialog changes GameData when its wear or remove
 * button is pressed, then sends an event with the result and closes itself. Both dialogs send the
 * same event with false on opening and true on closing, so the two calls have to stay paired.
 */
#include "game/screens/EquipInfoPage.h"

#include <fmt/format.h>

#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/config/EquipmentConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/PageSprites.h"
#include "game/services/GuideManager.h"
#include "game/ui/UIManager.h"

using engine::GameObject;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

constexpr int32_t GuideUpEquip = 8;
// Ordered by quality from 1 to 5, and each word is the tail of a sprite name, so order and
// spelling both matter.
const char* const kQualityWords[] = {"common", "rare", "epic", "legendary", "ultimate"};

// Quality 3 with "bg_" gives "bg_epic". The range check also keeps the index inside the word
// table.
std::string Framed(const char* prefix, int quality) {
  if (quality < 1 || quality > 5) return "";
  return std::string(prefix) + kQualityWords[quality - 1];
}

void SetAtlasSprite(GameObject* go, const std::string& sprite) { PageSprites::Set(go, sprite); }

// Only the first effect in the list counts as the main bonus; an item without effects gives 0.
float FirstEffect(const EquipmentConfig& cfg) {
  const auto& effects = cfg.GetEquipEffectList();
  return effects.empty() ? 0.0f : effects.front().second;
}

}  // namespace

std::string EquipInfoPage::InfoFrame(int quality) { return Framed("bg_", quality); }
std::string EquipInfoPage::RowFrame(int quality) { return Framed("bar_", quality); }
std::string EquipInfoPage::SlotFrame(int quality) { return Framed("equipment_", quality); }

std::string EquipInfoPage::Percent(float value) { return fmt::format("{:.2f}%", double(value) * 100.0); }

void EquipInfoPage::OnOpen(EquipmentData data) {
  GameObject* root = &gameObject();
  const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(data.ID);
  SetButtonAction(GetChild(root, "btnClose"), [] { UIManager::CloseCurPage(); });
  SetShown(GetChild(root, "Bottom/UpgradeBtn"), false);
  // HEAD is just a filler for an item without a config: both button actions return before using
  // the type in that case.
  const EquipmentType type = cfg ? cfg->GetEquipType() : EquipmentType::HEAD;
  // The action runs after OnOpen has returned, so it captures its own copy of the item.
  SetButtonAction(GetChild(root, "Bottom/RemoveBtn"), [cfg, type, data] {
    if (!cfg) return;
    GameData::RemoveEquipment(type);
    // Sent after GameData has changed, so listeners that read it find the new state; false means
    // taken off, true means worn.
    EventSystem::CallEvent<bool, EquipmentData>(GameEventCode::OnEquipmentWearOrRemove, false, data);
    UIManager::CloseCurPage();
  });
  SetButtonAction(GetChild(root, "Bottom/WearBtn"), [cfg, type, data] {
    if (!cfg) return;
    GuideManager::CloseCurGuide();
    GameData::CompleteGuide(GuideUpEquip);
    GameData::WearEquipment(type, data);
    EventSystem::CallEvent<bool, EquipmentData>(GameEventCode::OnEquipmentWearOrRemove, true, data);
    UIManager::CloseCurPage();
  });
  EventSystem::CallEvent<bool>(GameEventCode::OnEquipPageHideCloseButton, false);
  if (cfg) {
    SetAtlasSprite(GetChild(root, "Bg"), InfoFrame(cfg->Quality));
    SetAtlasSprite(GetChild(root, "Icon"), cfg->Icon);
    SetTextContent(GetChild(root, "Quality"), GameData::GetQualityName(cfg->Quality),
                   GameData::GetQualityColor(cfg->Quality));
    SetTextContent(GetChild(root, "Name"), cfg->Name);
    SetTextContent(GetChild(root, "Lv"), fmt::format("Lv {0}", data.LV));
    const bool worn = GameData::IsWearing(data);
    // Exactly one of the two buttons shows, depending on whether this item is worn now.
    SetShown(GetChild(root, "Bottom/WearBtn"), !worn);
    SetShown(GetChild(root, "Bottom/RemoveBtn"), worn);
    SetTextContent(GetChild(root, "Info"), "+" + Percent(FirstEffect(*cfg)) + " All Profit");
    SetTextContent(GetChild(root, "Tips"), cfg->GetEffectsTexture());
  }
  GuideManager::OpenGuide<Guide83>();
}

void EquipInfoPage::OnClose() {
  EventSystem::CallEvent<bool>(GameEventCode::OnEquipPageHideCloseButton, true);
  GuideManager::CloseCurGuide();
}

void TotalBoostsPage::OnOpen() {
  GameObject* root = &gameObject();
  SetButtonAction(GetChild(root, "btnClose"), [] { UIManager::CloseCurPage(); });
  EventSystem::CallEvent<bool>(GameEventCode::OnEquipPageHideCloseButton, false);
  float sum = 0.0f;
  std::string tips;
  for (const EquipmentData& worn : GameData::GetAllUpEquipDatas()) {
    const EquipmentConfig* cfg = ConfigManager::GetEquipmentConfig(worn.ID);
    // A worn item without a config adds neither to the sum nor to the text.
    if (!cfg) continue;
    sum += FirstEffect(*cfg);
    if (!tips.empty()) tips += "\n\n";
    tips += cfg->GetEffectsTexture();
  }
  // First effects of 0.05 and 0.1 add up to "+15.00% All Profit"; with nothing worn it reads
  // "+0.00% All Profit" above an empty text.
  SetTextContent(GetChild(root, "Info"), "+" + EquipInfoPage::Percent(sum) + " All Profit");
  SetTextContent(GetChild(root, "Tips"), tips);
}

void TotalBoostsPage::OnClose() {
  EventSystem::CallEvent<bool>(GameEventCode::OnEquipPageHideCloseButton, true);
}
