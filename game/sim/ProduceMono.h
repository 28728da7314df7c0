#pragma once
// The production clerk of restaurants with separate kitchen staff: makes one unit at a
// free slot, carries it to an order point and puts it down for a reception clerk.
#include <memory>

#include "game/sim/OrderData.h"
#include "game/sim/ProDuctItemData.h"
#include "game/sim/WaiterMono.h"

class CustomerPointMono;
class ProductionMono;

class ProduceMono : public WaiterMono {
 public:
  const std::shared_ptr<::OrderData>& orderData() const override { return orderData_; }
  void RegisterAIFSMState() override;
  void Idle() override;
  void MakingMaterialAction() override;
  void AllAroundClerk_RegisterAIFSMState() override;
  void MakeOverOne() override;
  void StartMake() override;
  void EndMake() override;
  bool GetTriggerPerfectProduct() override;
  bool GetIsPreImComplete() override;

  // Assigns the next unit of a taken order to a free slot.
  bool TryMaking();

  std::shared_ptr<OneOrder> MakingOrder;
  engine::Ref<ProductionMono> productionMono;
  engine::Ref<CustomerPointMono> customerPoint;
  std::shared_ptr<ProDuctItemData> makingOrderData;

 private:
  engine::Transform* Place(MoveType moveType) const override;
};
