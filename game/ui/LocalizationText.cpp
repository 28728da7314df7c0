/*
 * Fills a text widget from a language table row chosen by id. Find looks the row up and keeps it;
 * Start and SetContent both go through it, so SetContent also works before Start has run. Only
 * SetContent writes the text.
 */
#include "game/ui/LocalizationText.h"

#include <fmt/args.h>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"

void LocalizationText::ReadFields(const nlohmann::json& fields) {
  // The text's own fields and the row id side by side.
  nlohmann::json own = fields.is_object() ? fields : nlohmann::json::object();
  if (own.contains("lauguageId")) {
    const auto& v = own["lauguageId"];
    if (v.is_number_integer())
      lauguageId = v.get<int>();
    else
      engine::Log::Error(
          "component LocalizationText: field \"lauguageId\" must be a whole number; default kept");
    // Removed from the copy so that Text::ReadFields gets only the remaining fields.
    own.erase("lauguageId");
  }
  Text::ReadFields(own);
}

void LocalizationText::Find() {
  // A row once found is kept even if the id changes later; a failed lookup is tried and logged
  // again on the next call.
  if (languageConfig || lauguageId == 0) return;
  languageConfig = ConfigManager::GetConfig<LanguageConfig>(lauguageId);
  if (!languageConfig) engine::Log::Error("找不到配置:{}", lauguageId);
}

void LocalizationText::Start() { Find(); }

void LocalizationText::SetContent(const std::vector<std::string>& args) {
  Find();
  if (!languageConfig) {
    engine::Log::Warning("LocalizationText {}: no language row {}; text kept", name(), lauguageId);
    return;
  }
  std::string pattern = languageConfig->GetValueBySystemLanguage();
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  for (const auto& a : args) store.push_back(a);
  try {
    // "Lv {0}" with "5" gives "Lv 5". A pattern asking for {1} with one argument throws, as does a
    // number format such as {0:d}, since the arguments are strings.
    text = fmt::vformat(pattern, store);
  } catch (const fmt::format_error& e) {
    engine::Log::Error("LocalizationText {}: row {} does not take these arguments: {}", name(), lauguageId,
                       e.what());
    text = pattern;
  }
}
