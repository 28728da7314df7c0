#pragma once
#include <string>

#include "game/config/BaseConfig.h"
#include "game/numbers/AttributeType.h"
#include "game/numbers/BigDecimal.h"

// Table "upgrade": restaurant-wide upgrades bought with gold.
class UpgradeConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(UpgradeConfig)

  int Level = 0;  // restaurant level the upgrade belongs to
  std::string Icon;
  std::string Icon_Left;
  std::string Title;
  std::string Description;
  BigDecimal Cost;
  std::string Effect;  // attributeType,value[,...]

  // First part of `Effect`. Throws ConfigFormatError when it is not an integer.
  AttributeType GetEffectType() const;
  // Second part of `Effect`. Throws ConfigFormatError when missing or not an integer.
  int GetFirstValue() const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("Level", &UpgradeConfig::Level);
    v("Icon", &UpgradeConfig::Icon);
    v("Icon_Left", &UpgradeConfig::Icon_Left);
    v("Title", &UpgradeConfig::Title);
    v("Description", &UpgradeConfig::Description);
    v("Cost", &UpgradeConfig::Cost);
    v("Effect", &UpgradeConfig::Effect);
    v("Id", &BaseConfig::Id);
  }
};
