#pragma once
// One finished unit waiting on an order point or on its way to the customer.
#include <memory>

#include "engine/scene/Object.h"
#include "game/numbers/BigDecimal.h"

class CustomerPointMono;
class OrderData;

struct ProDuctItemData {
  engine::Ref<CustomerPointMono> mono;  // the order point it was put on
  std::shared_ptr<OrderData> orderdata;
  bool isUnperfect = false;  // true: a perfect unit
  BigDecimal reward;         // its price, fixed when it was made
};
