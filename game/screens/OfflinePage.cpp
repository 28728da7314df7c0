/*
 * Shows the payout for the time away and pays it when the player claims. OnOpen looks up the
 * widgets, binds the buttons and calls Refresh, which caps the time, prices it through PayoutFor
 * and remembers in countedFrom the moment it was counted from. Both claim paths end in Claim,
 * which compares that moment with the current one before it adds gold. ClaimDouble only raises
 * rewardGold first, once the advert has completed.
 */
#include "game/screens/OfflinePage.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/config/GameConstConfig.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/AdsTools.h"
#include "game/sim/GameCommon.h"
#include "game/ui/UIManager.h"
#include "game/util/TimeTool.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

void OfflinePage::Register() { engine::RegisterComponentType<OfflinePage>(PageName); }

namespace {
// Counts the Live members in existence, one in each OfflinePage object whether it is open or not.
// Zero therefore proves that no page is open.
int livePages = 0;
// Every page has gone with the run's world by then; one that outlived it only makes the
// count differ from zero, which costs a look through the lists, never a wrong answer.
const engine::RunStateReset kForgetLive{"OfflinePage", [] { livePages = 0; }};
}  // namespace

OfflinePage::Live::Live() { ++livePages; }
// A copied page is destroyed like any other, so it has to be counted here or the count would fall
// below the number of pages.
OfflinePage::Live::Live(const Live&) { ++livePages; }
OfflinePage::Live::~Live() { --livePages; }

bool OfflinePage::IsOpen() {
  if (livePages == 0) return false;
  // A page can exist without being open, so a count above zero still needs this look through the
  // lists.
  for (const auto* list : {&UIManager::constPages, &UIManager::activePages, &UIManager::tipPages})
    for (const engine::Ref<BasePage>& p : *list)
      if (engine::ComponentCast<OfflinePage>(p.Get())) return true;
  return false;
}

bool OfflinePage::ReadLimit(int64_t& seconds) {
  const GameConstConfig* row = ConfigManager::GetGameConstConfig("Offline_Limit");
  if (!row) return false;
  const char* first = row->value.data();
  const char* last = first + row->value.size();
  int64_t v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  // The whole text must be digits: "7200" passes, "7200s" stops at the s and is refused, "-5"
  // parses but is below zero. `seconds` keeps its old value on each failure.
  if (ec != std::errc() || end != last || v < 0) {
    engine::Log::Error("Offline_Limit: {} is not a whole number of seconds", row->value);
    return false;
  }
  seconds = v;
  return true;
}

BigDecimal OfflinePage::PayoutFor(int64_t seconds) {
  // 90 seconds give 1.5 minutes; the fraction counts towards the payout.
  const float minutes = float(std::max<int64_t>(seconds, 0)) / 60.0f;
  try {
    return GameCommon::GetOfflineRewardPrice(minutes, ModelType::None, 0);
  } catch (const std::exception& e) {
    engine::Log::Error("{}", e.what());
    return BigDecimal(0);
  }
}

void OfflinePage::OnOpen() {
  // The page object may be opened again after a claim, so the flag is cleared on each opening.
  claimed = false;
  engine::GameObject* page = &gameObject();
  const auto find = [&](const char* path, engine::ObjectRef& into) {
    if (engine::GameObject* go = GetChild(page, path)) into = go->Self();
  };
  find("closeBtn", closeBtn);
  find("doubleRewardBtn", collectX2Btn);
  find("bg", bgBtn);
  engine::GameObject* reward = GetChild(page, "rewardText");
  rewardText = engine::Ref<engine::ui::Text>(reward ? reward->GetComponent<engine::ui::Text>() : nullptr);
  engine::GameObject* timeText = GetChild(page, "progressInfo/timeProgressText");
  timeProgressText =
      engine::Ref<engine::ui::Text>(timeText ? timeText->GetComponent<engine::ui::Text>() : nullptr);
  engine::GameObject* bar = GetChild(page, "progressInfo/proBar");
  timeProgressBar = engine::Ref<engine::ui::Image>(bar ? bar->GetComponent<engine::ui::Image>() : nullptr);
  SetTextContent(GetChild(collectX2Btn.Get(), "Layout/labelText"),
                 fmt::format("Collect X{0}", GameConst::Offline_RewardDouble()));
  SetButtonAction(closeBtn.Get(), [this] { Claim(); });
  SetButtonAction(bgBtn.Get(), [this] { Claim(); });
  SetButtonAction(collectX2Btn.Get(), [this] { ClaimDouble(); });
  Refresh();
}

std::vector<Ostrel::RemoveAction> OfflinePage::GetEvents() {
  return {EventSystem::RegistEvent(GameEventCode::UpdateOfflinePageInfo, this, &OfflinePage::Refresh)};
}

void OfflinePage::Refresh() {
  // A clock set back counts no time away.
  lastTime = std::max<int64_t>(GameData::GetOfflineTime(), 0);
  // Claim pays only while this moment is unchanged, so it has to be renewed with every recount.
  countedFrom = GameData::lastOfflineTime();
  int64_t limit = 0;
  if (!ReadLimit(limit)) return;
  maxHour = limit;
  // The cap comes before the bar and the payout, which both use lastTime. With a cap of 7200, 9000
  // seconds away become 7200 and a full bar, and 1800 fill a quarter.
  lastTime = std::min(lastTime, maxHour);
  if (auto* t = timeProgressText.Get())
    t->text =
        TimeTool::ChangeSecondsToHourMinutes(lastTime) + "/" + TimeTool::ChangeSecondsToHourMinutes(maxHour);
  if (auto* bar = timeProgressBar.Get())
    bar->fillAmount = maxHour > 0 ? float(lastTime) / float(maxHour) : 0.0f;
  rewardGold = PayoutFor(lastTime);
  if (auto* t = rewardText.Get()) t->text = GetGameGoldText(rewardGold);
}

void OfflinePage::Claim() {
  if (claimed) return;
  // Set before the page closes, so a second tap or an advert that ends late cannot pay again.
  claimed = true;
  // Counted from another moment: another page (or the shell) has paid this time away.
  const bool due = GameData::lastOfflineTime() == countedFrom;
  // Copied before the close, after which no member of the page is read.
  const BigDecimal gold = rewardGold;
  UIManager::CloseCurPage();
  if (!due) {
    engine::Log::Warning("OfflinePage: this time away was paid already");
    return;
  }
  GameData::AddGold(gold);
  GameData::SaveLastLoginTime();
  // The payout and the new moment in one write, at once: a process killed now keeps both.
  GameData::SaveToDisk();
  EventSystem::CallEvent(GameEventCode::PlayCoinFly);
}

void OfflinePage::ClaimDouble() {
  if (claimed) return;
  // The advert may outlast the page, so the callback holds a Ref that it checks instead of `this`.
  const engine::Ref<OfflinePage> self(this);
  auto then = [self](bool completed) {
    OfflinePage* page = self.Get();
    // A failed or skipped advert changes nothing: the page stays for another try.
    if (!completed || !page || page->claimed) return;
    // Multiplied only now, so a Refresh during the advert is included. Claim still makes its own
    // check of the moment before paying.
    page->rewardGold = page->rewardGold * BigDecimal(GameConst::Offline_RewardDouble());
    page->Claim();
  };
  AdsTools::ShowReward(std::move(then), AdsType::Afk_Double);
}
