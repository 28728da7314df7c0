#pragma once
// The debug panel, drawn with Dear ImGui over the game while the settings page is open
// (isGM): a column of buttons at the left edge (gold, diamonds, levels, equipment), the
// advert outcome of the local adverts, and the agents' state texts (Vantor::AIGuiTools).
// Sizes are canvas units of the 1080 x 1920 reference screen, scaled as the screens are.
//
// Lives on the persistent object "GM" (Create). The panel's frame is built in LateUpdate,
// also in headless runs (so its buttons work there), and drawn by a render hook over the
// screens. Its pointer is the user interface's.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

class GM : public engine::Component {
 public:
  // The panel shows while this is set (the settings page sets and clears it).
  static bool isGM;
  // Loads the current level again after a level button changed it (the level transition
  // plugs it in); without it the level changes in the save and loads at the next start.
  static std::function<void()> loadCurLevel;

  // The button column, top to bottom.
  static constexpr const char* kLabels[] = {"添加金币",   "清空金币",   "添加钻石", "清空钻石",
                                            "上一个关卡", "下一个关卡", "全套装备", "清空装备"};
  static constexpr int kButtons = 8;
  static constexpr float kTop = 900.0f, kWidth = 150.0f, kHeight = 100.0f, kTextSize = 30.0f;

  static GM* Create();
  // Runs the action of button `index` (0 to kButtons - 1), as a click on it does.
  static void Press(int index);
  // Where button `index` shows, in window pixels (y down), at the current scale.
  static engine::Rect ButtonRect(int index);
  // Frames in which the panel was built since the run started.
  static int64_t FramesBuilt();

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Build();
  int hook_ = 0;
};
