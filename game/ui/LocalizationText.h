#pragma once
// A text whose content is a row of the language table, in the device's language, with
// {0}, {1} ... filled by SetContent.
#include <string>
#include <vector>

#include "engine/ui/Widgets.h"
#include "game/config/LanguageConfig.h"

class LocalizationText : public engine::ui::Text {
 public:
  void ReadFields(const nlohmann::json& fields) override;
  void Start() override;

  int lauguageId = 0;  // 0: none
  // The row once found. Config rows live as long as the loaded tables.
  const LanguageConfig* languageConfig = nullptr;

  // The row's text formatted with `args`. Without a row the text stays as it is (logged);
  // a row whose placeholders do not match the arguments shows unformatted (logged).
  void SetContent(const std::vector<std::string>& args);

 private:
  void Find();
};
