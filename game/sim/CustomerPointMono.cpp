/*
 * Keeps a counter's line of customers and the product it displays. A customer's position in
 * customerMonos is its rank, and rank i belongs at queuePoints[i]; Placeholder and
 * LeavePlaceholder change the ranks and the free flags, and CustomerMoveForward then closes the
 * gaps. Waiting units sit in orderDatas or CarorderDatas, and the two GetOrderData overloads
 * remove one and refresh the display. That display loads asynchronously, so display_ also tells
 * whether a finished load is still wanted.
 */
#include "game/sim/CustomerPointMono.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/OrderData.h"
#include "game/sim/ProDuctItem.h"

namespace {
engine::ObjectRef FindChild(engine::Transform& t, const char* name) {
  engine::Transform* c = t.Find(name);
  return c ? engine::ObjectRef(&c->gameObject()) : engine::ObjectRef();
}
}  // namespace

void CustomerPointMono::Init(int id) {
  salesPrePos = FindChild(transform(), "SalesPrePos");
  moneyPos = FindChild(transform(), "MoneyPos");
  pos = FindChild(transform(), "Pos");
  queuePoints.clear();
  if (!salesPrePos) engine::Log::Error("{0}: no SalesPrePos", gameObject().name());
  // Without the child the counter's own position serves, so the queue still has the front point
  // that other code relies on.
  AddQueuePoint(salesPrePos ? salesPrePos->transform().position() : transform().position());
  IsProPresent = false;
  PointMonoID = id;
}

void CustomerPointMono::AddQueuePoint(engine::Vec3 position) {
  if (queuePoints.empty()) {
    queuePoints.push_back(std::make_shared<QueuePoint>(position, 0));
    return;
  }
  const CustomerPointManager* manager = CustomerPointManager::I();
  const engine::Vec3 offset = manager ? manager->OffSetPoint : engine::Vec3{0, 0, 1};
  // Callers pass the last point's position, not the new one: with the default offset, a last point
  // at (2, 0, 5) puts the next at (2, 0, 6).
  queuePoints.push_back(std::make_shared<QueuePoint>(position + offset, 0));
  const int count = static_cast<int>(queuePoints.size());
  // Every index shifts when a point is added: two points hold 1, 0 and a third makes them 2, 1, 0.
  for (int i = 0; i < count; ++i) queuePoints[i]->Index = count - 1 - i;
}

std::shared_ptr<QueuePoint> CustomerPointMono::GetQueue() const {
  for (const auto& p : queuePoints)
    if (p->isFree) return p;
  return nullptr;
}

// Appending gives the customer the last rank. A null point still takes a rank but marks no place
// as held; CurQueuePoint is left to the caller.
void CustomerPointMono::Placeholder(const engine::Ref<QueueWalker>& customer,
                                    const std::shared_ptr<QueuePoint>& point) {
  customerMonos.push_back(customer);
  if (point) point->isFree = false;
}

// Erasing moves those behind up one rank in the list only; they walk when CustomerMoveForward
// runs. The point is freed even if the customer was not listed.
void CustomerPointMono::LeavePlaceholder(const engine::Ref<QueueWalker>& customer,
                                         const std::shared_ptr<QueuePoint>& point) {
  auto it = std::find(customerMonos.begin(), customerMonos.end(), customer);
  if (it != customerMonos.end()) customerMonos.erase(it);
  if (point) point->isFree = true;
}

void CustomerPointMono::CustomerMoveForward() {
  // Customers destroyed without leaving would hold their rank forever.
  std::erase_if(customerMonos, [](const engine::Ref<QueueWalker>& c) { return !c; });
  // Front to back, so one call shifts the whole line. With A, B, C on points 0, 1, 2 and A gone, B
  // takes point 0 and frees 1, then C finds 1 free and takes it, leaving 2 free.
  for (size_t i = 0; i < customerMonos.size() && i < queuePoints.size(); ++i) {
    const std::shared_ptr<QueuePoint>& point = queuePoints[i];
    if (!point->isFree) continue;
    QueueWalker* customer = customerMonos[i].Get();
    point->isFree = false;
    if (customer->CurQueuePoint) customer->CurQueuePoint->isFree = true;
    customer->MoveToTarget(point->Point);
    customer->CurQueuePoint = point;
  }
}

bool CustomerPointMono::IsGetFree() const { return !queuePoints.empty() && queuePoints.front()->isFree; }

void CustomerPointMono::ChangeQueuePoint(bool isFree) {
  if (!queuePoints.empty()) queuePoints.front()->isFree = isFree;
}

