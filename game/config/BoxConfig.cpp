/*
 * Turns two text cells of a box row into lists of integer pairs when the row loads.
 */
#include "game/config/BoxConfig.h"

#include <fmt/format.h>

#include "game/config/ConfigError.h"
#include "game/config/StringExtend.h"

namespace {

std::vector<std::pair<int, int>> IntPairs(const std::string& cell, const char* column) {
  std::vector<std::pair<int, int>> out;
  if (cell.empty()) return out;
  for (std::string_view entry : StringExtend::Split(cell, "|")) {
    std::vector<int> numbers = StringExtend::GetIntArray(entry, ",");
    // For example "5,10|6,20" gives (5,10) and (6,20); numbers after the second are dropped, and
    // one short entry rejects the whole cell.
    if (numbers.size() < 2)
      throw ConfigFormatError(fmt::format("{} entry \"{}\" has fewer than two numbers", column, entry));
    out.emplace_back(numbers[0], numbers[1]);
  }
  return out;
}

}  // namespace

void BoxConfig::OnLoad() {
  _Probability = IntPairs(Probability, "Probability");
  _ElementsList = IntPairs(Elements, "Elements");
}
