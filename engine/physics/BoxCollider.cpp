/*
 * Answers a box's world bounds and where a ray enters it, found by clipping the ray against three
 * pairs of faces.
 */
#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

Bounds BoxCollider::bounds() const { return WorldBox(transform(), ToVec3(data.center), ToVec3(data.size)); }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  if (!data.enabled) return false;
  // Test in the box's own space so a turned box is hit where it is drawn.
  const Transform& t = transform();
  const Matrix4x4 inv = t.worldToLocalMatrix();
  const Vec3 o = inv.MultiplyPoint(ray.origin);
  const Vec3 farPoint = inv.MultiplyPoint(ray.GetPoint(maxDistance));
  // Left unnormalised: fractions along a line survive the transform, so a `t0` of 0.25 with a
  // `maxDistance` of 8 means 2 world units even on a scaled box.
  const Vec3 d = farPoint - o;  // covers [0, maxDistance] as [0, 1]
  const Vec3 lo = ToVec3(data.center) - ToVec3(data.size) * 0.5f;
  const Vec3 hi = ToVec3(data.center) + ToVec3(data.size) * 0.5f;
  float t0 = 0.0f, t1 = 1.0f;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
              his[3] = {hi.x, hi.y, hi.z};
  for (int a = 0; a < 3; ++a) {
    // Parallel to this pair of faces: the ray misses or the axis sets no limit, and nothing is
    // divided by almost zero.
    if (std::fabs(ds[a]) < 1e-12f) {
      if (os[a] < los[a] || os[a] > his[a]) return false;
      continue;
    }
    float ta = (los[a] - os[a]) / ds[a], tb = (his[a] - os[a]) / ds[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  distance = t0 * maxDistance;
  return true;
}

}  // namespace engine
