#pragma once
// The pieces that float over the restaurant: a filling clock over a worker while it makes a
// unit or takes an order (ReckonTime), an order bubble over each queuing customer (OrderDemand)
// and a group of bubbles over each drive-through car (OrderDemands, OrderDemand.h).
//
// ReckonTimePage sits on the overlay canvas the level's DynCanvas makes, listens to the three
// events that ask for a piece, takes the piece from the pool and hands it its target. Every
// piece stands over its target's position plus an offset, projected by the level camera each
// frame, kept on screen, and goes back to the pool when it is done or its target has gone.
// The overlay and every piece on it are destroyed at a level change.
#include <memory>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/scene/Kept.h"
#include "engine/scene/Object.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/framework/EventSystem.h"

class OneOrder;
class QueuePoint;

// The overlay pieces' shared placement: `piece` (a child of the overlay's rectangle, anchored
// at its bottom-left corner) is moved so its pivot stands over `world` as the level camera
// sees it, then pulled back fully onto the screen. Nothing happens without a camera.
void PlaceOverWorld(engine::GameObject& piece, engine::Vec3 world);
// What a piece placed every frame keeps from frame to frame: its canvas, the last point
// projected with the camera's view then and where it fell on the screen (a target that
// stands still under a still camera falls on the very same point again), and the last
// placement with everything it was worked out from.
struct OverWorldCanvas {
  engine::ui::KeptCanvas canvas;
  engine::KeptComponent<engine::ui::RectTransform> rect;
  bool projected = false;
  engine::Vec3 world;
  engine::Camera::View view;
  engine::Vec2 screen;
  bool placed = false;
  struct Placement {
    engine::Vec2 screen, sizeDelta, pivot;
    float scale = 0.0f;
    int width = 0, height = 0;  // engine::Screen's, which the clamp reads
  } from;
  engine::Vec2 anchored;
};
// The same placement, with the piece's canvas kept in `kept`.
void PlaceOverWorld(engine::GameObject& piece, engine::Vec3 world, OverWorldCanvas& kept);
// Hands a piece back to the pool it came from (or destroys it when it came from elsewhere).
void ReleasePiece(engine::GameObject& piece);

class ReckonTimePage : public engine::Component {
 public:
  // Registers the overlay's components by name (the page, the clock, the bubbles), so the
  // level's DynCanvas and the pieces' prefabs find them.
  static void Register();

  void Awake() override;
  void OnDestroy() override;

  // A clock over `target` running `time` seconds.
  void OnRefreshTimeUI(const engine::ObjectRef& target, const float& time);
  // A bubble over a queuing customer; its order must have exactly one line.
  void OnRefreshOrderMents(const engine::ObjectRef& target, const std::shared_ptr<OneOrder>& order,
                           const std::shared_ptr<QueuePoint>& point);
  // A group of bubbles over a car, one per order line.
  void OnRefreshOrderMentLists(const engine::ObjectRef& target, const std::shared_ptr<OneOrder>& order);

  engine::Ref<engine::ui::RectTransform> canvasRectTransform;
  engine::Vec3 OffPoint{0, 3.5f, 0};

 private:
  // Puts a piece that has just arrived from the pool onto the overlay.
  void Adopt(engine::GameObject& piece);

  Ostrel::RemoveAction removeTime, removeOrder, removeOrders;
};

class ReckonTime : public engine::Component {
 public:
  ReckonTime() = default;
  ReckonTime(const ReckonTime& o) : Component(o), OffPoint(o.OffPoint) {}
  void Awake() override;
  // Follows the target and fills; at the end (or when the target has gone) the clock goes
  // back to the pool.
  void LateUpdate() override;

  // Starts it: `time` seconds over `target` (none left for no time at all: it goes at once).
  void Init(float time, const engine::ObjectRef& target);
  // Done and handed back.
  void Release();

  float duration = 0.0f;
  float elapsedTime = 0.0f;
  bool IsComplete = false;  // true while it runs
  engine::Ref<engine::ui::Image> TimeIcon;
  engine::Ref<engine::ui::RectTransform> canvasRectTransform;
  engine::Vec3 OffPoint{0, 3.5f, 0};
  engine::ObjectRef targetTran;
  engine::Vec3 targetPos{};

 private:
  OverWorldCanvas canvas_;
};
