#pragma once
#include <string>

#include "game/config/BaseConfig.h"

// Table "config": one named tuning value, as text.
class GameConstConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(GameConstConfig)

  std::string Key;
  std::string value;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Key", &GameConstConfig::Key);
    v("value", &GameConstConfig::value);
    v("Id", &BaseConfig::Id);
  }
};
