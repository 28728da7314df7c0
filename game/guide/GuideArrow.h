#pragma once
// The pointing arrow's look: its glyph ("icon") bobs above the tip so the eye finds it; the
// tip itself (the node's pivot) stays on the target.
#include "engine/scene/Object.h"

class GuideArrow : public engine::Component {
 public:
  float height = 16.0f;  // canvas units of the bob
  void Update() override;
  static void Register();
};
