/*
 * Intersects a line with a plane by solving for the distance factor along the ray.
 */
#include "game/util/RayExtend.h"

using engine::Vec3;

bool RayExtend::GetIntersectionOfRayAndFace(const engine::Ray& ray, Vec3 normal, Vec3 point, Vec3& ret) {
  const float denom = Vec3::Dot(normal, ray.direction);
  if (denom == 0.0f) {
    ret = Vec3::Zero();
    return false;
  }
  // May be negative; the direction needn't be unit length, since t scales with it.
  const float t = Vec3::Dot(normal, point - ray.origin) / denom;
  ret = ray.origin + ray.direction * t;
  return true;
}
