#pragma once
// The page shown while the next restaurant loads (the level transition sets it as the
// constant page): a bar that fills over the loading time given as its argument. When a
// step of the transition does not finish, the transition puts a message and a retry button
// on it (ShowError); until then they stay hidden.
#include <functional>
#include <string>

#include "game/ui/BasePage.h"

class LevelLoadPage : public OpenArgPage<float> {
 public:
  static constexpr const char* PageName = "LevelLoadPage";
  static void Register();

  // `time`: seconds the bar takes to fill (0 or less: full at once).
  void OnOpen(float time) override;
  void Update() override;

  // Shows `message` over the bar and a retry button that hides them and runs `retry`.
  void ShowError(const std::string& message, std::function<void()> retry);
  void HideError();
  bool ErrorShown();

  float time = 0.0f;  // the argument
  float t = 0.0f;     // seconds since opening, until it reaches time

 private:
  void SetFill(float fill);
  bool filling = false;
};
