/*
 * Turns a held pointer into a world-space drag. The start point is stored only on the press, so
 * delta is the whole drag, not one frame's step.
 */
#include "game/util/MouseDelta.h"

#include "engine/input/Input.h"

using engine::Input;
using engine::Vec3;

bool MouseDelta::Update(const engine::Camera& camera, float z, Vec3& delta) {
  delta = Vec3::Zero();
  if (Input::GetMouseButtonDown(0)) lastMousePosition = Input::mousePosition();
  if (!Input::GetMouseButton(0)) return false;
  const Vec3 now = Input::mousePosition();
  delta = camera.ScreenToWorldPoint({now.x, now.y, z}) -
          camera.ScreenToWorldPoint({lastMousePosition.x, lastMousePosition.y, z});
  return true;
}
