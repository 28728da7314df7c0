#pragma once
// Where a ray meets a plane.
#include "engine/core/Math.h"

class RayExtend {
 public:
  // The point where the line of `ray` crosses the plane through `point` with `normal`;
  // it may lie behind the ray's origin. A ray parallel to the plane answers false and
  // sets `ret` to the zero vector.
  static bool GetIntersectionOfRayAndFace(const engine::Ray& ray, engine::Vec3 normal, engine::Vec3 point,
                                          engine::Vec3& ret);
};
