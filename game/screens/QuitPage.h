#pragma once
// The question the back key asks when no page is open over the main screen: leave the
// game, or stay. A dialog (the tip layer), so the back key again closes it as "Stay".
#include "game/ui/BasePage.h"

class QuitPage : public NormalPage {
 public:
  static constexpr const char* PageName = "QuitPage";

  void OnOpen() override;

  // Makes the page type known to the prefab reader.
  static void Register();
};

// Watches the back key every frame: it closes the top page (UIManager::Back) or, with none
// open, asks through QuitPage. Lives on the persistent object "BackKey".
class BackKey : public engine::Component {
 public:
  void Update() override;

  // Makes the persistent object "BackKey" with this component, once.
  static BackKey* Create();
};
