#include "game/config/LanguageConfig.h"

#include <SDL.h>

#include <cctype>

std::string LanguageConfig::GetValueBySystemLanguage() const {
  std::string locale;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language != nullptr) {
      locale = locales[0].language;
      if (locales[0].country != nullptr) locale += std::string("_") + locales[0].country;
    }
    SDL_free(locales);
  }
  return GetValueForLocale(locale);
}

const std::string& LanguageConfig::GetValueForLocale(std::string_view locale) const {
  std::string lower;
  for (char c : locale) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Only a Chinese locale that says which script (by script or region) is Chinese
  // (Simplified) or Chinese (Traditional); plain "zh" is the generic setting.
  bool chinese = lower.size() > 3 && lower.compare(0, 2, "zh") == 0 && (lower[2] == '-' || lower[2] == '_');
  return chinese ? ch_value : en_value;
}
