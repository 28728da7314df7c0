#pragma once
// The all-around clerk: takes an order at a counter, makes each unit at a station slot
// and hands it over at the customer's counter, which credits the gold. Taking orders
// always comes first; units are made only while no order waits unclaimed.
#include <memory>

#include "game/sim/OrderData.h"
#include "game/sim/WaiterMono.h"

class ProductionMono;

class VersatileMono : public WaiterMono {
 public:
  const std::shared_ptr<::OrderData>& orderData() const override { return CurOrder; }
  void RegisterAIFSMState() override;
  void Idle() override;
  void OrderDelivery() override;
  void MakingMaterialAction() override;
  void AllAroundClerk_RegisterAIFSMState() override;
  void MakeOverOne() override;
  void StartMake() override;
  void EndMake() override;
  void TakeOrder() override;
  bool GetTriggerPerfectProduct() override;
  bool GetIsPreImComplete() override;

  // Claims the oldest unclaimed placed order.
  bool TryTakeOrder();
  // Assigns the next unit of a taken order to a free slot.
  bool TryMaking();

  std::shared_ptr<OneOrder> ProcessingOrder;
  std::shared_ptr<OneOrder> MakingOrder;
  engine::Ref<ProductionMono> productionMono;
  std::shared_ptr<::OrderData> CurOrder;
  BigDecimal reward;

 private:
  // The transform a walk of `moveType` heads for; null when it has gone.
  engine::Transform* Place(MoveType moveType) const override;
};
