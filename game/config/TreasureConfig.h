#pragma once
#include <string>
#include <vector>

#include "game/config/BaseConfig.h"

// Table "treasure": collectable treasures, unlocked in `Id` order.
class TreasureConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(TreasureConfig)

  std::string Name;
  std::string Icon;
  std::string DetailTexture;
  std::string SimpleTexture;
  int DefaultLevel = 0;
  std::string Value;  // one value per level, level 1 first, joined by "|" or ","
  std::string Price;  // one upgrade price per level, same form
  int UnlockDiamonds = 0;

  std::vector<float> _values;
  std::vector<int> _prices;

  void OnLoad() override;

  const std::vector<float>& GetValues() const { return _values; }
  const std::vector<int>& GetPrices() const { return _prices; }
  int GetMaxLevel() const { return static_cast<int>(_values.size()); }
  // The value / price at level `lv` (1-based). A level outside the table logs an error
  // and gives 0.
  float GetValue(int lv) const;
  int GetPrice(int lv) const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Name", &TreasureConfig::Name);
    v("Icon", &TreasureConfig::Icon);
    v("DetailTexture", &TreasureConfig::DetailTexture);
    v("SimpleTexture", &TreasureConfig::SimpleTexture);
    v("DefaultLevel", &TreasureConfig::DefaultLevel);
    v("Value", &TreasureConfig::Value);
    v("Price", &TreasureConfig::Price);
    v("UnlockDiamonds", &TreasureConfig::UnlockDiamonds);
    v("Id", &BaseConfig::Id);
  }
};
