#include "game/screens/AutoPlayer.h"

#include "engine/loop/Time.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/RedManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/BuildMono.h"
#include "game/sim/GameCommon.h"

using Ostrel::EventSystem;
using Ostrel::GameEventCode;

void AutoPlayer::Update() {
  sinceAct_ += engine::Time::deltaTime();
  if (sinceAct_ < kInterval) return;
  sinceAct_ = 0.0f;
  Act();
}

int AutoPlayer::Act() {
  int bought = 0;
  // Bounded: every purchase spends gold, but a table with zero prices must not spin.
  for (int guard = 0; guard < 64; ++guard) {
    if (UnlockCheapest() || LevelUpBest()) {
      ++bought;
      continue;
    }
    break;
  }
  return bought;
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
  if (!best) return false;
  // As the unlock button does.
  best->Unlock();
  EventSystem::CallEvent(GameEventCode::RefreshBuildTip);
  GameData::DelGold(bestPrice);
  GameData::CompleteGuide(1);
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
    const auto price = [&](int lv) {
      return GameCommon::GetBuildPrice(lv, config, false, ModelType::Customer, false, b->starCommodityIncome).toDouble();
    };
    const double now = price(b->lv), next = price(b->lv + 1);
    const double ratio = cost > 0.0 ? (next - now) / cost : 1e300;
    if (!best || ratio > bestRatio) best = b, bestRatio = ratio;
  }
  if (!best) return false;
  // As the level-up button does.
  best->Up();
  Ostrel::RedManager::Call("MainPage");
  return true;
}
