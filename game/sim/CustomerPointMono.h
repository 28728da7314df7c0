#pragma once
// Counters and order points: the queue of places in front of a counter, who holds them,
// and the points where clerks stand and products show.
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "game/numbers/BigDecimal.h"
#include "game/shell/GameAsset.h"
#include "game/sim/ProDuctItemData.h"

// A place in a queue (or on the drive-through route). Shared by its counter and by the
// customer that holds it; it lives as long as either.
class QueuePoint {
 public:
  QueuePoint(engine::Vec3 point, int index) : Index(index), Point(point) {}

  // Drawing rank of the order bubbles: the front point has the highest, the last 0.
  int Index = 0;
  const engine::Vec3 Point;
  bool isFree = true;
};

// What a counter needs of a customer in its queue. The customer agent derives from it.
class QueueWalker : public engine::Component {
 public:
  // The queue point it holds now, or none.
  std::shared_ptr<QueuePoint> CurQueuePoint;
  // Starts a straight queue step to `position`.
  virtual void MoveToTarget(engine::Vec3 position) = 0;
};

class CustomerPointMono : public engine::Component {
 public:
  // Empties the queue, makes the front point at "SalesPrePos", clears IsProPresent and
  // keeps the ordinal. Finds the "SalesPrePos", "MoneyPos" and "Pos" children.
  void Init(int id);

  // The first point is made at `position`; later ones at `position` + the manager's
  // OffSetPoint, behind the others. Indices are renumbered so the front is highest.
  void AddQueuePoint(engine::Vec3 position);
  // The first free point, front first; none when all are held.
  std::shared_ptr<QueuePoint> GetQueue() const;
  void Placeholder(const engine::Ref<QueueWalker>& customer, const std::shared_ptr<QueuePoint>& point);
  void LeavePlaceholder(const engine::Ref<QueueWalker>& customer, const std::shared_ptr<QueuePoint>& point);
  // Every customer whose rank's point is free steps up to it.
  void CustomerMoveForward();
  bool IsGetFree() const;
  void ChangeQueuePoint(bool isFree);
  void SetIsProPresent(bool flag) { IsProPresent = flag; }

  // Units waiting here: a queue in single-counter levels, a list in car levels.
  void AddOrderData(const std::shared_ptr<ProDuctItemData>& item) { orderDatas.push_back(item); }
  void AddCarOrderData(const std::shared_ptr<ProDuctItemData>& item) { CarorderDatas.push_back(item); }
  // Shows `item` on the point: a pooled "product" display under "MoneyPos" (the one shown
  // before goes back to the pool).
  void CreatFootPrefab(const std::shared_ptr<ProDuctItemData>& item);
  // Pickup: takes the oldest waiting unit (null when none). The display shows the newest
  // unit still waiting, with its own look and price, or goes back to the pool; IsProPresent
  // clears once nothing waits. The arguments (the unit taken) are not needed for that.
  std::shared_ptr<ProDuctItemData> GetOrderData(bool isUnperfect, const BigDecimal& reward);
  // Pickup of a car's unit: takes one waiting unit of the line's customer and commodity
  // (one with that look and price first). The display shows the last unit still waiting,
  // or hides.
  void GetOrderData(const OrderData& line, bool isUnperfect, const BigDecimal& reward);
  // The display's object; null while none is shown or loading. Transient.
  engine::GameObject* Display() const { return display_ ? display_->Result() : nullptr; }

  // Transient (valid within the current frame); null when the child is missing.
  engine::Transform* SalesPrePos() const { return Child(salesPrePos); }
  engine::Transform* MoneyPos() const { return Child(moneyPos); }
  engine::Transform* Pos() const { return Child(pos); }

  int PointMonoID = 0;
  bool IsProPresent = false;
  std::vector<engine::Ref<QueueWalker>> customerMonos;
  std::vector<std::shared_ptr<QueuePoint>> queuePoints;
  std::deque<std::shared_ptr<ProDuctItemData>> orderDatas;
  std::vector<std::shared_ptr<ProDuctItemData>> CarorderDatas;
  std::shared_ptr<OrderData> CurOrderData;

 private:
  static engine::Transform* Child(const engine::ObjectRef& r) { return r ? &r->transform() : nullptr; }
  // Shows `item` on the display made by CreatFootPrefab, or hides it for none.
  void ShowOnDisplay(const std::shared_ptr<ProDuctItemData>& item);
  void ReleaseDisplay();

  engine::ObjectRef salesPrePos;
  engine::ObjectRef moneyPos;
  engine::ObjectRef pos;
  GameAsset::ObjectHandle display_;
};
