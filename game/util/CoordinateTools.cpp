/*
 * Maps world points to screen pixels and keeps a panel's rectangle inside the current screen size.
 */
#include "game/util/CoordinateTools.h"

#include <algorithm>

#include "engine/render/Screen.h"

using engine::Vec2;
using engine::Vec3;

Vec2 CoordinateTools::WorldToScreenPoint(const engine::Camera* camera, Vec3 world) {
  if (!camera) return {world.x, world.y};
  const Vec3 s = camera->WorldToScreenPoint(world);
  return {s.x, s.y};
}

Vec2 CoordinateTools::WorldToScreenPoint(const engine::Camera* camera, const engine::Transform& node) {
  return WorldToScreenPoint(camera, node.position());
}

Vec3 CoordinateTools::Clamp(Vec3 position, Vec2 min, Vec2 max) {
  // std::clamp needs lo <= hi, so an oversized panel takes lo. On a 1000-pixel width with extents
  // -100 and 100, x is held to 100..900.
  auto fit = [](float v, float lo, float hi) { return hi < lo ? lo : std::clamp(v, lo, hi); };
  position.x = fit(position.x, -min.x, float(engine::Screen::width()) - max.x);
  position.y = fit(position.y, -min.y, float(engine::Screen::height()) - max.y);
  return position;
}
