// The autoplayer keeps what it worked out for its choices between rounds. Each choice is
// compared with the same choice worked out in full while what it depends on changes: the
// gold, the stations' levels and stars, bought upgrades, worn items and the restaurant.
#include "game/screens/AutoPlayer.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/config/CommodityConfig.h"
#include "game/config/EquipmentConfig.h"
#include "game/config/StarConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/screens/UpgradeShelf.h"
#include "game/sim/GameCommon.h"
#include "game/sim/PlayerActions.h"
#include "screens/StartedGame.h"

namespace {

// The choices as the autoplayer first made them, nothing kept.
const UpgradeConfig* FullCheapestUpgrade() {
  const UpgradeConfig* best = nullptr;
  const BigDecimal gold = GameData::gold();
  for (const UpgradeConfig* row : PlayerActions::UnboughtUpgrades())
    if (row->Cost <= gold && (!best || row->Cost < best->Cost)) best = row;
  return best;
}

std::optional<double> FullWorth(BuildMono& b) {
  if (!b.IsCanUp()) return std::nullopt;
  const double cost = b.GetCurUpPrice().toDouble();
  const CommodityConfig& config = *b.commodityConfig;
  const bool reachesStar = b.nextStarConfig && b.lv + 1 >= b.nextStarConfig->Level;
  const float nextIncome =
      reachesStar ? static_cast<float>(b.nextStarConfig->CommodityIncome) : b.starCommodityIncome;
  const auto price = [&](int lv, float income) {
    return GameCommon::GetBuildPrice(lv, config, false, ModelType::Customer, false, income).toDouble();
  };
  const double gain = price(b.lv + 1, nextIncome) - price(b.lv, b.starCommodityIncome);
  return cost > 0.0 ? gain / cost : 1e300;
}

BuildMono* FullBestLevelUp() {
  BuildMono* best = nullptr;
  double bestRatio = -1.0;
  for (const engine::Ref<BuildMono>& ref : BuildManager::I()->buildMonos) {
    BuildMono* b = ref.Get();
    if (!b) continue;
    const std::optional<double> ratio = FullWorth(*b);
    if (ratio && (!best || *ratio > bestRatio)) best = b, bestRatio = *ratio;
  }
  return best;
}

class AutoPlayerChoices : public StartedGame {
 protected:
  void ExpectSameChoices(const std::string& after) {
    EXPECT_EQ(UpgradeShelf::CheapestAffordable(), FullCheapestUpgrade()) << after;
    EXPECT_EQ(AutoPlayer::BestLevelUp(), FullBestLevelUp()) << after;
    EXPECT_EQ(UpgradeShelf::AllBought(), PlayerActions::UnboughtUpgrades().empty()) << after;
    for (const engine::Ref<BuildMono>& ref : BuildManager::I()->buildMonos)
      if (BuildMono* b = ref.Get()) {
        const std::optional<double> kept = AutoPlayer::LevelUpWorth(*b), full = FullWorth(*b);
        ASSERT_EQ(kept.has_value(), full.has_value()) << after << ", station " << b->buildIndex;
        if (kept) {
          EXPECT_TRUE(engine::SameBits(*kept, *full)) << after << ", station " << b->buildIndex;
        }
      }
  }
  void SetGold(const char* gold) { GameData::SetCurGold(BigDecimal(gold)); }
};

TEST_F(AutoPlayerChoices, KeptChoicesEqualTheFullWorkingOutWhateverChanges) {
  // Every station unlocked with ample gold, so each has a level-up worth comparing.
  SetGold("1000000000000");
  for (const engine::Ref<BuildMono>& s : stations)
    if (BuildMono* b = s.Get(); b && !b->IsUnLock()) PlayerActions::UnlockStation(*b);
  ExpectSameChoices("unlocked");

  // The gold alone moves both choices: from nothing affordable to everything.
  for (const char* gold : {"0", "1", "50", "300", "5000", "1e3", "123456789", "1000000000000"}) {
    SetGold(gold);
    ExpectSameChoices(std::string("gold ") + gold);
  }

  // Bought upgrades change the price bonuses and the shelf; each in turn.
  while (const UpgradeConfig* row = FullCheapestUpgrade()) {
    ASSERT_TRUE(PlayerActions::BuyUpgrade(*row));
    SetGold("1000000000000");
    ExpectSameChoices("upgrade " + std::to_string(row->Id));
  }
  EXPECT_TRUE(UpgradeShelf::AllBought());

  // Each item worn in turn (some raise the selling price).
  for (const auto& row : ConfigManager::allEquipmentConfig()) {
    const EquipmentData item = GameData::AddEquipment(row->Id);
    GameData::WearEquipment(row->GetEquipType(), item);
    ExpectSameChoices("worn " + std::to_string(row->Id));
  }

  // Level-ups change one station's level (and its star) at a time.
  for (int i = 0; i < 20; ++i) {
    BuildMono* best = FullBestLevelUp();
    if (!best) break;
    ASSERT_TRUE(PlayerActions::LevelUpStation(*best).done);
    ExpectSameChoices("level-up " + std::to_string(i));
  }

  // A star's income changed under the same level, on every station.
  for (const engine::Ref<BuildMono>& s : stations)
    if (BuildMono* b = s.Get()) {
      b->starCommodityIncome *= 3.0f;
      ExpectSameChoices("star income " + std::to_string(b->buildIndex));
    }

  // The save record moved to another restaurant: its own upgrades are on the shelf.
  PlayerActions::MoveToLevel(2);
  ASSERT_EQ(GameData::level(), 2);
  SetGold("1000000000000");
  EXPECT_FALSE(UpgradeShelf::AllBought());
  ExpectSameChoices("restaurant 2");
}

// A cost that is not a number compares equal to every value, so no cheapest row can stand
// for the rest: the kept list is looked through as the full working-out does. The tables
// never load such a cost; a row changed in memory is seen once the bought list changes.
TEST_F(AutoPlayerChoices, WithACostThatIsNotANumberTheShelfPicksAsTheFullScan) {
  const_cast<UpgradeConfig*>(ConfigManager::GetUpgradeConfig(3))->Cost = BigDecimal("seventy");
  SetGold("1000000");
  ASSERT_TRUE(PlayerActions::BuyUpgrade(*ConfigManager::GetUpgradeConfig(1)));
  for (const char* gold : {"0", "10", "70", "200", "1000000"}) {
    SetGold(gold);
    EXPECT_EQ(UpgradeShelf::CheapestAffordable(), FullCheapestUpgrade()) << "gold " << gold;
  }
  while (const UpgradeConfig* row = FullCheapestUpgrade()) {
    ASSERT_TRUE(PlayerActions::BuyUpgrade(*row));
    SetGold("150");
    EXPECT_EQ(UpgradeShelf::CheapestAffordable(), FullCheapestUpgrade()) << "upgrade " << row->Id;
    SetGold("1000000");
  }
}

}  // namespace
