/*
 * Turns a commodity row's text cells into price bands and an order-quantity pool, and works out
 * prices with exact integer arithmetic. OnLoad has to run first: it splits the two price cells and
 * makes the factors that the price getters read. Both getters go through KeptPriceByLevel, which
 * answers from two remembered results or calls PriceByLevel. GetRandomPools stands apart: it
 * parses its own cell on the first call and keeps the outcome.
 */
#include "game/config/CommodityConfig.h"

#include <fmt/format.h>
#include <gmpxx.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/config/ConfigError.h"
#include "game/config/StringExtend.h"

namespace {

// The float's decimal text (7 significant digits, as BigDecimal writes it) as an exact
// mantissa and scale.
CommodityConfig::Factor MakeFactor(float f) {
  // "1.08" has its point at index 1 and a length of 4, so the scale is 4 - 1 - 1 = 2 and the
  // mantissa "108". Text without a point keeps scale 0.
  CommodityConfig::Factor out;
  std::string text = BigDecimal(f).ToString();
  size_t point = text.find('.');
  if (point != std::string::npos) {
    out.scale = static_cast<unsigned>(text.size() - point - 1);
    text.erase(point, 1);
  }
  // GMP's string parser takes a leading minus but not a plus, and mpz_class would throw on it in
  // PriceByLevel.
  if (!text.empty() && text.front() == '+') text.erase(0, 1);
  out.mantissa = text;
  out.zero = (f == 0.0f);
  return out;
}

void ParseBands(const std::string& cell, const char* column, std::vector<int>& levels,
                std::vector<float>& args) {
  std::vector<std::string_view> parts = StringExtend::Split(cell, "|");
  if (parts.size() < 2) throw ConfigFormatError(fmt::format("{} \"{}\" has no \"|\"", column, cell));
  levels = StringExtend::GetIntArray(parts[0], ",");
  args = StringExtend::GetFloatArray(parts[1], ",");
}

}  // namespace

void CommodityConfig::OnLoad() {
  ParseBands(UpgradePrice, "UpgradePrice", _upLevels, _upArgs);
  ParseBands(SellPrice, "SellPrice", _sellLevels, _sellArgs);
  if (_upLevels.empty() || _upArgs.empty() || _upLevels.size() != _upArgs.size() || _sellLevels.empty() ||
      _sellArgs.empty() || _sellLevels.size() != _sellArgs.size())
    engine::Log::Error("错误的建筑配置:{}", Id);
  // KeptPriceByLevel compares level, top level, default price and thresholds but not the factors,
  // so a price worked out from old factors would still match after a second OnLoad.
  for (KeptPrice* k : {&keptUp_[0], &keptUp_[1], &keptSell_[0], &keptSell_[1]}) *k = {};
  _upFactors.clear();
  for (float f : _upArgs) _upFactors.push_back(MakeFactor(f));
  _sellFactors.clear();
  for (float f : _sellArgs) _sellFactors.push_back(MakeFactor(f));
}

BigDecimal CommodityConfig::GetUpgradePrice(int level) const {
  return KeptPriceByLevel(keptUp_, DefaultUpgradePrice, _upLevels, _upFactors, level);
}

BigDecimal CommodityConfig::GetSellPrice(int level) const {
  return KeptPriceByLevel(keptSell_, DefaultSellPrice, _sellLevels, _sellFactors, level);
}

BigDecimal CommodityConfig::KeptPriceByLevel(KeptPrices& prices, int defaultPrice,
                                             const std::vector<int>& levels,
                                             const std::vector<Factor>& factors, int level) const {
  for (KeptPrice& kept : prices)
    if (kept.valid && kept.level == level && kept.topLevel == topLevel_ &&
        kept.defaultPrice == defaultPrice && kept.levels == levels)
      return kept.price;
  // On a miss the newer price moves to the second slot and the older one is overwritten. Asking
  // for levels 5 and 6 in turn computes each once; a third level pushes one of them out.
  std::swap(prices[0], prices[1]);
  KeptPrice& kept = prices[0];
  // Stays invalid until the other fields are written, so an exception on the way cannot leave an
  // old key beside a new price.
  kept.valid = false;
  kept.price = PriceByLevel(defaultPrice, levels, factors, level, topLevel_);
  kept.level = level;
  kept.topLevel = topLevel_;
  kept.defaultPrice = defaultPrice;
  kept.levels = levels;
  kept.valid = true;
  return kept.price;
}

