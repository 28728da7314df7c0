#pragma once
// The reception clerk: takes orders at the counters and delivers the units production
// clerks put on the order points; the gold is credited at the customer's counter.
// In car levels it serves at the window, one clerk at a time.
#include <memory>

#include "game/sim/OrderData.h"
#include "game/sim/ProDuctItemData.h"
#include "game/sim/WaiterMono.h"

class CustomerPointMono;

class Reception : public WaiterMono {
 public:
  const std::shared_ptr<::OrderData>& orderData() const override { return orderData_; }
  void RegisterAIFSMState() override;
  void Idle() override;
  void OrderDelivery() override;
  void DeliveryOrder() override;
  void AllAroundClerk_RegisterAIFSMState() override;
  void TakeOrder() override;
  void StartDeliveryOrder() override;
  void MakeOverOne() override;
  void SetMoveSpeed() override { WaiterMono::SetMoveSpeed(); }

  bool TryTakeOrder();
  bool TryTakeCarOrder();
  bool TryDeliveryOrder();

  std::shared_ptr<OneOrder> ProcessingOrder;
  std::shared_ptr<ProDuctItemData> customOrderData;
  engine::Ref<CustomerPointMono> deliveryOrderPoint;

 private:
  bool IsMultiple() const;
  engine::Transform* Place(MoveType moveType) const override;
};
