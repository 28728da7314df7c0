#include "game/sim/GameCommon.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/RunState.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"

namespace {
using AT = AttributeType;

// The merged set as last made and what it was made from. Prices, times and chances ask
// for it several times per unit made; parsing every effect list each time was most of
// their cost.
struct Merged {
  bool valid = false;
  uint64_t tables = 0;
  std::array<const EquipmentConfig*, 3> worn{};
  std::vector<int32_t> upgrades;
  AttributeData set;
};

Merged& Kept() {
  static Merged m;
  return m;
}

// A unit's price is a chain of exact products of the sell price and a few floats; stations
// and the autoplayer ask for the same few chains again and again. Each entry holds the
// chain's inputs as they were read (the sell price's text, the floats' bits) and its
// product, so a hit is exactly the product the chain gives.
struct PriceChain {
  bool used = false;
  bool showUI = false;
  std::array<float, 6> factors{};  // unused factors stay 0
  BigDecimal sell;
  BigDecimal price;
};
constexpr size_t kPriceSlots = 64;

std::array<PriceChain, kPriceSlots>& Prices() {
  static std::array<PriceChain, kPriceSlots> p;
  return p;
}

void Forget() {
  Kept() = Merged{};
  Prices() = {};
}
const engine::RunStateReset kForget{"GameCommon", &Forget};

// The rows of the items worn in HEAD, BODY and HAND, as GetAttributeDataByEquip reads them.
std::array<const EquipmentConfig*, 3> WornRows() {
  std::array<const EquipmentConfig*, 3> rows{};
  size_t i = 0;
  for (EquipmentType slot : {EquipmentType::HEAD, EquipmentType::BODY, EquipmentType::HAND}) {
    EquipmentData item{""};
    if (GameData::GetEquipment(slot, item)) rows[i] = ConfigManager::GetEquipmentConfig(item.ID);
    ++i;
  }
  return rows;
}

BigDecimal Big(float f) { return BigDecimal(f); }

// The shown price before any bonus read, from a given merged set.
BigDecimal ShownPrice(const AttributeData& m, int lv, const CommodityConfig& c, ModelType modelType,
                      float starCommodityIncome) {
  BigDecimal price = c.GetSellPrice(lv) * Big(starCommodityIncome);
  price = price * Big(m.GetValue(AT::ProPrice, c.Id, modelType));
  price = price * Big(m.GetValue(AT::AllProPrice, c.Id, modelType));
  return price;
}
}  // namespace

const AttributeData& GameCommon::GetMergeAttr() {
  Merged& k = Kept();
  const std::array<const EquipmentConfig*, 3> worn = WornRows();
  const std::vector<int32_t>& upgrades = GameData::upGradeDatas();
  if (k.valid && k.tables == ConfigManager::Generation() && k.worn == worn && k.upgrades == upgrades)
    return k.set;
  // A bad effect list throws here each time, as it did before anything was kept.
  k.valid = false;
  AttributeData m = AttributeData::GetAttributeDataByEquip();
  m += AttributeData::GetAttributeDataByUpgrade();
  k.set = std::move(m);
  k.tables = ConfigManager::Generation();
  k.worn = worn;
  k.upgrades = upgrades;
  k.valid = true;
  return k.set;
}

