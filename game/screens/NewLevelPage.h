#pragma once
// The new restaurant, ready to open: its name, its picture and the button that starts it.
// The level transition shows it as the constant page and waits until the button is pressed.
#include <functional>

#include "game/ui/BasePage.h"

class LevelConfig;

struct NewLevelPageArg {
  const LevelConfig* levelConfig = nullptr;  // the new level; owned by ConfigManager
  std::function<void()> callback;            // what the start button runs
};

class NewLevelPage : public OpenArgPage<NewLevelPageArg> {
 public:
  static constexpr const char* PageName = "NewLevelPage";
  static void Register();

  void OnOpen(NewLevelPageArg arg) override;
  // The start button: runs the callback once.
  void OnClickOpen();

 private:
  std::function<void()> callback;
};
