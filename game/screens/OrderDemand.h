#pragma once
// Order bubbles over the restaurant (see ReckonTimePage.h): one over a queuing customer,
// showing the commodity's icon and how many units are still missing, and a group over a car,
// one bubble per order line.
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"
#include "game/screens/ReckonTimePage.h"

class OneOrder;
class OrderData;
class QueuePoint;

class OrderDemand : public engine::Component {
 public:
  OrderDemand() = default;
  OrderDemand(const OrderDemand& o) : Component(o), OffPoint(o.OffPoint) {}
  void Awake() override;
  void OnDestroy() override;
  // A bubble with a target follows it; its target gone, it goes back to the pool.
  void LateUpdate() override;

  // A customer's bubble: shows `line`, over `target`, drawn over the bubbles of the places
  // behind `point` (a higher Index is a later sibling).
  void Init(const std::shared_ptr<OrderData>& line, const std::shared_ptr<QueuePoint>& point,
            const engine::ObjectRef& target);
  // A bubble of a car's group: shows `line`; the group places it.
  void Init(const std::shared_ptr<OrderData>& line);
  // A unit of the line arrived: the count falls; once the line is complete the bubble goes
  // (back to the pool, or hidden inside its group).
  void OnDataChanged(const OrderData& line);
  // Stops listening to the line and goes.
  void Release();
  // Stops listening to the line.
  void Unbind();

  engine::ObjectRef OrderNeedItem;
  engine::Ref<engine::ui::Text> NumText;
  engine::Ref<engine::ui::RectTransform> rectTransform;
  int index = -1;
  engine::ObjectRef target;
  engine::Ref<engine::ui::RectTransform> canvasRectTransform;
  engine::Vec3 OffPoint{0, 3.5f, 0};
  std::shared_ptr<OrderData> data;

 private:
  void Bind(const std::shared_ptr<OrderData>& line);
  void Fill();

  int listener_ = 0;
  bool inGroup_ = false;
  bool hadTarget_ = false;
  OverWorldCanvas canvas_;
};

class OrderDemands : public engine::Component {
 public:
  OrderDemands() = default;
  OrderDemands(const OrderDemands& o) : Component(o), OffPoint(o.OffPoint) {}
  void Awake() override;
  void OnDestroy() override;
  // Follows the car; once every line is complete or the car has gone, the group goes back
  // to the pool.
  void LateUpdate() override;

  // One child bubble per line of `order`, in order; the other children hidden.
  void Init(const std::shared_ptr<OneOrder>& order, const engine::ObjectRef& target);
  void Release();

  engine::Ref<engine::ui::GridLayoutGroup> gridgroup;
  engine::ObjectRef target;
  engine::Ref<engine::ui::RectTransform> canvasRectTransform;
  engine::Vec3 OffPoint{0, 1, 0};

 private:
  OverWorldCanvas canvas_;
};
