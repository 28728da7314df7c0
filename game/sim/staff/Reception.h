#pragma once
// The reception clerk: takes orders at the counters and delivers the units production
// clerks put on the order points; the gold is credited at the customer's counter.
// In car levels it takes the orders at the window, one clerk at a time.
#include <memory>

#include "game/sim/OrderData.h"
#include "game/sim/ProDuctItemData.h"
#include "game/sim/staff/WaiterMono.h"

class CustomerPointMono;

class Reception : public WaiterMono {
 public:
  void RegisterAIFSMState() override;
  void AllAroundClerk_RegisterAIFSMState() override;
  engine::Transform* Place(MoveType moveType) const override;
  // In car levels the window's front point is freed again first.
  void TakeOrder() override;
  void StartDeliveryOrder() override;
  void MakeOverOne() override;

  // The oldest unclaimed order, peeked at, and the window if its front point is free:
  // both claimed together, so no second clerk serves at the window meanwhile.
  bool TryTakeCarOrder();
  // The next finished unit to deliver: the oldest on any order point; in car levels one
  // of the car waiting at the pickup point.
  bool TryDeliveryOrder();

  // The unit being delivered, and its customer's counter.
  std::shared_ptr<ProDuctItemData> customOrderData;
  engine::Ref<CustomerPointMono> deliveryOrderPoint;

 private:
  bool IsMultiple() const;
};
