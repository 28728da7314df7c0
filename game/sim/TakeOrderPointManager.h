#pragma once
// Order points of levels with separate production clerks: shelves between kitchen and
// counters where finished products wait for a reception clerk.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/ProDuctItemData.h"

class TakeOrderPointManager : public Ostrel::MonoSingleton<TakeOrderPointManager> {
 public:
  // Every child but the first becomes an order point, with ordinals 1, 2, ...
  void Init();
  // The point whose "Pos" is nearest to `target` (earliest among equals); when that one
  // holds a product, the first point without one; when all hold one, the nearest.
  // Transient pointer; null without points.
  CustomerPointMono* GetCustomerPointMono(engine::Vec3 target);

  // A unit put down (single-counter levels): on its point, and in the pickup queue.
  void AddOrderData(const std::shared_ptr<ProDuctItemData>& item);
  // The oldest unit ready for pickup, removed; null when none.
  std::shared_ptr<ProDuctItemData> GetOneOrderData();
  // A unit put down in car levels.
  void AddProDuctItemData(const std::shared_ptr<ProDuctItemData>& item);
  // The first waiting unit of the line's customer (whatever its commodity), removed.
  std::shared_ptr<ProDuctItemData> GetCorrespondingOneOrderData(const OrderData& line);

  std::vector<engine::Ref<CustomerPointMono>> takeOrderPointMonos;
  std::deque<std::shared_ptr<ProDuctItemData>> AlreadyExistsPointMonos;
  std::vector<std::shared_ptr<ProDuctItemData>> proDuctItemDatas;
};
