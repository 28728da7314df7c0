#pragma once
#include <string>

#include "game/config/BaseConfig.h"
#include "game/config/ConfigEnums.h"

// Table "model": the model numbers of one kind of character in one restaurant.
class ModelConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(ModelConfig)

  ModelType Type{};
  int Level = 0;
  std::string ModelPrefab;  // comma-separated model numbers

  // One piece of `ModelPrefab`, uniformly among all pieces but the last (a single
  // piece is always the one).
  std::string RandomModel() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Type", &ModelConfig::Type);
    v("Level", &ModelConfig::Level);
    v("ModelPrefab", &ModelConfig::ModelPrefab);
    v("Id", &BaseConfig::Id);
  }
};