BigDecimal GameCommon::GetBuildPrice(int lv, const CommodityConfig& commodityConfig, bool isShowUI,
                                     ModelType modelType, bool isPrefect, float starCommodityIncome) {
  const AttributeData& m = GetMergeAttr();
  const int id = commodityConfig.Id;
  // Read in the order the chain below reads them (a missing effect row throws first where
  // it did before).
  BigDecimal sell = commodityConfig.GetSellPrice(lv);
  std::array<float, 6> f{};
  f[0] = starCommodityIncome;
  f[1] = m.GetValue(AT::ProPrice, id, modelType);
  f[2] = m.GetValue(AT::AllProPrice, id, modelType);
  if (!isShowUI) {
    f[3] = m.GetValue(AT::AllPriceMag, id, modelType) + 1.0f;
    f[4] = isPrefect ? GameConst::Perfect() : 1.0f;
    f[5] = m.GetValue(AT::AllAdvRevenueMag, id, modelType);
  }
  // A float that is not finite is logged by each conversion, so such chains are not kept.
  bool keep = true;
  for (float x : f) keep = keep && std::isfinite(x);
  // Round floats have no low bits set, so each step folds the high half down again.
  uint64_t h = std::hash<std::string_view>{}(sell.ToString()) ^ (isShowUI ? 1u : 0u);
  for (float x : f) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    h = (h ^ bits) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
  }
  PriceChain& slot = Prices()[h % kPriceSlots];
  if (keep && slot.used && slot.showUI == isShowUI && engine::SameBits(slot.factors, f) &&
      slot.sell.ToString() == sell.ToString())
    return slot.price;

  BigDecimal price = sell * Big(f[0]);
  price = price * Big(f[1]);
  price = price * Big(f[2]);
  if (!isShowUI) {
    price = price * Big(f[3]);
    price = price * Big(f[4]);
    price = price * Big(f[5]);
  }
  if (keep) {
    slot.used = true;
    slot.showUI = isShowUI;
    slot.factors = f;
    slot.sell = std::move(sell);
    slot.price = price;
  }
  return price;
}

BigDecimal GameCommon::GetBuildPrice(const BigDecimal& coin, bool isAds) {
  return isAds ? coin * Big(GameConst::AdDouble()) : coin;
}

float GameCommon::GetBuildMakeTime(ModelType modelType, int buildId, float makeTime, bool imComplete) {
  if (imComplete) return 0.0f;
  const AttributeData& m = GetMergeAttr();
  float t = makeTime / m.GetValue(AT::ShortMakeTime, buildId, modelType);
  return t / (m.GetValue(AT::LeadTakeTimeMag, buildId, modelType) + 1.0f +
              m.GetValue(AT::AllStaffTimeMag, buildId, modelType));
}

float GameCommon::GetBuildMakeTime(int buildId, float makeTime) {
  return makeTime / GetMergeAttr().GetValue(AT::ShortMakeTime, buildId, ModelType::None);
}

float GameCommon::GetModelTypeMoveSpeed(ModelType modelType, float initMoveSpeed) {
  const AttributeData& m = GetMergeAttr();
  auto v = [&](AT t) { return m.GetValue(t, 0, modelType); };
  return v(AT::CustomerMoveSppedMag) * (v(AT::AlmighMove) + initMoveSpeed + v(AT::AllAlmighMove)) *
         (v(AT::LeadMoveSpeed) + 1.0f + v(AT::AllMoveSpeedMag));
}

bool GameCommon::IsPerfectProduct(ModelType modelType, int buildId) {
  const AttributeData& m = GetMergeAttr();
  float chance = m.GetValue(AT::LeadPerfectProduct, buildId, modelType) +
                 m.GetValue(AT::AllStaffPerfectProduct, buildId, modelType);
  return engine::Random::value() < chance;
}

bool GameCommon::IsPreImComplete(ModelType modelType, int buildId) {
  const AttributeData& m = GetMergeAttr();
  float chance = m.GetValue(AT::LeadMakingCompleteMag, buildId, modelType) +
                 m.GetValue(AT::AllStaffMakingCompleteMag, buildId, modelType);
  return engine::Random::value() < chance;
}

float GameCommon::IsProductionTip(ModelType modelType, int buildId) {
  return GetMergeAttr().GetValue(AT::ProGetTipValue, buildId, modelType);
}

float GameCommon::IsInvestorDiam(ModelType modelType, int buildId) {
  return GetMergeAttr().GetValue(AT::InvestorGetDiam, buildId, modelType);
}

