/*
 * Splits a treasure's value and price cells into one number per level at load and serves them by
 * 1-based level. Parsing is strict, so a bad piece throws out of OnLoad.
 */
#include "game/config/TreasureConfig.h"

#include "engine/core/Log.h"
#include "game/config/StringExtend.h"

namespace {

// One piece per level: "|" or "," between them.
std::vector<std::string_view> Levels(const std::string& cell) {
  std::vector<std::string_view> out;
  if (cell.empty()) return out;
  size_t start = 0;
  // The extra step at the end closes the last piece: "1.5|2,3" gives three pieces, and a trailing
  // separator adds an empty one.
  for (size_t i = 0; i <= cell.size(); ++i) {
    if (i == cell.size() || cell[i] == '|' || cell[i] == ',') {
      out.emplace_back(cell.data() + start, i - start);
      start = i + 1;
    }
  }
  return out;
}

}  // namespace

void TreasureConfig::OnLoad() {
  _values.clear();
  _prices.clear();
  for (std::string_view piece : Levels(Value)) _values.push_back(StringExtend::ParseFloatStrict(piece));
  for (std::string_view piece : Levels(Price)) _prices.push_back(StringExtend::ParseIntStrict(piece));
}

float TreasureConfig::GetValue(int lv) const {
  if (lv < 1 || static_cast<size_t>(lv) > _values.size()) {
    engine::Log::Error("treasure {} has no level {}", Id, lv);
    return 0;
  }
  return _values[static_cast<size_t>(lv - 1)];
}

// Tested against the price list, whose length can differ from GetMaxLevel, which counts values.
int TreasureConfig::GetPrice(int lv) const {
  if (lv < 1 || static_cast<size_t>(lv) > _prices.size()) {
    engine::Log::Error("treasure {} has no price for level {}", Id, lv);
    return 0;
  }
  return _prices[static_cast<size_t>(lv - 1)];
}
