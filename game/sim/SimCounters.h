#pragma once
// Running totals of what the restaurant did since start-up (or the last Reset), each
// counted where it happens. The run report and tests read them; play never does.
#include <cstdint>

#include "engine/core/RunState.h"
#include "game/numbers/BigDecimal.h"

struct SimCounters {
  // Units handed over at a counter (OrderData::MakeOverOne).
  static inline int64_t unitsDelivered = 0;
  // Gold credited for those units, boost included.
  static inline BigDecimal goldCredited{0};
  // Orders whose every unit arrived, taken off the registry by their customer.
  static inline int64_t ordersCompleted = 0;
  // Customers that left their counter with their whole order.
  static inline int64_t customersServed = 0;

  static void Reset() {
    unitsDelivered = ordersCompleted = customersServed = 0;
    goldCredited = BigDecimal(0);
  }
};

inline const engine::RunStateReset kForgetSimCounters{"SimCounters", &SimCounters::Reset};
