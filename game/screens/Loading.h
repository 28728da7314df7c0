#pragma once
// The start-up loading screen: a fill bar and a percentage label, driven by two timed
// animations. Made from "Assets/GameAssets/UI/Loading.prefab" (children "progressValue",
// an Image, and "perText", a Text) under the screens' canvas; reached through I().
#include "engine/loop/Sequence.h"
#include "engine/ui/Widgets.h"
#include "game/framework/MonoSingleton.h"

class Loading : public Ostrel::MonoSingleton<Loading> {
 public:
  static constexpr const char* PrefabKey = "Assets/GameAssets/UI/Loading.prefab";

  engine::Ref<engine::ui::Image> progressValue;
  engine::Ref<engine::ui::Text> perText;
  float preloadValue = 0.0f;  // [0, 1]
  float curValue = 0.0f;

  // Registers the component and builds the screen from its prefab, at once (it is up
  // before the first frame). Null, logged, when the prefab is missing or has no Loading.
  static Loading* Create();

  void Awake() override;
  void Update() override;

  // Runs the bar toward `value` (clamped to [0, 1]) at `speed` per second; the first step
  // is taken at once. It may overshoot by one frame's step.
  void PreLoad(float value, float speed);
  // Ends the preload wherever it stands, then runs the bar to 1 at 0.5 per second. The
  // handle is done when the bar has reached 1.
  engine::SequenceHandle Load();
  // Hides the screen (the object stays).
  void DestroySelf();

  // The label's text for a bar value: whole percent, truncated, then "%".
  static std::string PercentText(float value);

 private:
  engine::Sequence PreloadSteps(float speed);
  engine::Sequence LoadSteps();
  void ShowValue();
};
