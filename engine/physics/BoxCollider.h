#pragma once
// A box that ray casts hit (Physics.h), placed by its object's transform.
#include "engine/core/Math.h"
#include "engine/physics/ColliderData.h"
#include "engine/scene/Object.h"

namespace engine {

class BoxCollider : public Component {
 public:
  BoxCollider() = default;
  explicit BoxCollider(ColliderData d) : data(d) {}
  BoxCollider(const BoxCollider& o) : Component(o), data(o.data) {}
  ColliderData data;
  Bounds bounds() const;
  // Distance along the ray to where it enters the box, when it does within maxDistance.
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const;
};

}  // namespace engine
