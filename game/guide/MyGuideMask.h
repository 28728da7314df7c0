#pragma once
// The spotlight overlay: the screen darkened but for one hole, an arrow over the hole and
// one click area on it. A click there runs the action given with the hole, once, and hides
// it all; nothing else on the screen takes the pointer meanwhile. The investor tutorial
// uses it (through GuideManager::SetGuideMask).
//
// Positions are anchored positions on the guide canvas: canvas units from its centre.
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

class HoleMask;

class MyGuideMask : public engine::Component {
 public:
  engine::Ref<HoleMask> _Mask;
  engine::ObjectRef ClickBtn;
  engine::ObjectRef GuideCanvas;
  float raid = 120.0f;               // the circle's radius
  engine::ObjectRef jiantou;         // the arrow
  engine::Vec2 Offer{0.0f, 140.0f};  // the arrow's offset from the hole
  std::function<void()> action;      // what the next click does

  void ReadFields(const nlohmann::json& fields) override;
  // Takes the mask's material; hides the arrow, the mask and the click area.
  void Awake() override;

  void SetGuideData(engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick, bool isRaid);
  void CloseGuide();
  bool IsShown() const;

  static void Register();

 private:
  void OnClick();
  void Show(bool shown);
  bool wired_ = false;
};
