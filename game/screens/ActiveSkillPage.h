#pragma once
// The active skill: the player picks a commodity whose station is unlocked and starts a
// promotion of it. It is open for preTime seconds, then cools down for cdTime seconds;
// stopping it early starts the cooldown at once. The times are absolute local times in the
// save record, so the skill runs and cools down while the game is closed. What the
// promotion does in the restaurant: ActiveSkillEffect.
//
// ActiveSkillPage is the control screen (opened from the main screen's skill button);
// ActiveSkillSelectPage the commodity picker, a tip page.
#include <functional>

#include "engine/scene/Object.h"
#include "game/data/GameData.h"
#include "game/ui/BasePage.h"

class CommodityConfig;

// The control screen's states: the saved ones, and Select for a pick not yet started.
enum class SkillPageState { UnSelect = 0, Select = 1, Open = 2, CD = 3 };

class ActiveSkillPage : public NormalPage {
 public:
  static constexpr const char* PageName = "ActiveSkillPage";

  SkillPageState popularState = SkillPageState::UnSelect;
  engine::ObjectRef template_;  // "content/template"
  engine::ObjectRef btnIcon, selectIcon, state, txtOpenTime, txtPreTime, btnSelect, btnStart, btnStop, btnCD,
      txtCDTime;
  const CommodityConfig* curSelectConfig = nullptr;  // the pick; owned by ConfigManager
  float preTime = 10.0f;                             // seconds of the open phase
  float cdTime = 10.0f;                              // seconds of the cooldown

  void ReadFields(const nlohmann::json& fields) override;
  void OnOpen() override;
  // A saved state that changes while the screen shows (the clock passed a time) redraws it.
  void Update() override;

  void Refresh();
  void OnClickIcon();
  void OnClickSelect();
  void OnClickStart();
  void OnClickStop();

  // "{0}m {1}s": whole minutes and the seconds left over.
  static std::string TimeText(int64_t seconds);
  // The saved state as the control screen reads it, with the pick.
  static SkillPageState StateOf(PopularState saved, bool picked);

  static void Register();

 private:
  void OpenPicker();
  void ShowIcon(const CommodityConfig* config);
  void CountTo(engine::ObjectRef text, int64_t until);
  PopularState shownSaved_ = PopularState::UnSelect;
};

struct ActiveSkillSelectPageArg {
  std::function<void(const CommodityConfig&)> onSelect;
};

class ActiveSkillSelectPage : public OpenArgPage<ActiveSkillSelectPageArg> {
 public:
  static constexpr const char* PageName = "ActiveSkillSelectPage";
  void OnOpen(ActiveSkillSelectPageArg arg) override;
};
