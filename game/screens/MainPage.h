#pragma once
// The screen under every other one while a level is played. This part holds the floating
// station panels: the information panel of a tapped station (level, name, stars, the
// experience bar, price, making time and the level-up button) and the unlock panel of a
// locked station, each closed by a tap on its "mask".
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"
#include "game/ui/BasePage.h"

class BuildMono;

class MainPage : public NormalPage {
 public:
  static constexpr const char* PageName = "MainPage";

  engine::ObjectRef buildInfo;
  engine::ObjectRef unlockInfo;
  engine::Ref<BuildMono> curSelectBuildMono;  // the station the open panel describes
  engine::ObjectRef btnBoost, btnLevelUp, btnEquip, btnBuild, btnTreasure;
  engine::ObjectRef remainRewardTime;  // "down/remainTime"
  engine::Ref<engine::ui::Image> remainTimeProgress;

  static void Register();

  void OnOpen() override;
  void OnFocus() override;
  // Counts the income boost down while the screen is active.
  void Update() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;

  void OnSelectBuildMono(const engine::Ref<BuildMono>& station);
  void OnClickUnlockTip(const engine::Ref<BuildMono>& station);
  void OnGoldOrDiamondChange();
  void OnMainPageAdDoubleReward();

  // The bottom bar: boost texts, the remaining-time label and which buttons show.
  void InitDown();
  void RefreshBoostButton();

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