// ---- units on display

void CustomerPointMono::CreatFootPrefab(const std::shared_ptr<ProDuctItemData>& item) {
  if (!item) return;
  CurOrderData = item->orderdata;
  ReleaseDisplay();
  engine::Transform* money = MoneyPos();
  const GameAsset::ObjectHandle handle =
      GameAsset::LoadProductModel("product", money ? &money->gameObject() : &gameObject(), false);
  // Set before Wait, because the callback compares its handle with display_ and would drop the
  // model on a mismatch.
  display_ = handle;
  const engine::Ref<CustomerPointMono> self(this);
  // Held weakly so that the callback stored for a load does not itself keep that load's handle
  // alive.
  const std::weak_ptr<Ostrel::LoadHandle<engine::GameObject*>> weak = handle;
  handle->Wait([self, weak, item](engine::GameObject* go) {
    const auto h = weak.lock();
    CustomerPointMono* point = self.Get();
    // A display given up while it loaded goes straight back to the pool.
    if (!go || !point || !h || h->isRelease || point->display_ != h) return;
    // A pooled model can still carry the placement of its last use.
    go->transform().SetLocalPosition({});
    go->transform().SetLocalRotation(engine::Quat::Identity());
    go->transform().SetLocalScale(engine::Vec3::One());
    if (!go->GetComponent<ProDuctItem>()) go->AddComponent<ProDuctItem>();
    point->ShowOnDisplay(item);
  });
}

// Does nothing while the model is still loading. Hiding keeps display_, so a later unit can reuse
// the same object.
void CustomerPointMono::ShowOnDisplay(const std::shared_ptr<ProDuctItemData>& item) {
  engine::GameObject* go = Display();
  ProDuctItem* shown = go ? go->GetComponent<ProDuctItem>() : nullptr;
  if (!shown) return;
  if (!item) {
    shown->ReleaseObj();
    go->SetActive(false);
    return;
  }
  shown->Init(item->orderdata, item->isUnperfect, item->reward);
  go->SetActive(true);
}

void CustomerPointMono::ReleaseDisplay() {
  if (!display_) return;
  // There is no object yet during a load; releasing the handle alone is enough then, as the load
  // callback checks isRelease.
  if (engine::GameObject* go = Display())
    if (ProDuctItem* shown = go->GetComponent<ProDuctItem>()) shown->ReleaseObj();
  display_->Release();
  display_ = nullptr;
}

std::shared_ptr<ProDuctItemData> CustomerPointMono::GetOrderData(bool, const BigDecimal&) {
  if (orderDatas.empty()) {
    IsProPresent = false;
    ReleaseDisplay();
    return nullptr;
  }
  // The oldest unit leaves while the newest is shown: from [A, B, C], A is returned and C
  // displayed.
  std::shared_ptr<ProDuctItemData> item = orderDatas.front();
  orderDatas.pop_front();
  if (!orderDatas.empty()) {
    // The newest unit still waiting, with its own look and price.
    CurOrderData = orderDatas.back()->orderdata;
    ShowOnDisplay(orderDatas.back());
  } else {
    IsProPresent = false;
    ReleaseDisplay();
  }
  return item;
}

void CustomerPointMono::GetOrderData(const OrderData& line, bool isUnperfect, const BigDecimal& reward) {
  // One unit is picked up, so one waiting unit of the customer's commodity goes: the one
  // with the picked unit's look and price when there is one.
  const auto same = [&line](const std::shared_ptr<ProDuctItemData>& item) {
    return item && item->orderdata && item->orderdata->CustomerID == line.CustomerID &&
           item->orderdata->OrderID == line.OrderID;
  };
  auto it = std::find_if(CarorderDatas.begin(), CarorderDatas.end(), [&](const auto& item) {
    return same(item) && item->isUnperfect == isUnperfect && item->reward == reward;
  });
  // With rewards 10 and 15 waiting for one order and equal looks, a pickup of 15 removes the
  // second; a pickup of 12 matches neither and removes the first. If nothing fits the order, the
  // list stays as it is.
  if (it == CarorderDatas.end()) it = std::find_if(CarorderDatas.begin(), CarorderDatas.end(), same);
  if (it != CarorderDatas.end()) CarorderDatas.erase(it);
  if (!CarorderDatas.empty()) {
    CurOrderData = CarorderDatas.back()->orderdata;
    ShowOnDisplay(CarorderDatas.back());
  } else {
    IsProPresent = false;
    ShowOnDisplay(nullptr);
  }
}
