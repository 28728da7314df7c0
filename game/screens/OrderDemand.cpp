/*
 * Drives the order bubbles, single ones over customers and groups over cars. Init binds a bubble
 * to an order line, Fill draws it once, and from then on the line's OnDataChanged event updates
 * the count until the line is complete and the bubble releases itself. A single bubble follows its
 * target in LateUpdate; a bubble in a group leaves placing to OrderDemands and only hides when
 * done. The group reads those hidden children as the sign that the whole order is finished.
 */
#include "game/screens/OrderDemand.h"

#include <string>

#include "engine/core/Log.h"
#include "game/config/CommodityConfig.h"
#include "game/config/ConfigManager.h"
#include "game/screens/ReckonTimePage.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/OrderData.h"

using engine::GameObject;
namespace eui = engine::ui;

namespace {
eui::RectTransform* ParentRect(const engine::Component& c) {
  engine::Transform* parent = c.transform().parent();
  return parent ? parent->gameObject().GetComponent<eui::RectTransform>() : nullptr;
}
}  // namespace

// ---- one bubble

void OrderDemand::Awake() {
  rectTransform = GetComponent<eui::RectTransform>();
  if (engine::Transform* item = transform().Find("OrderItem"))
    OrderNeedItem = engine::ObjectRef(&item->gameObject());
  if (engine::Transform* num = transform().Find("OrderItem/numBg/num"))
    NumText = num->gameObject().GetComponent<eui::Text>();
}

void OrderDemand::OnDestroy() { Unbind(); }

void OrderDemand::Bind(const std::shared_ptr<OrderData>& line) {
  // This comes while data still names the old line, the only place where the old listener can be
  // removed.
  Unbind();
  canvasRectTransform = ParentRect(*this);
  data = line;
  if (!data) return;
  // The line can outlive the bubble, so the listener holds a Ref and does nothing once the bubble
  // is gone.
  const engine::Ref<OrderDemand> self(this);
  listener_ = data->OnDataChanged.AddListener([self](const OrderData& l) {
    if (OrderDemand* b = self.Get()) b->OnDataChanged(l);
  });
  Fill();
}

void OrderDemand::Unbind() {
  if (data && listener_) data->OnDataChanged.RemoveListener(listener_);
  // Zero means not listening, which makes a repeated Unbind harmless; Release, OnDestroy and the
  // group may all call it for one bubble.
  listener_ = 0;
}

void OrderDemand::Init(const std::shared_ptr<OrderData>& line, const std::shared_ptr<QueuePoint>& point,
                       const engine::ObjectRef& t) {
  inGroup_ = false;
  target = t;
  // Tells a target that has gone from one that was never given: LateUpdate releases the bubble in
  // the first case and leaves it alone in the second.
  hadTarget_ = static_cast<bool>(t);
  Bind(line);
  index = point ? point->Index : -1;
  if (index >= 0) transform().SetSiblingIndex(index);
  // Placed at once, without waiting for the next LateUpdate.
  if (GameObject* go = target.Get()) PlaceOverWorld(gameObject(), go->transform().position() + OffPoint);
}

void OrderDemand::Init(const std::shared_ptr<OrderData>& line) {
  inGroup_ = true;
  target = {};
  hadTarget_ = false;
  Bind(line);
}

void OrderDemand::Fill() {
  GameObject* item = OrderNeedItem.Get();
  const CommodityConfig* config = nullptr;
  for (const auto& c : ConfigManager::commodityConfigs)
    if (c && data && c->Id == data->OrderID) config = c.get();
  // Reached both without a line and with an OrderID that no row has. The item is hidden so that a
  // reused bubble doesn't show its former goods.
  if (!config) {
    engine::Log::Error("图片资源未加载到");
    if (item) item->SetActive(false);
    return;
  }
  if (engine::Transform* icon = transform().Find("OrderItem/GoodsIcon"))
    if (auto* image = icon->gameObject().GetComponent<eui::Image>())
      image->SetSprite("GameFlowAtlas", config->Commodity_Icon);
  if (eui::Text* num = NumText.Get()) num->text = std::to_string(data->GetCurRemainOrderNum());
  if (item) item->SetActive(true);
}

void OrderDemand::OnDataChanged(const OrderData& line) {
  if (line.GetCurRemainOrderNum() <= 0) {
    Unbind();
  } else if (eui::Text* num = NumText.Get()) {
    num->text = std::to_string(line.GetCurRemainOrderNum());
  }
  // Release drops this bubble's hold on the line, so `line` must not be read after it.
  if (line.IsComplete()) Release();
}

void OrderDemand::LateUpdate() {
  if (!hadTarget_) return;
  GameObject* go = target.Get();
  if (!go) {
    Release();
    return;
  }
  PlaceOverWorld(gameObject(), go->transform().position() + OffPoint, canvas_);
}

void OrderDemand::Release() {
  Unbind();
  data = nullptr;
  target = {};
  // With this cleared, LateUpdate returns early and cannot release the bubble a second time.
  hadTarget_ = false;
  // A bubble of a group stays in it, hidden, for the group's next car.
  if (inGroup_) {
    gameObject().SetActive(false);
    return;
  }
  if (GameObject* item = OrderNeedItem.Get()) item->SetActive(false);
  ReleasePiece(gameObject());
}

// ---- a car's group

void OrderDemands::Awake() { gridgroup = GetComponent<eui::GridLayoutGroup>(); }

void OrderDemands::OnDestroy() {
  for (engine::Transform* c : transform().children())
    if (auto* b = c->gameObject().GetComponent<OrderDemand>()) b->Unbind();
}

void OrderDemands::Init(const std::shared_ptr<OneOrder>& order, const engine::ObjectRef& t) {
  canvasRectTransform = ParentRect(*this);
  target = t;
  const size_t lines = order ? order->orderDatas.size() : 0;
  size_t i = 0;
  for (engine::Transform* c : transform().children()) {
    auto* b = c->gameObject().GetComponent<OrderDemand>();
    if (!b) continue;
    const bool shown = i < lines;
    c->gameObject().SetActive(shown);
    if (shown) b->Init(order->orderDatas[i]);
    // Counts only children that carry a bubble. With 3 bubbles and 2 lines, the first two are
    // filled and the third is hidden; with 4 lines, the fourth gets no bubble and the mismatch is
    // logged.
    ++i;
  }
  if (lines > i) engine::Log::Error("OrderDemands.prefab: {0} bubbles for {1} lines", i, lines);
  if (GameObject* go = target.Get()) PlaceOverWorld(gameObject(), go->transform().position() + OffPoint);
}

void OrderDemands::LateUpdate() {
  GameObject* go = target.Get();
  // Bubbles hide themselves when their line completes, so one active child means that something is
  // still missing.
  bool open = false;
  for (engine::Transform* c : transform().children()) open = open || c->gameObject().activeSelf();
  // The car has everything (it drives off now) or has gone.
  if (!go || !open) {
    Release();
    return;
  }
  PlaceOverWorld(gameObject(), go->transform().position() + OffPoint, canvas_);
}

void OrderDemands::Release() {
  // The car may go before its order is complete, and the unfinished bubbles would otherwise keep
  // listening to their lines.
  for (engine::Transform* c : transform().children())
    if (auto* b = c->gameObject().GetComponent<OrderDemand>()) b->Unbind();
  target = {};
  ReleasePiece(gameObject());
}
