/*
 * Turns three game events into pieces that float over world objects and keeps those pieces on the
 * screen. Each handler loads its piece through Deliver, which runs the rest only if the page is
 * still there; the piece is then adopted and given its target. From then on a clock drives itself
 * in LateUpdate until it is full or its target has gone, and Release hands it back. All placement
 * ends in Place, which can reuse the results of an earlier frame when the caller passes an
 * OverWorldCanvas.
 */
#include "game/screens/ReckonTimePage.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UISystem.h"
#include "game/framework/AssetManager.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/OrderDemand.h"
#include "game/shell/CameraManager.h"
#include "game/shell/GameAsset.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/OrderData.h"
#include "game/util/CoordinateTools.h"

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
namespace eui = engine::ui;

namespace {

// UISystem::ScaleOf, with the piece's canvas kept.
float ScaleOf(GameObject& piece, OverWorldCanvas* kept) {
  if (!kept) return eui::UISystem::ScaleOf(piece);
  return eui::UISystem::ScaleOf(kept->canvas.Of(piece), eui::UISystem::ScreenSize());
}

// CoordinateTools::WorldToScreenPoint, with the last answer kept in `kept`. Compared bit for
// bit: the same point under the same view gives the same screen point.

Vec2 Project(const engine::Camera& cam, Vec3 world, OverWorldCanvas& kept) {
  const engine::Camera::View view = cam.view();
  // The projected flag covers the first call, when the stored point and view do not come from a
  // projection yet.
  if (!kept.projected || !engine::SameBits(world, kept.world) || !engine::Camera::SameView(view, kept.view)) {
    const Vec3 s = engine::Camera::WorldToScreenPoint(view, world);
    kept.projected = true;
    kept.world = world;
    kept.view = view;
    kept.screen = {s.x, s.y};
  }
  return kept.screen;
}

void Place(GameObject& piece, Vec3 world, OverWorldCanvas* canvas) {
  const CameraManager* rig = CameraManager::I();
  // The rig's camera comes first; the main camera stands in when there is no rig or the rig has no
  // camera.
  const engine::Camera* cam = rig ? rig->cam.Get() : nullptr;
  if (!cam) cam = engine::Camera::main();
  eui::RectTransform* rt = canvas ? canvas->rect.Of(piece) : piece.GetComponent<eui::RectTransform>();
  if (!cam || !rt) return;
  const Vec2 screen =
      canvas ? Project(*cam, world, *canvas) : CoordinateTools::WorldToScreenPoint(cam, world);
  const float k = ScaleOf(piece, canvas);
  // The scale is a divisor below, so at zero or less the piece stays where it was.
  if (k <= 0) return;
  // The clamp and the division again only when something they read has changed.
  OverWorldCanvas::Placement from;
  from.screen = screen;
  from.sizeDelta = rt->sizeDelta;
  from.pivot = rt->pivot;
  from.scale = k;
  from.width = engine::Screen::width();
  from.height = engine::Screen::height();
  // The placed flag guards the first frame, before there is a result to reuse. On a match the
  // stored position is still written, so a rectangle that other code moved in between returns to
  // its place.
  if (canvas && canvas->placed && engine::SameBits(from.screen, canvas->from.screen) &&
      engine::SameBits(from.sizeDelta, canvas->from.sizeDelta) &&
      engine::SameBits(from.pivot, canvas->from.pivot) && engine::SameBits(from.scale, canvas->from.scale) &&
      from.width == canvas->from.width && from.height == canvas->from.height) {
    rt->anchoredPosition = canvas->anchored;
    return;
  }
  // The size is in canvas units and the screen point in pixels, so the size is multiplied by the
  // scale for the clamp and the result divided by it. With sizeDelta 100 by 80, scale 2 and pivot
  // (0.5, 0), the piece covers 200 by 160 pixels, and Clamp gets the offsets (-100, 0) and (100,
  // 160): the piece's two corners as seen from its pivot.
  const Vec2 size{rt->sizeDelta.x * k, rt->sizeDelta.y * k};
  const Vec3 kept =
      CoordinateTools::Clamp({screen.x, screen.y, 0}, {-size.x * rt->pivot.x, -size.y * rt->pivot.y},
                             {size.x * (1 - rt->pivot.x), size.y * (1 - rt->pivot.y)});
  rt->anchoredPosition = {kept.x / k, kept.y / k};
  if (canvas) {
    canvas->placed = true;
    canvas->from = from;
    canvas->anchored = rt->anchoredPosition;
  }
}

}  // namespace

