#pragma once
// The screen under every other one while a level is played: the floating station panels
// (the information panel of a tapped station with its level-up button, the unlock panel of
// a locked station, each closed by a tap on its "mask"), the bottom bar with its red dots,
// the box, sign-in and active-skill buttons, and the boost countdown.
//
// Pages it opens are reached by name (UIManager::OpenPageAsync): "RenovatePage",
// "UpgradePage", "EquipPage", "SevenDayPage", "ActiveSkillPage", and "BoxPage" with a
// BoxPageArg. One that is not registered is logged and nothing else happens; the box is
// not opened and the sign-in's first showing not used up while their pages are missing.
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameData.h"
#include "game/ui/BasePage.h"

class BuildMono;

class MainPage : public NormalPage {
 public:
  static constexpr const char* PageName = "MainPage";

  engine::ObjectRef buildInfo;
  engine::ObjectRef unlockInfo;
  engine::Ref<BuildMono> curSelectBuildMono;  // the station the open panel describes
  engine::ObjectRef btnBoost, btnLevelUp, btnEquip, btnBuild, btnTreasure;
  engine::ObjectRef btnActiveSkill, activeSkill_unSelect, activeSkill_select, activeSkill_select_icon,
      activeSkill_mask;
  engine::ObjectRef btnEquipTips;      // the red dot "tip" under btnEquip
  engine::ObjectRef remainRewardTime;  // "down/remainTime"
  engine::Ref<engine::ui::Image> remainTimeProgress;

  static void Register();

  void OnOpen() override;
  void OnFocus() override;
  // Counts the income boost down while the screen is active.
  void Update() override;
  std::vector<Ostrel::RemoveAction> GetEvents() override;
  // "MainPage/btnBuild", "MainPage/btnLevelUp", "MainPage/btnEquip".
  std::vector<std::function<void()>> GetRedEvents() override;

  // The next restaurant can be paid for: every station at its top level and the level's
  // Cost in hand.
  void RedAction_btnBuild();
  // An upgrade of this restaurant not yet bought is affordable (also shows the button).
  void RedAction_btnLevelUp();
  // Some owned equipment has not been looked at yet.
  void RedAction_btnEquip();

  // "box" while a box is held, showing the first kind held and its count.
  void InitBox();
  void OnClickBox();
  // "sevenDay" once the equipment guide is done; the sign-in opens by itself the first time.
  void InitSevenDay();
  // The four layers of the active-skill button by the skill's state (again whenever the
  // state changes while the screen shows).
  void InitActiveSkill();

  void OnSelectBuildMono(const engine::Ref<BuildMono>& station);
  void OnClickUnlockTip(const engine::Ref<BuildMono>& station);
  void OnGoldOrDiamondChange();
  void OnMainPageAdDoubleReward();

  // The bottom bar: boost texts, the remaining-time label and which buttons show.
  void InitDown();
  void RefreshBoostButton();

  // Writes the selected station into the information panel.
  void RefreshBuildInfo();
  // Levels the selected station up; star texts pop up beside the panel, and a level-up that
  // lifts the boost lock offers the first boost as a gift (the boost-guide overlay).
  void OnClickLevelUp();
  // Adds AdDouble_duration times the advert-time bonus, in whole seconds, capped.
  void GrantBoost();
  // The boost button's advert completed: the boost is granted.
  void OnBoostReward() { GrantBoost(); }
  // The overlay "Canvas/BoostGuide" of the last offer; none before one was made.
  static inline engine::ObjectRef boostGuide;
  void OnClickUnlock();

 private:
  engine::GameObject* Under(engine::ObjectRef root, const char* path);
  // Keeps the page's node at `path` in `into` (left as it was, logged, when missing).
  void Find(const char* path, engine::ObjectRef& into);
  void ShowStars(BuildMono& station);
  // Puts the panel's "content" over the station's root, `up` canvas units higher, kept on
  // the screen.
  void PlaceOver(engine::ObjectRef panel, BuildMono& station, float up);
  // Puts the star texts ("content/tipList") just under the information panel's card, or
  // just over it when the card sits too low on the screen for them: on the card they
  // would cover its header.
  void PlaceStarTexts();
  void ShowBoostGuide();
  PopularState shownSkill_ = PopularState::UnSelect;
};
