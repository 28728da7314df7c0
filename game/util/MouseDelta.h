#pragma once
// How far the pointer has been dragged in the world since the press.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

class MouseDelta {
 public:
  engine::Vec3 lastMousePosition{};

  // `delta` starts as zero. While button 0 is held it is the world point under the
  // pointer minus the one under the press position, both at depth `z` in front of the
  // camera, and the answer is true. Call it every frame, so it sees the press.
  bool Update(const engine::Camera& camera, float z, engine::Vec3& delta);
};
