#pragma once
#include <string>

#include "game/config/BaseConfig.h"
#include "game/config/ConfigEnums.h"

// Table "signin": one row per day of the seven-day sign-in, in day order.
class SigninConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(SigninConfig)

  GoodsType Type{};
  std::string Tab;   // day label
  std::string Item;  // moneyType,count or boxId,count
  GoodsLayoutType layout{};
  std::string Icon;

  // The two numbers of `Item`. Throw ConfigFormatError when there are fewer.
  int GetItemId() const;
  int GetItemCount() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Type", &SigninConfig::Type);
    v("Tab", &SigninConfig::Tab);
    v("Item", &SigninConfig::Item);
    v("layout", &SigninConfig::layout);
    v("Icon", &SigninConfig::Icon);
    v("Id", &BaseConfig::Id);
  }
};