float GameCommon::StarIncomeAt(int lv) {
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
  if (!level) return 1.0f;
  const StarConfig* cur = nullptr;
  int index = 0;
  level->GetNextStarConfig(lv, cur, index);
  return cur ? static_cast<float>(cur->CommodityIncome) : 1.0f;
}

std::vector<const CommodityConfig*> GameCommon::LevelCommodityConfigs(int levelId) {
  std::vector<const CommodityConfig*> out;
  for (const auto& c : ConfigManager::commodityConfigs)
    if (c->Level == levelId) out.push_back(c.get());
  return out;
}

BigDecimal GameCommon::SumUnlockedShownPrices(const AttributeData& m) {
  BigDecimal sum = BigDecimal::ZERO;
  const LevelConfig* row = ConfigManager::TryGetLevelConfig(GameData::level());
  int index = 0;
  for (const CommodityConfig* c : LevelCommodityConfigs(row ? row->Id : 0)) {
    const BuildData* data = GameData::GetBuildData(index++);
    if (!data || !data->isUnlock) continue;
    sum = sum + ShownPrice(m, data->lv, *c, ModelType::None, StarIncomeAt(data->lv));
  }
  return sum;
}

BigDecimal GameCommon::GetInvestorPrice(bool ismoney, bool isads, ModelType modelType, int buildId) {
  const AttributeData& m = GetMergeAttr();
  auto v = [&](AT t) { return m.GetValue(t, buildId, modelType); };
  const float a = isads ? GameConst::AdDouble() : 1.0f;
  const LevelConfig* level = ConfigManager::TryGetLevelConfig(GameData::level());
  if (!ismoney) {
    float diamonds =
        a * v(AT::AllAdvRevenueMag) * static_cast<float>(level ? level->InvestorDiamondIncome : 0);
    return Big(diamonds);
  }
  BigDecimal gold = SumUnlockedShownPrices(m);
  gold = gold * BigDecimal(level ? level->InvestorIncome : 0);
  gold = gold * Big(v(AT::InvestorGetProMag));
  gold = gold * Big(v(AT::AllAdvRevenueMag));
  gold = gold * Big(v(AT::AllPriceMag) + 1.0f);
  gold = gold * Big(a);
  return gold;
}

BigDecimal GameCommon::GetOfflineRewardPrice(float minute, ModelType modelType, int buildId) {
  const AttributeData& m = GetMergeAttr();
  auto v = [&](AT t) { return m.GetValue(t, buildId, modelType); };
  BigDecimal gold = SumUnlockedShownPrices(m);
  gold = gold * Big(GameConst::Offline_RewardRatio());
  gold = gold * Big(v(AT::OfflineProMag));
  gold = gold * Big(minute);
  gold = gold * Big(v(AT::OfflineTimeMag));
  gold = gold * Big(v(AT::AllAdvRevenueMag));
  gold = gold * Big(v(AT::AllPriceMag) + 1.0f);
  return gold;
}

BigDecimal GameCommon::OpeningCoin(int DefaultCash, ModelType modelType, int buildId) {
  return Big(GetMergeAttr().GetValue(AT::InitialGoldCoin, buildId, modelType) +
             static_cast<float>(DefaultCash));
}

float GameCommon::GetAdDoubleDuration(ModelType modelType, int buildId) {
  return GetMergeAttr().GetValue(AT::AdvertisingTimeMag, buildId, modelType) *
         static_cast<float>(GameConst::AdDouble_duration());
}

std::vector<int> GameCommon::OpenBox(const BoxConfig& boxConfig) {
  std::vector<int> ids = boxConfig.GetRandomResult();
  for (int id : ids) GameData::AddEquipment(id);
  // Written now, with whatever the caller changed before (the held box taken off): a
  // process killed during the reveal neither loses the items nor keeps the box.
  GameData::SaveToDisk();
  return ids;
}