BigDecimal CommodityConfig::PriceByLevel(int defaultPrice, const std::vector<int>& levels,
                                         const std::vector<Factor>& factors, int level, int topLevel) {
  // The step count is the power's exponent: a level from a damaged save must not make it
  // unbounded (2^31 steps took minutes and gigabytes).
  level = std::min(level, topLevel);
  if (level <= 1) return BigDecimal(defaultPrice);
  // Bands with both a threshold and a factor; an unequal pair was reported at load.
  size_t n = std::min(levels.size(), factors.size());
  if (n == 0) return BigDecimal(0);

  // Step i (1 ... level-1) takes the first band whose threshold is above i, else the
  // last band. That band index never goes down as i grows, so count steps per band.
  std::vector<int64_t> steps(n, 0);
  // With thresholds 3,5, factors 1.1,1.2, a default of 100 and level 5, steps 1-2 fall in band 0
  // and steps 3-4 in band 1. The product is 100 * 11^2 * 12^2 = 1742400 with scale 4, so the price
  // is 174.
  const int64_t lastStep = level - 1;
  size_t j = 0;
  for (int64_t i = 1; i <= lastStep;) {
    while (j < n && levels[j] <= i) ++j;
    if (j == n) {
      steps[n - 1] += lastStep - i + 1;
      break;
    }
    int64_t until = std::min<int64_t>(levels[j] - 1, lastStep);
    steps[j] += until - i + 1;
    i = until + 1;
  }

  // Exact product: default * prod(mantissa^steps) / 10^(sum scale*steps), truncated.
  mpz_class numerator = defaultPrice;
  unsigned long scale = 0;
  for (size_t b = 0; b < n; ++b) {
    if (steps[b] == 0) continue;
    if (factors[b].zero) {
      engine::Log::Error("错误的系数");
      return BigDecimal(0);
    }
    mpz_class m(factors[b].mantissa, 10);
    mpz_class p;
    mpz_pow_ui(p.get_mpz_t(), m.get_mpz_t(), static_cast<unsigned long>(steps[b]));
    numerator *= p;
    scale += factors[b].scale * static_cast<unsigned long>(steps[b]);
  }
  if (scale > 0) {
    mpz_class divisor;
    mpz_ui_pow_ui(divisor.get_mpz_t(), 10, scale);
    mpz_tdiv_q(numerator.get_mpz_t(), numerator.get_mpz_t(), divisor.get_mpz_t());
  }
  return BigDecimal(numerator.get_str());
}

const std::vector<std::pair<ItemData, int>>* CommodityConfig::GetRandomPools() const {
  if (_poolsBuilt) return randomPools ? &*randomPools : nullptr;
  std::vector<std::string_view> parts = StringExtend::Split(CommodityNeeds_Num, "|");
  if (parts.size() != 2) {
    engine::Log::Error("ShopIDConfig Length error");
    _poolsBuilt = true;
    return nullptr;
  }
  std::vector<std::string_view> nums = StringExtend::Split(parts[0], ",");
  std::vector<std::string_view> weights = StringExtend::Split(parts[1], ",");
  if (nums.size() != weights.size()) {
    _poolsBuilt = true;
    return nullptr;
  }
  std::vector<std::pair<ItemData, int>> pools;
  for (size_t i = 0; i < nums.size(); ++i)
    pools.emplace_back(ItemData{Id, StringExtend::ParseIntStrict(nums[i])},
                       StringExtend::ParseIntStrict(weights[i]));
  // Set only after every part has parsed: if ParseIntStrict throws, neither the list nor the flag
  // changes and the next call parses again.
  randomPools = std::move(pools);
  _poolsBuilt = true;
  return &*randomPools;
}
