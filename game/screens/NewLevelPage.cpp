/*
 * Shows the new level's name and picture and passes the start button's press to the opener's
 * callback, at most once per opening.
 */
#include "game/screens/NewLevelPage.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/config/LevelConfig.h"
#include "game/shell/GameAsset.h"

void NewLevelPage::Register() { engine::RegisterComponentType<NewLevelPage>(PageName); }

void NewLevelPage::OnOpen(NewLevelPageArg arg) {
  callback = std::move(arg.callback);
  engine::GameObject* page = &gameObject();
  const LevelConfig* level = arg.levelConfig;
  SetTextContent(GetChild(page, "content/lblTitle"), level ? level->LevelName : std::string());
  engine::GameObject* icon = GetChild(page, "content/content/icon");
  if (auto* image = icon ? icon->GetComponent<engine::ui::Image>() : nullptr; image && level)
    GameAsset::SetSprite(image, level->BigMapIcon, false);
  SetButtonAction(GetChild(page, "content/btnOpen"), [this] { OnClickOpen(); });
}

void NewLevelPage::OnClickOpen() {
  // A second tap before the page goes would confirm twice.
  std::function<void()> run = std::move(callback);
  // A moved-from std::function holds an unspecified value, so it takes this assignment to make a
  // second tap find nothing to run.
  callback = nullptr;
  if (run) run();
}
