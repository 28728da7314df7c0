#include "game/screens/ColliderMono.h"

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "game/util/InputExtend.h"

using engine::Input;

void ColliderMono::Update() {
  if (Input::GetMouseButtonDown(0)) {
    // A new press forgets one whose release was lost over the user interface.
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
  if (InputExtend::IsPointerOverUIObject() || !isDown) return;
  isDown = false;
  const engine::Vec3 up = Input::mousePosition();
  const float dx = up.x - downPosition.x, dy = up.y - downPosition.y;
  if (dx * dx + dy * dy <= MaxClickSqrDistance && clickAction) clickAction();
}
