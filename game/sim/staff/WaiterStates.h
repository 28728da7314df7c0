#pragma once
// The four states staff can be in. Each runs a sequence of actions (WaiterActions.h); a role
// builds only those it uses (WaiterMono::Idle, OrderDelivery, MakingMaterialAction,
// DeliveryOrder) and links them with its own transitions.
#include "game/sim/AgentTreeState.h"

class WaiterMono;

// Stands idle (never finishes; left through the role's force transitions). Entering shows
// the idle indicator, leaving hides it.
class WaiterWaitOrder : public AgentTreeState<WaiterMono> {
 public:
  explicit WaiterWaitOrder(WaiterMono* owner);
  void Enter() override;
  void Exit() override;
};

// Walks to the order's counter and takes the order (a pause of GameConst.OrderTime, read
// when the state is built).
class WaiterTakeOrder : public AgentTreeState<WaiterMono> {
 public:
  explicit WaiterTakeOrder(WaiterMono* owner);
};

// Walks to the slot, makes the unit, walks to where it is handed over; leaving hands it over.
class WaiterMakingMaterials : public AgentTreeState<WaiterMono> {
 public:
  explicit WaiterMakingMaterials(WaiterMono* owner);
  void Exit() override;
};

// Walks to the order point, picks the unit up, walks to the customer's counter; leaving
// hands it over.
class WaiterDeliveryOrder : public AgentTreeState<WaiterMono> {
 public:
  explicit WaiterDeliveryOrder(WaiterMono* owner);
  void Exit() override;
};
