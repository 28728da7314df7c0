#pragma once
// Order points of levels with separate production clerks: shelves between kitchen and
// counters where finished products wait for a reception clerk.
#include <vector>

#include "engine/core/Math.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/CustomerPointMono.h"

class TakeOrderPointManager : public Ostrel::MonoSingleton<TakeOrderPointManager> {
 public:
  // Every child but the first becomes an order point, with ordinals 1, 2, ...
  void Init();
  // The point whose "Pos" is nearest to `target` (earliest among equals); when that one
  // holds a product, the first point without one; when all hold one, the nearest.
  // Transient pointer; null without points.
  CustomerPointMono* GetCustomerPointMono(engine::Vec3 target);

  std::vector<engine::Ref<CustomerPointMono>> takeOrderPointMonos;
};
