#include "game/screens/AutoPlayer.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/core/Math.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigEnums.h"
#include "game/config/ConfigManager.h"
#include "game/config/StarConfig.h"
#include "game/config/UpgradeConfig.h"
#include "game/data/GameData.h"
#include "game/screens/GameApp.h"
#include "game/screens/NewLevelPage.h"
#include "game/screens/OfflinePage.h"
#include "game/screens/PlayRecorder.h"
#include "game/screens/RenovatePage.h"
#include "game/screens/UpgradeShelf.h"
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
  const UpgradeConfig* best = UpgradeShelf::CheapestAffordable();
  if (!best || !PlayerActions::BuyUpgrade(*best)) return false;
  PlayRecorder::Purchase("upgrade", best->Cost, {{"upgrade", best->Id}});
  return true;
}

bool AutoPlayer::LevelUpBest() {
  BuildMono* best = BestLevelUp();
  if (!best) return false;
  const BigDecimal price = best->GetCurUpPrice();
  if (!PlayerActions::LevelUpStation(*best).done) return false;
  PlayRecorder::Purchase("levelUp", price, {{"station", best->buildIndex}, {"toLevel", best->lv}});
  return true;
}

namespace {

// A round asks for every station's prices again and again while they seldom change: what
// was worked out is kept with what it was worked out from. The tables' rows stay as loaded
// until ConfigManager::Generation changes.

// A station's level-up as the last round worked it out. The gain is read from four bonus
// values of the merged attribute set (those GetBuildPrice multiplies by), so a bought
// upgrade or a worn item that changes them changes the key.
struct Worth {
  engine::HandleId station;
  uint64_t tables = 0;
  const CommodityConfig* config = nullptr;
  int lv = 0;
  BigDecimal upPrice;          // GetCurUpPrice at lv
  std::optional<double> cost;  // its double, read once the station is affordable
  bool gainKnown = false;
  float income = 0.0f, nextIncome = 0.0f;
  std::array<float, 4> bonus{};
  double gain = 0.0;
  // The next level's price as last worked out: after the level-up it is the price the new
  // level sells at, when the income and the bonuses are still those it was worked out with.
  struct Price {
    bool known = false;
    int lv = 0;
    float income = 0.0f;
    std::array<float, 4> bonus{};
    double value = 0.0;
  } next;
};

struct Kept {
  std::vector<Worth> worth;  // by position in BuildManager::buildMonos
};
Kept& K() {
  static Kept k;
  return k;
}
void Forget() { K() = Kept{}; }
const engine::RunStateReset kForget{"AutoPlayer", &Forget};

std::array<float, 4> Bonus(const AttributeData& m, int id) {
  using AT = AttributeType;
  const ModelType t = ModelType::Customer;
  return {m.GetValue(AT::ProPrice, id, t), m.GetValue(AT::AllProPrice, id, t),
          m.GetValue(AT::AllPriceMag, id, t), m.GetValue(AT::AllAdvRevenueMag, id, t)};
}

// What one round reads once, when a station first needs it.
struct Round {
  uint64_t tables = ConfigManager::Generation();
  std::optional<BigDecimal> gold;
  const AttributeData* merged = nullptr;
};

// Station `i` of the manager's list: the gain per gold step 4 ranks it by, none while it
// cannot level up (BuildMono::IsCanUp, with the price kept).
std::optional<double> KeptRatio(std::vector<Worth>& kept, size_t i, BuildMono& b, Round& round) {
  if (!b.isUnlock || b.lv >= b.maxLv || !b.commodityConfig) return std::nullopt;
  const CommodityConfig& config = *b.commodityConfig;
  if (kept.size() <= i) kept.resize(i + 1);
  Worth& w = kept[i];
  if (w.station != b.handleId() || w.tables != round.tables || w.config != &config || w.lv != b.lv) {
    const bool sameStation = w.station == b.handleId() && w.tables == round.tables && w.config == &config;
    const Worth::Price next = sameStation ? w.next : Worth::Price{};
    w = Worth{};
    w.next = next;
    w.upPrice = b.GetCurUpPrice();
    w.station = b.handleId();
    w.tables = round.tables;
    w.config = &config;
    w.lv = b.lv;
  }
  if (!round.gold) round.gold = GameData::gold();
  if (!(*round.gold >= w.upPrice)) return std::nullopt;
  if (!w.cost) w.cost = w.upPrice.toDouble();
  const double cost = *w.cost;
  // The next level's price counts the star it may reach.
  const bool reachesStar = b.nextStarConfig && b.lv + 1 >= b.nextStarConfig->Level;
  const float nextIncome =
      reachesStar ? static_cast<float>(b.nextStarConfig->CommodityIncome) : b.starCommodityIncome;
  if (!round.merged) round.merged = &GameCommon::GetMergeAttr();
  const std::array<float, 4> bonus = Bonus(*round.merged, config.Id);
  if (!w.gainKnown || !engine::SameBits(w.income, b.starCommodityIncome) ||
      !engine::SameBits(w.nextIncome, nextIncome) || !engine::SameBits(w.bonus, bonus)) {
    const auto price = [&](int lv, float income) {
      const Worth::Price& k = w.next;
      if (k.known && k.lv == lv && engine::SameBits(k.income, income) && engine::SameBits(k.bonus, bonus))
        return k.value;
      return GameCommon::GetBuildPrice(lv, config, false, ModelType::Customer, false, income).toDouble();
    };
    w.gainKnown = false;
    const double upper = price(b.lv + 1, nextIncome);
    const double lower = price(b.lv, b.starCommodityIncome);
    w.gain = upper - lower;
    w.next = {true, b.lv + 1, nextIncome, bonus, upper};
    w.income = b.starCommodityIncome;
    w.nextIncome = nextIncome;
    w.bonus = bonus;
    w.gainKnown = true;
  }
  return cost > 0.0 ? w.gain / cost : 1e300;
}

}  // namespace

BuildMono* AutoPlayer::BestLevelUp() {
  BuildManager* manager = BuildManager::I();
  if (!manager) return nullptr;
  Round round;
  BuildMono* best = nullptr;
  double bestRatio = -1.0;
  for (size_t i = 0; i < manager->buildMonos.size(); ++i) {
    BuildMono* b = manager->buildMonos[i].Get();
    if (!b) continue;
    const std::optional<double> ratio = KeptRatio(K().worth, i, *b, round);
    if (!ratio) continue;
    if (!best || *ratio > bestRatio) best = b, bestRatio = *ratio;
  }
  return best;
}

std::optional<double> AutoPlayer::LevelUpWorth(const BuildMono& station) {
  BuildManager* manager = BuildManager::I();
  if (!manager) return std::nullopt;
  Round round;
  for (size_t i = 0; i < manager->buildMonos.size(); ++i)
    if (BuildMono* b = manager->buildMonos[i].Get(); b == &station) return KeptRatio(K().worth, i, *b, round);
  return std::nullopt;
}
