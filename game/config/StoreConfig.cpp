/*
 * Parses a shop row's list cells: OnLoad keeps the price and the limits as number lists, while the
 * item and price getters go back to the raw text through ConfigCellNumber.
 */
#include "game/config/StoreConfig.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/config/ConfigError.h"
#include "game/config/StringExtend.h"

// A piece that is not a number still counts, as 0: in "5,x" number 1 is 0, while "5" has no number
// 1 and throws.
int ConfigCellNumber(std::string_view cell, int n, std::string_view what) {
  std::vector<int> numbers = StringExtend::GetIntArray(cell, ",");
  if (n < 0 || static_cast<size_t>(n) >= numbers.size())
    throw ConfigFormatError(fmt::format("{} \"{}\" has no number {}", what, cell, n));
  return numbers[static_cast<size_t>(n)];
}

StoreConfig::CommonArg::CommonArg(std::string_view entry) : args(StringExtend::GetIntArray(entry, ",")) {}

int StoreConfig::CommonArg::GetArg(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= args.size())
    throw ConfigFormatError(fmt::format("argument {} of a {}-number entry", i, args.size()));
  return args[static_cast<size_t>(i)];
}

void StoreConfig::OnLoad() {
  _priceArg = CommonArg(Price);
  _timeArgs.clear();
  // Split gives one empty piece for "", which would be logged and kept as a limit of type 0.
  if (Time.empty()) return;
  for (std::string_view entry : StringExtend::Split(Time, "|")) {
    CommonArg arg(entry);
    if (arg.type() == 0) engine::Log::Error("错误的购买限制配置 Id:{0} Type:{1}", Id, arg.type());
    _timeArgs.push_back(std::move(arg));
  }
}

int StoreConfig::GetItemId() const { return ConfigCellNumber(Item, 0, "Item"); }
int StoreConfig::GetItemCount() const { return ConfigCellNumber(Item, 1, "Item"); }
int StoreConfig::GetGoodsPriceType() const { return ConfigCellNumber(Price, 0, "Price"); }
int StoreConfig::GetGoodsPriceValue() const { return ConfigCellNumber(Price, 1, "Price"); }
