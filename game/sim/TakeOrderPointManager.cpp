/*
 * Tracks the order points and two separate stores of finished units. A producer asks
 * GetCustomerPointMono for a point and later puts its unit down; units added with AddOrderData
 * come out through GetOneOrderData in arrival order, and those added with AddProDuctItemData
 * through GetCorrespondingOneOrderData by customer. Init must run after the child objects exist,
 * and it empties both stores.
 */
#include "game/sim/TakeOrderPointManager.h"

#include <limits>

#include "game/sim/OrderData.h"

void TakeOrderPointManager::Init() {
  takeOrderPointMonos.clear();
  AlreadyExistsPointMonos.clear();
  proDuctItemDatas.clear();
  engine::Transform& t = transform();
  for (int i = 1; i < t.childCount(); ++i) {
    engine::GameObject& child = t.GetChild(i)->gameObject();
    // An existing component is reused, so a second Init does not add duplicates.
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
  // The fallback goes by list order, not distance: with points at distances 2, 9 and 5 in that
  // order and only the first occupied, the one at 9 is returned.
  if (!nearest || !nearest->IsProPresent) return nearest;
  for (const auto& ref : takeOrderPointMonos)
    if (CustomerPointMono* p = ref.Get(); p && !p->IsProPresent) return p;
  return nearest;
}

void TakeOrderPointManager::AddOrderData(const std::shared_ptr<ProDuctItemData>& item) {
  // The item itself must not be null. If its point has gone, the unit is still queued and can be
  // picked up.
  if (CustomerPointMono* point = item->mono.Get()) point->AddOrderData(item);
  AlreadyExistsPointMonos.push_back(item);
}

std::shared_ptr<ProDuctItemData> TakeOrderPointManager::GetOneOrderData() {
  if (AlreadyExistsPointMonos.empty()) return nullptr;
  std::shared_ptr<ProDuctItemData> item = AlreadyExistsPointMonos.front();
  AlreadyExistsPointMonos.pop_front();
  return item;
}

void TakeOrderPointManager::AddProDuctItemData(const std::shared_ptr<ProDuctItemData>& item) {
  if (CustomerPointMono* point = item->mono.Get()) point->AddCarOrderData(item);
  proDuctItemDatas.push_back(item);
}

std::shared_ptr<ProDuctItemData> TakeOrderPointManager::GetCorrespondingOneOrderData(const OrderData& line) {
  for (auto it = proDuctItemDatas.begin(); it != proDuctItemDatas.end(); ++it) {
    if ((*it)->orderdata && (*it)->orderdata->CustomerID == line.CustomerID) {
      // Copied before the erase, which destroys the list's own pointer and invalidates the
      // iterator.
      std::shared_ptr<ProDuctItemData> item = *it;
      proDuctItemDatas.erase(it);
      return item;
    }
  }
  return nullptr;
}
