#include "game/config/ModelConfig.h"

#include "engine/core/Random.h"
#include "game/config/StringExtend.h"

std::string ModelConfig::RandomModel() const {
  std::vector<std::string_view> pieces = StringExtend::Split(ModelPrefab, ",");
  // The upper end is exclusive, so the last piece is never drawn (unless it is the only one).
  int i = engine::Random::Range(0, static_cast<int>(pieces.size()) - 1);
  return std::string(pieces[static_cast<size_t>(i)]);
}
