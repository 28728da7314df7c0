#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "game/config/BaseConfig.h"
#include "game/config/ConfigEnums.h"

// Table "store": shop goods.
class StoreConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(StoreConfig)

  // The numbers of one "," entry (a price or a purchase limit).
  class CommonArg {
   public:
    CommonArg() = default;
    explicit CommonArg(std::string_view entry);
    // The first number (for a limit, a GoodsBuyLimitType; for a price, a GoodsPriceType).
    int type() const { return args.empty() ? 0 : args[0]; }
    // The i-th number, 0-based. Throws ConfigFormatError when the entry has no such number.
    int GetArg(int i) const;
    std::vector<int> args;
  };

  GoodsType Type{};
  std::string Tab;
  std::string Tab_Banner;
  std::string Name;
  std::string Time;   // limits: 1,cd | 2,period,max ; empty for none
  std::string Item;   // moneyType,count or boxId,count
  std::string Price;  // priceType,value
  GoodsLayoutType layout{};
  std::string Icon;

  CommonArg _priceArg;
  std::vector<CommonArg> _timeArgs;

  void OnLoad() override;

  // The two numbers of `Item` / `Price`. Throw ConfigFormatError when there are fewer.
  int GetItemId() const;
  int GetItemCount() const;
  int GetGoodsPriceType() const;
  int GetGoodsPriceValue() const;
  const CommonArg& GetPriceArg() const { return _priceArg; }
  const std::vector<CommonArg>& GetTimeArgs() const { return _timeArgs; }

  template <class V>
  static void VisitColumns(V&& v) {
    v("Type", &StoreConfig::Type);
    v("Tab", &StoreConfig::Tab);
    v("Tab_Banner", &StoreConfig::Tab_Banner);
    v("Name", &StoreConfig::Name);
    v("Time", &StoreConfig::Time);
    v("Item", &StoreConfig::Item);
    v("Price", &StoreConfig::Price);
    v("layout", &StoreConfig::layout);
    v("Icon", &StoreConfig::Icon);
    v("Id", &BaseConfig::Id);
  }
};

// The n-th (0-based) number of a "," cell, parsed leniently; throws ConfigFormatError
// naming `what` when the cell has fewer numbers.
int ConfigCellNumber(std::string_view cell, int n, std::string_view what);
