#include "game/screens/AutoPlayer.h"

#include "engine/loop/Time.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/config/StarConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/screens/GameApp.h"
#include "game/screens/NewLevelPage.h"
#include "game/screens/OfflinePage.h"
#include "game/screens/PlayRecorder.h"
#include "game/screens/RenovatePage.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/NPCManager.h"
#include "game/sim/PlayerActions.h"
#include "game/sim/staff/WaiterMono.h"
#include "game/ui/UIManager.h"

void AutoPlayer::Update() {
  sinceAct_ += engine::Time::deltaTime();
  if (sinceAct_ < kInterval) return;
  sinceAct_ = 0.0f;
  Act();
}

int AutoPlayer::Act() {
  if (AnswerPages()) return 1;
  // A level change in progress: the restaurant is not there to play.
  if (const GameApp* app = GameApp::I(); app && app->isLoadNextLevel) return 0;
  int done = 0;
  // Bounded: every step spends gold or opens a box, but a table of zero prices must not spin.
  for (int guard = 0; guard < 64; ++guard) {
    if (OpenCardBoxes() || UnlockCheapest() || BuyCheapestUpgrade() || LevelUpBest()) {
      ++done;
      continue;
    }
    break;
  }
  if (MoveOn()) ++done;
  return done;
}

bool AutoPlayer::MoveOn() { return RenovatePage::MoveToNextLevel(); }

bool AutoPlayer::AnswerPages() {
  for (const engine::Ref<BasePage>& p : std::vector(UIManager::constPages))
    if (auto* page = engine::ComponentCast<NewLevelPage>(p.Get())) {
      page->OnClickOpen();
      return true;
    }
  for (const auto* list : {&UIManager::activePages, &UIManager::tipPages})
    for (const engine::Ref<BasePage>& p : std::vector(*list))
      if (auto* page = engine::ComponentCast<OfflinePage>(p.Get())) {
        page->Claim();
        return true;
      }
  return false;
}

bool AutoPlayer::OpenCardBoxes() {
  bool opened = false;
  if (BuildManager* stations = BuildManager::I()) {
    for (const engine::Ref<BuildMono>& ref : stations->GetBuildMonos()) {
      BuildMono* b = ref.Get();
      if (!b) continue;
      for (const engine::Ref<ProductionMono>& slot : b->productionMonos)
        if (ProductionMono* s = slot.Get()) opened |= PlayerActions::OpenSlotCardBox(*s);
    }
  }
  if (NPCManager* staff = NPCManager::I()) {
    for (const engine::Ref<WaiterMono>& ref : staff->GetReceptionMonos())
      if (WaiterMono* w = ref.Get()) opened |= PlayerActions::OpenStaffCardBox(*w);
  }
  return opened;
}

bool AutoPlayer::UnlockCheapest() {
  BuildManager* manager = BuildManager::I();
  if (!manager) return false;
  BuildMono* best = nullptr;
  BigDecimal bestPrice;
  for (const engine::Ref<BuildMono>& ref : manager->buildMonos) {
    BuildMono* b = ref.Get();
    if (!b || !b->IsCanUnlock()) continue;
    const BigDecimal price(b->commodityConfig->UnlockPrice);
    if (!best || price < bestPrice) best = b, bestPrice = price;
  }
  if (!best || !PlayerActions::UnlockStation(*best)) return false;
  PlayRecorder::Purchase("unlock", bestPrice, {{"station", best->buildIndex}});
  return true;
}

bool AutoPlayer::BuyCheapestUpgrade() {
  const UpgradeConfig* best = nullptr;
  const BigDecimal gold = GameData::gold();
  for (const UpgradeConfig* row : PlayerActions::UnboughtUpgrades())
    if (row->Cost <= gold && (!best || row->Cost < best->Cost)) best = row;
  if (!best || !PlayerActions::BuyUpgrade(*best)) return false;
  PlayRecorder::Purchase("upgrade", best->Cost, {{"upgrade", best->Id}});
  return true;
}

bool AutoPlayer::LevelUpBest() {
  BuildManager* manager = BuildManager::I();
  if (!manager) return false;
  BuildMono* best = nullptr;
  double bestRatio = -1.0;
  for (const engine::Ref<BuildMono>& ref : manager->buildMonos) {
    BuildMono* b = ref.Get();
    if (!b || !b->IsCanUp()) continue;
    const double cost = b->GetCurUpPrice().toDouble();
    const CommodityConfig& config = *b->commodityConfig;
    // The next level's price counts the star it may reach.
    const bool reachesStar = b->nextStarConfig && b->lv + 1 >= b->nextStarConfig->Level;
    const float nextIncome =
        reachesStar ? static_cast<float>(b->nextStarConfig->CommodityIncome) : b->starCommodityIncome;
    const auto price = [&](int lv, float income) {
      return GameCommon::GetBuildPrice(lv, config, false, ModelType::Customer, false, income).toDouble();
    };
    const double gain = price(b->lv + 1, nextIncome) - price(b->lv, b->starCommodityIncome);
    const double ratio = cost > 0.0 ? gain / cost : 1e300;
    if (!best || ratio > bestRatio) best = b, bestRatio = ratio;
  }
  if (!best) return false;
  const BigDecimal price = best->GetCurUpPrice();
  if (!PlayerActions::LevelUpStation(*best).done) return false;
  PlayRecorder::Purchase("levelUp", price, {{"station", best->buildIndex}, {"toLevel", best->lv}});
  return true;
}
