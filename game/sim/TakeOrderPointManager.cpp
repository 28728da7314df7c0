#include "game/sim/TakeOrderPointManager.h"

#include <limits>

void TakeOrderPointManager::Init() {
  takeOrderPointMonos.clear();
  engine::Transform& t = transform();
  for (int i = 1; i < t.childCount(); ++i) {
    engine::GameObject& child = t.GetChild(i)->gameObject();
    CustomerPointMono* point = child.GetComponent<CustomerPointMono>();
    if (!point) point = child.AddComponent<CustomerPointMono>();
    point->Init(i);
    takeOrderPointMonos.emplace_back(point);
  }
}

CustomerPointMono* TakeOrderPointManager::GetCustomerPointMono(engine::Vec3 target) {
  CustomerPointMono* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const auto& ref : takeOrderPointMonos) {
    CustomerPointMono* p = ref.Get();
    if (!p) continue;
    const engine::Transform* pos = p->Pos();
    const float d = engine::Vec3::Distance(pos ? pos->position() : p->transform().position(), target);
    if (d < best) {
      best = d;
      nearest = p;
    }
  }
  if (!nearest || !nearest->IsProPresent) return nearest;
  for (const auto& ref : takeOrderPointMonos)
    if (CustomerPointMono* p = ref.Get(); p && !p->IsProPresent) return p;
  return nearest;
}
