#include "game/screens/ColliderMono.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/util/InputExtend.h"

using engine::Input;

void ColliderMono::Update() {
  if (Input::GetMouseButtonDown(0)) {
    // A new press forgets one whose release never came (the object was inactive then).
    isDown = false;
    owner_ = HitByPointer();
    if (owner_) OnMouseDown();
  }
  if (Input::GetMouseButtonUp(0) && owner_) {
    owner_ = false;
    OnMouseUp();
  }
}

bool ColliderMono::HitByPointer() const {
  const engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(Input::mousePosition()), hit)) return false;
  return hit.object.Get() == &gameObject();
}

void ColliderMono::OnMouseDown() {
  if (InputExtend::IsPointerOverUIObject()) return;
  downPosition = Input::mousePosition();
  isDown = true;
}

void ColliderMono::OnMouseUp() {
  // Every release ends the press, also one over the user interface: a press left standing
  // would turn a later release into a tap.
  const bool pressed = isDown;
  isDown = false;
  if (!pressed || InputExtend::IsPointerOverUIObject()) return;
  const engine::Vec3 up = Input::mousePosition();
  const float dx = up.x - downPosition.x, dy = up.y - downPosition.y;
  if (dx * dx + dy * dy <= MaxClickSqrDistance && clickAction) clickAction();
}