void PlaceOverWorld(GameObject& piece, Vec3 world) { Place(piece, world, nullptr); }
void PlaceOverWorld(GameObject& piece, Vec3 world, OverWorldCanvas& kept) { Place(piece, world, &kept); }

void ReleasePiece(GameObject& piece) { Ostrel::AssetManager::Release(&piece); }

// ---- the page

void ReckonTimePage::Register() {
  engine::RegisterComponentType<ReckonTimePage>("ReckonTimePage");
  engine::RegisterComponentType<ReckonTime>("ReckonTime");
  engine::RegisterComponentType<OrderDemand>("OrderDemand");
  engine::RegisterComponentType<OrderDemands>("OrderDemands");
}

void ReckonTimePage::Awake() {
  canvasRectTransform = GetComponent<eui::RectTransform>();
  using Ostrel::EventSystem;
  using Ostrel::GameEventCode;
  // The returned actions undo the registrations. They must be kept until OnDestroy, because the
  // handlers are bound to this object and must not be called after it.
  removeTime =
      EventSystem::RegistEvent(GameEventCode::OnRefreshTimeUI, this, &ReckonTimePage::OnRefreshTimeUI);
  removeOrder = EventSystem::RegistEvent(GameEventCode::OnRefreshOrderMents, this,
                                         &ReckonTimePage::OnRefreshOrderMents);
  removeOrders = EventSystem::RegistEvent(GameEventCode::OnRefreshOrderMentLists, this,
                                          &ReckonTimePage::OnRefreshOrderMentLists);
}

void ReckonTimePage::OnDestroy() {
  // An action that was never set is passed over, and one that has run is emptied, so none runs
  // twice.
  for (Ostrel::RemoveAction* r : {&removeTime, &removeOrder, &removeOrders}) {
    if (*r) (*r)();
    *r = nullptr;
  }
}

void ReckonTimePage::Adopt(GameObject& piece) {
  piece.transform().SetParent(&transform(), false);
  // Set outright, so that no scale or rotation left from an earlier use of the piece carries over.
  piece.transform().SetLocalScale(Vec3::One());
  piece.transform().SetLocalRotation(engine::Quat::Identity());
}

namespace {

// Loads the piece at `load` and hands it to `then` once it is on the page; a page gone
// meanwhile hands the piece straight back.
template <class F>
void Deliver(ReckonTimePage* page, const GameAsset::ObjectHandle& load, F then) {
  // The load may finish after the page is destroyed, so the callback holds a Ref and looks the
  // page up again. For the same reason `then` receives the page as an argument and should not
  // capture `this`.
  const engine::Ref<ReckonTimePage> ref(page);
  load->Wait([ref, then](GameObject* go) {
    if (!go) return;
    ReckonTimePage* p = ref.Get();
    if (!p) {
      ReleasePiece(*go);
      return;
    }
    then(*p, *go);
  });
}

}  // namespace

void ReckonTimePage::OnRefreshTimeUI(const engine::ObjectRef& target, const float& time) {
  Deliver(this, GameAsset::LoadPreTimeUI(), [target, time](ReckonTimePage& page, GameObject& go) {
    page.Adopt(go);
    auto* clock = go.GetComponent<ReckonTime>();
    // The piece is already on the overlay, and without this component nothing would ever end it,
    // so it is released here.
    if (!clock) {
      engine::Log::Error("ReckonTime.prefab: no ReckonTime");
      ReleasePiece(go);
      return;
    }
    clock->Init(time, target);
  });
}

