// The row functions that draw by weight.
#include "game/config/BoxConfig.h"
#include "game/config/ConfigError.h"
#include "game/config/LevelConfig.h"
#include "game/config/StringExtend.h"
#include "game/framework/MathTools.h"

// Parses the whole cell before drawing, so one bad entry throws whichever would be drawn.
// "3,70|5,30" becomes (3,70) and (5,30); an empty cell throws, as its single empty entry has no
// second part.
int LevelConfig::GetOrderMaxNum() const {
  std::vector<std::pair<int, int>> pairs;
  for (std::string_view entry : StringExtend::Split(Order_Max, "|")) {
    std::vector<std::string_view> parts = StringExtend::Split(entry, ",");
    if (parts.size() < 2)
      throw ConfigFormatError("level " + std::to_string(Id) + " Order_Max \"" + Order_Max +
                              "\": an entry has no weight");
    pairs.emplace_back(StringExtend::ParseIntStrict(parts[0]), StringExtend::ParseIntStrict(parts[1]));
  }
  return Ostrel::MathTools::GetRandomIndex(pairs);
}

// Nothing is taken out of the list between draws, so an id can come up twice. A `Quantity` of 0
// gives an empty result.
std::vector<int> BoxConfig::GetRandomResult() const {
  std::vector<int> out;
  for (int i = 0; i < Quantity; ++i) out.push_back(Ostrel::MathTools::GetRandomIndex(_ElementsList));
  return out;
}
