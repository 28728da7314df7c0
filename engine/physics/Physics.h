#pragma once
// Ray hits against the box colliders of active objects (enabled colliders only).
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/scene/Object.h"

namespace engine {

struct RaycastHit {
  Ref<BoxCollider> collider;
  ObjectRef object;
  float distance = 0.0f;  // along the ray from its origin (0 when it starts inside)
  Vec3 point{};
};

class Physics {
 public:
  static constexpr float kMaxDistance = 1.0e6f;
  // The nearest hit within maxDistance.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kMaxDistance);
  // Every hit within maxDistance, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kMaxDistance);
};

}  // namespace engine
