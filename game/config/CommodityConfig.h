#pragma once
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/config/BaseConfig.h"
#include "game/numbers/BigDecimal.h"

// One unit quantity of one commodity: an entry of a commodity's order-quantity pool.
struct ItemData {
  int ID = 0;   // the commodity's `Id`
  int num = 0;  // a quantity
};

// Table "commodity": one row per product; `Id` is also the station's build id.
class CommodityConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(CommodityConfig)

  int Level = 0;  // restaurant level whose menu holds this commodity
  int Facility_Num = 0;
  std::string Commodity_Name;
  std::string Commodity_Icon;
  std::string Commodity_Prefab;
  std::string Prefect_Prefab;
  std::string CommodityNeeds_Num;  // q1,q2,...|w1,w2,...
  std::string Facility_Prefab;
  int MakeTime = 0;
  int UnlockPrice = 0;
  int DefaultUpgradePrice = 0;
  std::string UpgradePrice;  // L1,L2,...|f1,f2,...
  int DefaultSellPrice = 0;
  std::string SellPrice;  // same form as UpgradePrice

  // Price bands made by OnLoad: thresholds and their factors.
  std::vector<int> _upLevels;
  std::vector<float> _upArgs;
  std::vector<int> _sellLevels;
  std::vector<float> _sellArgs;

  // Throws ConfigFormatError for a band cell without "|".
  void OnLoad() override;

  // Price at station level `level`: the default times one band factor per level step
  // above 1, exact, truncated to an integer at the end. A level above the row's top level
  // prices as the top level: the power is never taken beyond what the tables allow.
  BigDecimal GetUpgradePrice(int level) const;
  BigDecimal GetSellPrice(int level) const;

  // The top level priced. The level table's `MaxCommodityLevel` of the row's restaurant
  // once ConfigManager has loaded the tables, never above kLevelCap; kLevelCap for a row
  // made by hand.
  static constexpr int kLevelCap = 10000;
  int TopLevel() const { return topLevel_; }
  void SetTopLevel(int level) { topLevel_ = std::clamp(level, 1, kLevelCap); }

  // The order-quantity pool, built on first use: (quantity of this commodity, weight).
  // Null when `CommodityNeeds_Num` is malformed (logged once as "ShopIDConfig Length
  // error" when it does not have two parts). Throws ConfigFormatError for a part that is
  // not an integer. The list lives as long as the row.
  const std::vector<std::pair<ItemData, int>>* GetRandomPools() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Level", &CommodityConfig::Level);
    v("Facility_Num", &CommodityConfig::Facility_Num);
    v("Commodity_Name", &CommodityConfig::Commodity_Name);
    v("Commodity_Icon", &CommodityConfig::Commodity_Icon);
    v("Commodity_Prefab", &CommodityConfig::Commodity_Prefab);
    v("Prefect_Prefab", &CommodityConfig::Prefect_Prefab);
    v("CommodityNeeds_Num", &CommodityConfig::CommodityNeeds_Num);
    v("Facility_Prefab", &CommodityConfig::Facility_Prefab);
    v("MakeTime", &CommodityConfig::MakeTime);
    v("UnlockPrice", &CommodityConfig::UnlockPrice);
    v("DefaultUpgradePrice", &CommodityConfig::DefaultUpgradePrice);
    v("UpgradePrice", &CommodityConfig::UpgradePrice);
    v("DefaultSellPrice", &CommodityConfig::DefaultSellPrice);
    v("SellPrice", &CommodityConfig::SellPrice);
    v("Id", &BaseConfig::Id);
  }

  // One band factor as an exact decimal: mantissa / 10^scale (its 7-digit float text).
  struct Factor {
    std::string mantissa;
    unsigned scale = 0;
    bool zero = true;
  };

 private:
  static BigDecimal PriceByLevel(int defaultPrice, const std::vector<int>& levels,
                                 const std::vector<Factor>& factors, int level, int topLevel);

  // The last two prices asked for, each with every input it was worked out from: stations
  // ask for the price of their level every frame they are looked at, and for the next
  // level's beside it, and each is a big power.
  struct KeptPrice {
    bool valid = false;
    int level = 0, topLevel = 0, defaultPrice = 0;
    std::vector<int> levels;
    BigDecimal price;
  };
  using KeptPrices = KeptPrice[2];  // the latest first
  BigDecimal KeptPriceByLevel(KeptPrices& kept, int defaultPrice, const std::vector<int>& levels,
                              const std::vector<Factor>& factors, int level) const;

  int topLevel_ = kLevelCap;
  std::vector<Factor> _upFactors;
  std::vector<Factor> _sellFactors;
  mutable KeptPrices keptUp_, keptSell_;  // forgotten by OnLoad, which makes new factors
  mutable bool _poolsBuilt = false;
  mutable std::optional<std::vector<std::pair<ItemData, int>>> randomPools;
};
