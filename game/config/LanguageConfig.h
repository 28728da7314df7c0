#pragma once
#include <string>
#include <string_view>

#include "game/config/BaseConfig.h"

// A text in two languages. No table fills these rows.
class LanguageConfig : public BaseConfig {
 public:
  DINER_CONFIG_ROW(LanguageConfig)

  std::string ch_value;
  std::string en_value;

  // `ch_value` on a device set to Simplified or Traditional Chinese, else `en_value`.
  std::string GetValueBySystemLanguage() const;
  // The same for a given locale ("zh-CN", "zh_TW", "en-US", "zh" ...): only a Chinese
  // locale with a region or script gives `ch_value`; the generic "zh" does not.
  const std::string& GetValueForLocale(std::string_view locale) const;

  template <class V>
  static void VisitColumns(V&& v) {
    v("ch_value", &LanguageConfig::ch_value);
    v("en_value", &LanguageConfig::en_value);
    v("Id", &BaseConfig::Id);
  }
};
