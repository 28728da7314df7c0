/*
 * Draws the sign-in days as a list and hands out a day's goods when its button is tapped. OnOpen
 * collects the config rows, Refresh draws them, and DrawDay ties each button to Receive, which
 * ends in another Refresh. One index serves throughout, as the place in signinConfigs and as the
 * day GameData is asked about. Once the page has been opened, the static isOpened makes
 * ShouldOpenAtStart refuse.
 */
#include "game/screens/SevenDayPage.h"

#include "engine/core/RunState.h"
#include "engine/ui/Widgets.h"
#include "game/config/ConfigManager.h"
#include "game/config/SigninConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/GoodsReward.h"
#include "game/screens/PageSprites.h"
#include "game/services/SdkRecorder.h"
#include "game/ui/ItemList.h"
#include "game/ui/UIManager.h"

using engine::GameObject;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

bool SevenDayPage::isOpened = false;

namespace {

// Being static, the flag outlives the page and has to be put back when the run state is reset.
const engine::RunStateReset kForget{"SevenDayPage", [] { SevenDayPage::isOpened = false; }};
constexpr int32_t GuideUpEquip = 8;

}  // namespace

bool SevenDayPage::ShouldOpenAtStart() {
  return GameData::IsCompleteGuide(GuideUpEquip) && GameData::IsExistUnReceiveEventDay() && !isOpened;
}

void SevenDayPage::OnOpen() {
  isOpened = true;
  SetButtonAction(GetChild(&gameObject(), "content/root/btnClose"), [] { UIManager::CloseCurPage(); });
  // The page holds plain pointers to rows that ConfigManager owns. Clearing first keeps a reopened
  // page from listing the days twice.
  signinConfigs.clear();
  for (const auto& row : ConfigManager::signinConfigs) signinConfigs.push_back(row.get());
  Refresh();
}

void SevenDayPage::OnFocus() { Refresh(); }

void SevenDayPage::OnClose() { EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideShopButton, true); }

void SevenDayPage::Refresh() {
  // Sent before the list is looked up, so it goes out even without one; OnClose sends the opposite
  // value.
  EventSystem::CallEvent<bool>(GameEventCode::OnTopPageHideShopButton, false);
  GameObject* node = GetChild(&gameObject(), "content/root/itemList");
  auto* list = node ? node->GetComponent<ItemList>() : nullptr;
  if (!list) return;
  list->SetContent(int(signinConfigs.size()), [this](int i, GameObject* row) { DrawDay(i, row); });
}

void SevenDayPage::DrawDay(int index, GameObject* row) {
  const SigninConfig& day = *signinConfigs[size_t(index)];
  SetTextContent(GetChild(row, "title/txtName"), day.Tab);
  SetTextContent(GetChild(row, "txtCount"), std::to_string(day.GetItemCount()));
  PageSprites::Set(GetChild(row, "icon"), day.Icon, true, true);
  const bool unlocked = GameData::IsUnlockSevenDay(index);
  const bool received = GameData::IsReceivedSevenDay(index);
  // A locked day shows neither node, an unlocked one its button, and a received one the mask
  // instead.
  SetShown(GetChild(row, "mask"), unlocked && received);
  SetShown(GetChild(row, "btnReceive"), unlocked && !received);
  SetButtonAction(GetChild(row, "btnReceive"), [this, index] { Receive(index); });
}

void SevenDayPage::Receive(int index) {
  if (index < 0 || size_t(index) >= signinConfigs.size()) return;
  // The button shows only then; a tap that arrives otherwise gives nothing twice.
  if (!GameData::IsUnlockSevenDay(index) || GameData::IsReceivedSevenDay(index)) return;
  const SigninConfig& day = *signinConfigs[size_t(index)];
  // Days count from 1 here and from 0 elsewhere: index 0 is reported as 1.
  SdkRecorder::Signin_Reward(index + 1);
  // Marked before the goods are granted, so a repeated call stops at the check above.
  GameData::ReceiveSevenDay(index);
  GoodsReward::Grant(day.Type, day.GetItemId(), day.GetItemCount());
  Refresh();
}
