/*
 * Draws the move-on page from two conditions and carries out the move to the next level. OnOpen
 * works out both conditions once and lays out the buttons, the two restaurants and the reward. A
 * click is checked first against those stored flags, and then MoveToNextLevel tests the live state
 * again before it changes anything. The order in there matters: the finished level is reported and
 * its guide closed before the level is raised, and loading comes last.
 */
#include "game/screens/RenovatePage.h"

#include <fmt/format.h>

#include <charconv>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/config/BoxConfig.h"
#include "game/config/ConfigManager.h"
#include "game/config/LevelConfig.h"
#include "game/data/GameData.h"
#include "game/screens/GameApp.h"
#include "game/screens/MapPage.h"
#include "game/services/GuideManager.h"
#include "game/services/SdkRecorder.h"
#include "game/shell/GameAsset.h"
#include "game/sim/BuildManager.h"
#include "game/ui/UIManager.h"
#include "game/util/TimeTool.h"

namespace {

constexpr int32_t GuideNextLevel = 5;

const LevelConfig* CurrentLevel() { return ConfigManager::TryGetLevelConfig(GameData::level()); }

// "boxId,count" of a level's Reward; false when empty or unreadable.
bool ReadReward(const std::string& reward, int& boxId, int& count) {
  // Each number must fill its side of the comma exactly. "3,10" gives 3 and 10, while "3, 10"
  // fails at the space and "3,10,2" fails because parsing stops at the second comma. On false the
  // outputs may already have been written, so the caller must not use them.
  const size_t comma = reward.find(',');
  if (comma == std::string::npos) return false;
  const char* s = reward.data();
  auto a = std::from_chars(s, s + comma, boxId);
  auto b = std::from_chars(s + comma + 1, s + reward.size(), count);
  return a.ec == std::errc() && a.ptr == s + comma && b.ec == std::errc() && b.ptr == s + reward.size();
}

}  // namespace

void RenovatePage::Register() { engine::RegisterComponentType<RenovatePage>(PageName); }

bool RenovatePage::IsReady() {
  const BuildManager* stations = BuildManager::I();
  // An empty station list counts as not ready, so a level whose stations have not been set up
  // cannot be passed.
  return stations && !stations->buildMonos.empty() && stations->IsMeetUpCondition();
}

bool RenovatePage::IsAffordable() {
  const LevelConfig* level = CurrentLevel();
  // Gold equal to the Cost is enough; a level without a config row is never affordable.
  return level && GameData::gold() >= level->Cost;
}

bool RenovatePage::MoveToNextLevel() {
  GameApp* app = GameApp::I();
  // Without the shell nothing would load the next level; during a change a second
  // completion would skip a restaurant.
  if (!app || app->isLoadNextLevel || !IsReady() || !IsAffordable()) return false;
  // Sent while the finished level is still the current one, with the time counted from that
  // level's start.
  SdkRecorder::Fight_End(TimeTool::GetLocalTimeStamp() - GameData::levelStartTime(), "Win");
  GameData::CompleteGuide(GuideNextLevel);
  GuideManager::CloseCurGuide();
  GameData::AddLevel();
  app->LoadCurLevel();
  return true;
}

void RenovatePage::OnOpen() {
  engine::GameObject* page = &gameObject();
  SetButtonAction(GetChild(page, "content/btnClose"), [] { UIManager::CloseCurPage(); });
  SetButtonAction(GetChild(page, "content/btnMap"), [] { UIManager::OpenPageAsync<MapPage>(); });

  const LevelConfig* level = CurrentLevel();
  ready = IsReady();
  // False while any station lags, however much gold there is.
  affordable = ready && IsAffordable();
  engine::GameObject* btn = GetChild(page, "content/btnUpgrade");
  SetShown(btn, ready);
  SetShown(GetChild(page, "content/btnUnUpgrade"), !ready);
  if (ready && level) {
    // The button also shows when gold is short: bg2 and the price colour mark it, and
    // OnClickUpgrade ignores the tap.
    SetShown(GetChild(btn, "bg1"), affordable);
    SetShown(GetChild(btn, "bg2"), !affordable);
    SetGoldText(GetChild(btn, "horgruop/txtGold"), level->Cost, PriceColor(affordable));
    if (affordable) {
      // The main screen's hint to come here may still show, or come back, until this opens.
      GuideManager::CloseCurGuide();
      GuideManager::OpenGuide<Guide6>();
    }
  }
  SetButtonAction(btn, [this] { OnClickUpgrade(); });
  // Everything from here on is read from the config row; the buttons above work without it.
  if (!level) return;

  const auto side = [this, page](const char* path, const std::string& name, const std::string& icon) {
    engine::GameObject* root = GetChild(page, path);
    SetTextContent(GetChild(root, "txtName"), name);
    engine::GameObject* img = GetChild(root, "imgIcon");
    if (auto* image = img ? img->GetComponent<engine::ui::Image>() : nullptr)
      GameAsset::SetSprite(image, icon, false);
  };
  side("content/center/before", level->LevelName, level->BigMapIcon);
  side("content/center/after", level->NextLevelName, level->NextLevelIcon);
  SetTextContent(GetChild(page, "content/upTip"),
                 fmt::format("Upgrade all stations to level {0} first!", level->MaxCommodityLevel));

  engine::GameObject* reward = GetChild(page, "content/reward");
  // No reward is an ordinary case: the block is hidden and nothing is logged. Only text that
  // ReadReward refuses is reported as an error.
  SetShown(reward, !level->Reward.empty());
  if (level->Reward.empty()) return;
  int boxId = 0, count = 0;
  if (!ReadReward(level->Reward, boxId, count)) {
    engine::Log::Error("关卡{0}的奖励配置错误:{1}", level->Id, level->Reward);
    return;
  }
  engine::GameObject* icon = GetChild(reward, "icon");
  const BoxConfig* box = ConfigManager::GetConfig<BoxConfig>(boxId);
  // An unknown box id leaves the icon as it is, but the count is still written.
  if (auto* image = icon ? icon->GetComponent<engine::ui::Image>() : nullptr; image && box)
    GameAsset::SetSprite(image, box->Icon, false);
  SetTextContent(GetChild(reward, "txtCount"), fmt::format("X{0}", count));
}

void RenovatePage::OnClose() { GuideManager::CloseCurGuide(); }

void RenovatePage::OnClickUpgrade() {
  // Goes by what the page showed at opening, so gold earned since then does not enable the button
  // until the page is opened again.
  if (!ready || !affordable) return;
  MoveToNextLevel();
}
