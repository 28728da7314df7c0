#pragma once
// World-to-screen conversion for overlays, and keeping a panel on screen.
#include "engine/core/Math.h"
#include "engine/render/Camera.h"

class CoordinateTools {
 public:
  // Screen pixels (from the bottom-left) of a world point seen by `camera`. With no
  // camera (an overlay canvas) the point's x and y are already screen pixels.
  static engine::Vec2 WorldToScreenPoint(const engine::Camera* camera, engine::Vec3 world);
  static engine::Vec2 WorldToScreenPoint(const engine::Camera* camera, const engine::Transform& node);
  // A panel at `position` (screen pixels) whose extents relative to its pivot are
  // `min` (usually negative) and `max`: answers the position moved so the panel lies fully
  // on the screen; z unchanged. A panel wider or taller than the screen keeps its left or
  // bottom edge on the screen.
  static engine::Vec3 Clamp(engine::Vec3 position, engine::Vec2 min, engine::Vec2 max);
};
