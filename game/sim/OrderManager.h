#pragma once
// The running level's orders: placed and waiting for a clerk (allOrders), and taken and
// being made (receiveOrders). An order is in at most one of them.
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/OrderData.h"

class ProductionMono;

class OrderManager : public Ostrel::MonoSingleton<OrderManager> {
 public:
  // Empties both lists and reads the camera's forward (the object named "Main Camera",
  // else the first camera-rig child found; (0, 0, 1) without one).
  void Init();
  void SendOrederData(const std::shared_ptr<OneOrder>& order);
  bool GetIsExistOrder(const std::shared_ptr<OneOrder>& order) const;
  bool GetIsExistreceiveOrders(const std::shared_ptr<OneOrder>& order) const;
  // The oldest unlocked placed order, locked unless `isreserve`; null when none.
  std::shared_ptr<OneOrder> TakeOrder(bool isreserve);
  void RemoveAllOrders(const std::shared_ptr<OneOrder>& order);
  void AddReceive(const std::shared_ptr<OneOrder>& order);
  // Hands the next unit of the oldest taken orders to a free slot of its station.
  // Returns the slot (transient) or null; `order` is the order of that unit.
  ProductionMono* GetNotAcceOrdersData(std::shared_ptr<OneOrder>& order);
  void DeleteOrder(const std::shared_ptr<OneOrder>& order);

  // The rotation that looks along CamFord; price tags and labels turn to it every frame,
  // so it is worked out again only when CamFord changes.
  engine::Quat CamFordRotation() const;

  std::vector<std::shared_ptr<OneOrder>> allOrders;
  std::vector<std::shared_ptr<OneOrder>> receiveOrders;
  engine::Vec3 CamFord{0, 0, 1};
  // The restaurant these orders belong to (0 before Init). After the player moves on, the
  // old restaurant still runs until it is unloaded; what it finishes then pays nothing.
  int32_t ordersLevel = 0;

 private:
  mutable engine::Vec3 rotationFord_{};
  mutable engine::Quat rotation_{};
  mutable bool rotationKnown_ = false;
};