void ReckonTimePage::OnRefreshOrderMents(const engine::ObjectRef& target,
                                         const std::shared_ptr<OneOrder>& order,
                                         const std::shared_ptr<QueuePoint>& point) {
  Deliver(this, GameAsset::LoadOrderDemand(), [target, order, point](ReckonTimePage& page, GameObject& go) {
    page.Adopt(go);
    // Placed before Init, with the page's own offset. If the target has gone meanwhile, this step
    // is skipped, but Init still runs with the empty reference.
    if (GameObject* t = target.Get()) PlaceOverWorld(go, t->transform().position() + page.OffPoint);
    auto* bubble = go.GetComponent<OrderDemand>();
    // The bubble is given orderDatas.front() alone: an order without lines has no front to take,
    // and one with several would lose the rest. The null test has to come before the size is read.
    if (!order || order->orderDatas.size() != 1 || !bubble) {
      engine::Log::Error("订单个数有误");
      // An empty bubble would stand there for good: it goes back at once.
      ReleasePiece(go);
      return;
    }
    bubble->Init(order->orderDatas.front(), point, target);
  });
}

void ReckonTimePage::OnRefreshOrderMentLists(const engine::ObjectRef& target,
                                             const std::shared_ptr<OneOrder>& order) {
  Deliver(this, GameAsset::LoadOrderDemands(), [target, order](ReckonTimePage& page, GameObject& go) {
    page.Adopt(go);
    if (GameObject* t = target.Get()) PlaceOverWorld(go, t->transform().position() + page.OffPoint);
    auto* group = go.GetComponent<OrderDemands>();
    if (!group || !order) {
      engine::Log::Error("OrderDemands.prefab: no OrderDemands");
      ReleasePiece(go);
      return;
    }
    group->Init(order, target);
  });
}

// ---- the clock

void ReckonTime::Awake() {
  // Without a TimeIcon child the reference stays empty; the clock still runs and ends, only with
  // no fill to see.
  if (engine::Transform* icon = transform().Find("TimeIcon"))
    TimeIcon = icon->gameObject().GetComponent<eui::Image>();
}

void ReckonTime::Init(float time, const engine::ObjectRef& target) {
  if (engine::Transform* parent = transform().parent())
    canvasRectTransform = parent->gameObject().GetComponent<eui::RectTransform>();
  // A clock from the pool may have run before, so its times, flag, target and fill are all set
  // anew.
  duration = time;
  elapsedTime = 0.0f;
  IsComplete = true;
  targetTran = target;
  if (eui::Image* icon = TimeIcon.Get()) icon->fillAmount = 0.0f;
  // If the target has already gone, targetPos keeps its earlier value, and the next LateUpdate
  // releases the clock.
  if (GameObject* t = targetTran.Get()) targetPos = t->transform().position();
  PlaceOverWorld(gameObject(), targetPos + OffPoint);
  // Nothing to fill: an instant making.
  if (duration <= 0.0f) Release();
}

void ReckonTime::LateUpdate() {
  if (!IsComplete) return;
  GameObject* t = targetTran.Get();
  if (!t) {
    Release();
    return;
  }
  elapsedTime += engine::Time::deltaTime();
  eui::Image* icon = TimeIcon.Get();
  // With a duration of 2 and 0.5 elapsed, the icon is a quarter full. The division cannot meet a
  // zero duration, since Init releases such a clock at once and LateUpdate then returns at its
  // first test.
  if (elapsedTime < duration) {
    if (icon) icon->fillAmount = elapsedTime / duration;
  } else {
    if (icon) icon->fillAmount = 1.0f;
    Release();
    return;
  }
  targetPos = t->transform().position();
  PlaceOverWorld(gameObject(), targetPos + OffPoint, canvas_);
}

void ReckonTime::Release() {
  // The flag drops before the piece is handed back, so a LateUpdate that still reaches it does
  // nothing. The target is cleared so that a waiting piece holds no reference to its last worker.
  IsComplete = false;
  targetTran = {};
  ReleasePiece(gameObject());
}
