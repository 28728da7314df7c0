/*
 * Lists the upgrades still to buy and passes a tap on to PlayerActions. RefreshList takes a new
 * set of pointers into `shown`, and the list's callback draws each row from it, fixing in the
 * button whether the row was affordable. A change of gold or diamonds redraws everything, which
 * keeps that flag current. Opening the page starts a guide, and both closing the page and buying
 * end it.
 */
#include "game/screens/UpgradePage.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/config/GameConst.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/GuideManager.h"
#include "game/services/SdkRecorder.h"
#include "game/services/Vibrator.h"
#include "game/shell/GameAsset.h"
#include "game/sim/PlayerActions.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"

void UpgradePage::Register() { engine::RegisterComponentType<UpgradePage>(PageName); }

void UpgradePage::OnOpen() {
  SetButtonAction(GetChild(&gameObject(), "content/btnClose"), [] { UIManager::CloseCurPage(); });
  RefreshList();
  GuideManager::OpenGuide<Guide2>();
}

void UpgradePage::OnClose() { GuideManager::CloseCurGuide(); }

std::vector<Ostrel::RemoveAction> UpgradePage::GetEvents() {
  return {Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnGoldOrDiamondChange, this,
                                           &UpgradePage::RefreshList)};
}

void UpgradePage::RefreshList() {
  engine::GameObject* page = &gameObject();
  engine::GameObject* listNode = GetChild(page, "content/list");
  engine::GameObject* empty = GetChild(page, "content/empty");
  shown = PlayerActions::UnboughtUpgrades();
  if (shown.empty()) {
    SetShown(listNode, false);
    SetShown(empty, true);
    SetTextContent(empty, GameConst::UpgradesMax());
    return;
  }
  SetShown(listNode, true);
  SetShown(empty, false);
  auto* list = listNode ? listNode->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  // The callback reads the member `shown` when it runs, not a copy, so the index is checked
  // against the present size in case a later refresh has shortened it.
  list->SetContent(int(shown.size()), [this](int i, engine::GameObject* row) {
    if (size_t(i) < shown.size()) DrawRow(row, *shown[size_t(i)]);
  });
}

void UpgradePage::DrawRow(engine::GameObject* row, const UpgradeConfig& config) {
  SetTextContent(GetChild(row, "txtTitle"), config.Title);
  SetTextContent(GetChild(row, "txtDes"), config.Description);
  // The images keep their sprite while the row shows the same upgrade.
  const auto sprite = [this](engine::GameObject* go, const std::string& name) {
    auto* image = go ? go->GetComponent<engine::ui::Image>() : nullptr;
    if (!image) return;
    // Keyed by the image's own node, so a row's icon and its state picture are remembered
    // separately. A different upgrade moving into the row changes the name and loads the new
    // sprite.
    std::string& drawn = drawnSprites[go->Self()];
    if (drawn == name) return;
    drawn = name;
    GameAsset::SetSprite(image, name, false);
  };
  sprite(GetChild(row, "icon"), config.Icon);
  engine::GameObject* state = GetChild(row, "state");
  SetShown(state, !config.Icon_Left.empty());
  if (!config.Icon_Left.empty()) sprite(state, config.Icon_Left);

  // A balance equal to the cost counts as affordable. This one result drives the background, the
  // price colour and the tap, so they cannot disagree within a drawn row.
  const bool affordable = GameData::gold() >= config.Cost;
  engine::GameObject* buy = GetChild(row, "btnBuy");
  SetShown(GetChild(buy, "bg1"), affordable);
  SetShown(GetChild(buy, "bg2"), !affordable);
  SetGoldText(GetChild(buy, "Obj/txtGold"), config.Cost, PriceColor(affordable));
  const UpgradeConfig* up = &config;
  // Captures a pointer to the config and the flag by value, because the row is drawn long before
  // it is tapped.
  SetButtonAction(buy, [this, up, affordable] { OnClickBuy(*up, affordable); });
}

void UpgradePage::OnClickBuy(const UpgradeConfig& row, bool affordable) {
  // A tap on an unaffordable row ends here, before anything is recorded or the guide is closed.
  if (!affordable) return;
  SdkRecorder::Upgrade();
  GuideManager::CloseCurGuide();
  // The guide, the gold, the record and the immediate effect; the gold change has drawn
  // the list again already.
  if (!PlayerActions::BuyUpgrade(row)) return;
  RefreshList();
  Vibrator::BeCurrentVibrate();
}
