#pragma once
// The production clerk of restaurants with separate kitchen staff: makes one unit at a
// free slot, carries it to an order point and puts it down for a reception clerk.
#include <memory>

#include "game/sim/ProDuctItemData.h"
#include "game/sim/staff/WaiterMono.h"

class CustomerPointMono;

class ProduceMono : public WaiterMono {
 public:
  void RegisterAIFSMState() override;
  void AllAroundClerk_RegisterAIFSMState() override;
  engine::Transform* Place(MoveType moveType) const override;
  // Chooses the order point (the nearest, preferring free ones) and marks it taken.
  void OnUnitMade(const std::shared_ptr<::OrderData>& line, const BigDecimal& price) override;
  void MakeOverOne() override;

  // The order point the unit goes to, and the record it is put down with.
  engine::Ref<CustomerPointMono> customerPoint;
  std::shared_ptr<ProDuctItemData> makingOrderData;
};
