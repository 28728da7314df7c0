#pragma once
// The screen under every other one while a level is played. This part holds the floating
// station panels: the information panel of a tapped station (level, name, stars, the
// experience bar, price, making time and the level-up button) and the unlock panel of a
// locked station, each closed by a tap on its "mask".
#include <vector>

#include "engine/scene/Object.h"
#include "game/ui/BasePage.h"

class BuildMono;

class MainPage : public NormalPage {
 public:
  static constexpr const char* PageName = "MainPage";

  engine::ObjectRef buildInfo;
  engine::ObjectRef unlockInfo;
  engine::Ref<BuildMono> curSelectBuildMono;  // the station the open panel describes

  static void Register();

  void OnOpen() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;

  void OnSelectBuildMono(const engine::Ref<BuildMono>& station);
  void OnClickUnlockTip(const engine::Ref<BuildMono>& station);
  void OnGoldOrDiamondChange();

  // Writes the selected station into the information panel.
  void RefreshBuildInfo();
  void OnClickLevelUp();
  void OnClickUnlock();

 private:
  engine::GameObject* Under(engine::ObjectRef root, const char* path);
  void ShowStars(BuildMono& station);
  // Puts the panel's "content" over the station's root, `up` canvas units higher, kept on
  // the screen.
  void PlaceOver(engine::ObjectRef panel, BuildMono& station, float up);
};
