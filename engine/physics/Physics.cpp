/*
 * Casts a ray at the box colliders of the current world's active objects and sorts the hits by
 * distance; the single-hit query takes the first of that list.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"

namespace engine {

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance) {
  std::vector<RaycastHit> hits;
  World* w = World::CurrentOrNull();
  // The negated test also turns away a NaN distance.
  if (!w || !(maxDistance > 0.0f)) return hits;
  maxDistance = std::min(maxDistance, kMaxDistance);
  // At length 1 the hit distances are in world units.
  const Ray r{ray.origin, ray.direction.Normalized()};
  for (GameObject* go : w->AllObjects()) {
    if (!go->activeInHierarchy() || go->IsDestroying()) continue;
    for (BoxCollider* c : go->GetComponents<BoxCollider>()) {
      float d = 0.0f;
      if (c->enabled() && c->Raycast(r, maxDistance, d)) hits.push_back({c, go, d, r.GetPoint(d)});
    }
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
  auto hits = RaycastAll(ray, maxDistance);
  if (hits.empty()) return false;
  hit = hits.front();
  return true;
}

}  // namespace engine
