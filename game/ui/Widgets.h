#pragma once
// Small components the screens put on their objects: a centred grid of scene objects, an
// image shown in one toggle state, a spinner, and a button that shrinks while pressed,
// repeats while held and gives way to another button's later press.
#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"

// Places its active children on a grid centred on itself, in world space, every frame.
class GridLayout2D : public engine::Component {
 public:
  void ReadFields(const nlohmann::json& fields) override;
  void Update() override { Refresh(); }
  int fixedColCount = 1;  // 0 or less counts as 1
  engine::Vec2 size{1, 1};
  engine::Vec2 spacing{};
  void Refresh();
};

// The image is enabled exactly while the toggle's state equals isShow.
class ToggleTarget : public engine::Component {
 public:
  void ReadFields(const nlohmann::json& fields) override;
  void Update() override;
  bool isShow = true;
  engine::Ref<engine::ui::Toggle> toggle;
  engine::Ref<engine::ui::Image> image;

 private:
  engine::ObjectRef toggleNode_, imageNode_;
};

// Turns 100 degrees per second about y.
class Rotate : public engine::Component {
 public:
  void Start() override { angle = transform().localEulerAngles(); }
  void Update() override;
  engine::Vec3 angle{};
};

class ButtonEx : public engine::ui::Button {
 public:
  void ReadFields(const nlohmann::json& fields) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnPointerDown() override;
  void OnPointerUp() override;
  void OnPointerClick() override;

  float size = 0.95f;  // scale while pressed
  bool isSingle = false;
  bool isLoop = false;
  float loopActiveTime = 0.2f;
  float loopInterval = 0.2f;
  bool isClick = false;
  float downTime = 0.0f;
  float lastInvokeTime = 0.0f;
  engine::Vec3 initScale{1, 1, 1};
  engine::Ref<engine::ui::RectTransform> rectTransform;

  // The shared (non-single) button pressed last; none once a click has used it.
  static engine::Ref<ButtonEx> curSelectBtn;

 private:
  void Shrink(float s);
};

// Registers ItemList, ToggleList and the components above under their class names.
void RegisterGameUIComponents();
