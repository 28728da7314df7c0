#pragma once
// Keeps the restaurant populated: a ramp of one customer per second up to the saved
// customer count, a replacement for each one leaving, the shortest queue and the menu
// draw that makes the commodity just drawn less likely next time. In car levels the
// customers are cars on the drive-through route read from the manager's children; it
// draws their orders of several lines and steps every car after the regular updates.
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "game/framework/MonoSingleton.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/OrderData.h"
#include "game/util/Timer.h"

namespace engine {
class Animator;
}
class CarMono;
class CommodityConfig;
class CustomerMono;

struct RandomData {
  int id = 0;
  float RandValue = 0;
};

class CustomerManager : public Ostrel::MonoSingleton<CustomerManager> {
 public:
  // Steps every car's machine, oldest first.
  void LateUpdate() override;

  void Init();
  // Spawns one customer or car; it appears once its model has loaded.
  void CreatPre();
  void SetMaxCount(bool isStorage);
  void DestoryCustomer(CustomerMono* customer);
  // Takes the car off the update list.
  void DestoryCar(CarMono* car);
  engine::Transform* GetEndPos() const { return EndPos ? &EndPos->transform() : nullptr; }

  // ---- the drive-through route (car levels)

  // The first and the last route point; null without a route.
  std::shared_ptr<QueuePoint> GetStartPoint() const {
    return movePoints.empty() ? nullptr : movePoints.front();
  }
  std::shared_ptr<QueuePoint> GetEndQueuePoint() const {
    return movePoints.empty() ? nullptr : movePoints.back();
  }
  // The positions of the route points from `from` to `target` inclusive, in route order;
  // empty when either is not on the route or `target` comes before `from`.
  std::vector<engine::Vec3> GetGotoPoints(const std::shared_ptr<QueuePoint>& target,
                                          const std::shared_ptr<QueuePoint>& from) const;
  // The pickup point, now held, when it is free and `car` is the front car (the first of
  // carMonos); else null.
  std::shared_ptr<QueuePoint> GetCustomerPickUpPoint(const CarMono* car);
  // Null while the pickup point is free. Otherwise the free holding point furthest along
  // the route ahead of `point` (any holding point when `point` is not one), now held; null
  // when there is none.
  std::shared_ptr<QueuePoint> GetNextIsPoint(const std::shared_ptr<QueuePoint>& point);
  // Whether the ordering point is free.
  bool GetCustomerMonoPoint() const { return CustomerOrder && CustomerOrder->isFree; }
  // Sets "IsPlay" on the window's animators (and plays their "call" or "idle" state).
  void PlayerCallAni(bool isplay);
  void SetWaitPickupOrderData(const std::shared_ptr<OneOrder>& order) { WaitPickupOrderData = order; }
  const std::shared_ptr<OneOrder>& GetWaitPickupOrderData() const { return WaitPickupOrderData; }

  // A car's order: GetRandomOrderNum lines, each of another commodity while others are
  // open, all served at the first counter.
  std::shared_ptr<OneOrder> GetSpecialRandomCommodityConfig(const CarMono* car);
  // Lines of the next car order: 1 with no station open, one of 1 … n (equal weights) with
  // n ≤ 3 open, else drawn from the level's Order_Max.
  int GetRandomOrderNum();
  // As GetRandomCommodity, leaving out the commodities `lines` already hold.
  const CommodityConfig* GetCarRandomCommodity(const std::vector<std::shared_ptr<OrderData>>& lines);

  // A walking customer's order (one line) at the counter with the shortest queue; null
  // without counters.
  std::shared_ptr<OneOrder> GetRandomCommodityConfig(CustomerMono* customer);
  // Null only when the level has no commodity.
  const CommodityConfig* GetRandomCommodity();
  // The anti-repetition update of GetConfigs after `drawnId` was drawn.
  void ReweighAfterDraw(int drawnId);

  std::vector<engine::Ref<CustomerMono>> customerMonos;
  std::vector<engine::Ref<CarMono>> carMonos;
  std::vector<std::shared_ptr<QueuePoint>> queuePoints;  // the holding points, in route order
  std::vector<std::shared_ptr<QueuePoint>> movePoints;   // the whole route, start to end
  std::vector<engine::Ref<engine::Animator>> CallAni;
  std::shared_ptr<QueuePoint> CustomerOrder;
  std::shared_ptr<QueuePoint> CustomerPickupPoint;
  std::shared_ptr<OneOrder> WaitPickupOrderData;
  engine::ObjectRef StartPos;
  engine::ObjectRef EndPos;
  int count = 1;
  int MaxOrderNum = 1;
  bool isSpecial = false;
  int forIndex = 0;
  std::vector<RandomData> GetConfigs;
  int LastRandID = 0;

 private:
  void CreatAllPre();
  void BuildRoute();
  // One line of `commodity` for customer `id` at `counter`, its quantity drawn by weight.
  static std::shared_ptr<OrderData> DrawLine(const CommodityConfig& commodity,
                                             const engine::Ref<CustomerPointMono>& counter, int id);
  // The weighted draw over `pairs`, the weights updated, the orderable commodity drawn (on
  // an empty draw the first of `open` that `lines` do not hold yet).
  const CommodityConfig* GetRandomValue(const std::vector<std::pair<int, float>>& pairs,
                                        const std::vector<const CommodityConfig*>& open,
                                        const std::vector<std::shared_ptr<OrderData>>& lines);
  // GetConfigs made to hold every orderable commodity; the orderable ones, or null.
  const std::vector<const CommodityConfig*>* RefreshConfigs();
  Timer::WaitHandle ramp;
  std::vector<engine::Ref<CarMono>> stepping_;  // the cars of this frame's step
};
