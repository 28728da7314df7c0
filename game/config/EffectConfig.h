#pragma once
#include "game/config/BaseConfig.h"
#include "game/numbers/AttributeType.h"

// Table "effect": one row per bonus kind; `Id` is the `AttributeType` number.
class EffectConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(EffectConfig)

  int Type = 0;   // scope: 1 whole game, 2 per station (build id), 3 per character kind
  int Count = 0;  // combining: 1 sum (neutral 0), 2 product (neutral 1)

  AttributeType GetAttributeType() const { return static_cast<AttributeType>(Id); }

  template <class V>
  static void VisitColumns(V&& v) {
    v("Type", &EffectConfig::Type);
    v("Count", &EffectConfig::Count);
    v("Id", &BaseConfig::Id);
  }
};
