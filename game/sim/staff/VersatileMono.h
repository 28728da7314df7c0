#pragma once
// The all-around clerk: takes an order at a counter, makes each unit at a station slot
// and hands it over at the customer's counter, which credits the gold. Taking orders
// always comes first; units are made only while no order waits unclaimed.
#include <memory>

#include "game/sim/OrderData.h"
#include "game/sim/staff/WaiterMono.h"

class VersatileMono : public WaiterMono {
 public:
  void RegisterAIFSMState() override;
  void AllAroundClerk_RegisterAIFSMState() override;
  engine::Transform* Place(MoveType moveType) const override;
  void OnUnitMade(const std::shared_ptr<::OrderData>& line, const BigDecimal& price) override;
  void MakeOverOne() override;

  // The line of the unit carried to the customer, and its price.
  std::shared_ptr<::OrderData> CurOrder;
  BigDecimal reward;
};
