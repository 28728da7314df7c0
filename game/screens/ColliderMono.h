#pragma once
// A tap receiver on a world object with a box collider: a press and a release of the
// primary pointer on the same collider, with the pointer not moved in between and off the
// user interface at both ends, runs clickAction. A drag is thus never a tap.
#include <functional>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

class ColliderMono : public engine::Component {
 public:
  // Squared screen distance, in pixels, that a press and its release may lie apart.
  static constexpr float MaxClickSqrDistance = 0.2f;

  std::function<void()> clickAction;
  bool isDown = false;          // a press off the user interface was recorded
  engine::Vec3 downPosition{};  // the pointer at that press

  void SetClickEvent(std::function<void()> action) { clickAction = std::move(action); }

  // Watches the pointer: a press whose ray reaches this object's collider first (nearest
  // hit) goes to OnMouseDown; the release of that same press goes to OnMouseUp.
  void Update() override;
  // The pointer was pressed / released for a press that began on this collider.
  void OnMouseDown();
  void OnMouseUp();

 private:
  bool HitByPointer() const;
  bool owner_ = false;  // the current press began on this collider
};
