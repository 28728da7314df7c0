#pragma once
#include <string>

#include "game/config/BaseConfig.h"

// Table "star": one star step of a station, referenced from `LevelConfig::StarReward`.
class StarConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(StarConfig)

  int Level = 0;            // station level at which the star is reached
  int CommodityIncome = 0;  // sell-price factor once this is the highest star reached
  int NewFacility = 0;      // 1: the station gains a production slot
  std::string Item;         // currency reward: type,count|type,count (1 gold, 2 diamonds)
  std::string Text;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Level", &StarConfig::Level);
    v("CommodityIncome", &StarConfig::CommodityIncome);
    v("NewFacility", &StarConfig::NewFacility);
    v("Item", &StarConfig::Item);
    v("Text", &StarConfig::Text);
    v("Id", &BaseConfig::Id);
  }
};
