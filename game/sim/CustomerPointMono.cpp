#include "game/sim/CustomerPointMono.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/OrderData.h"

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
  queuePoints.push_back(std::make_shared<QueuePoint>(position + offset, 0));
  const int count = static_cast<int>(queuePoints.size());
  for (int i = 0; i < count; ++i) queuePoints[i]->Index = count - 1 - i;
}

std::shared_ptr<QueuePoint> CustomerPointMono::GetQueue() const {
  for (const auto& p : queuePoints)
    if (p->isFree) return p;
  return nullptr;
}

void CustomerPointMono::Placeholder(const engine::Ref<QueueWalker>& customer,
                                    const std::shared_ptr<QueuePoint>& point) {
  customerMonos.push_back(customer);
  if (point) point->isFree = false;
}

void CustomerPointMono::LeavePlaceholder(const engine::Ref<QueueWalker>& customer,
                                         const std::shared_ptr<QueuePoint>& point) {
  auto it = std::find(customerMonos.begin(), customerMonos.end(), customer);
  if (it != customerMonos.end()) customerMonos.erase(it);
  if (point) point->isFree = true;
}

void CustomerPointMono::CustomerMoveForward() {
  // Customers destroyed without leaving would hold their rank forever.
  std::erase_if(customerMonos, [](const engine::Ref<QueueWalker>& c) { return !c; });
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

std::shared_ptr<ProDuctItemData> CustomerPointMono::GetOrderData(bool, const BigDecimal&) {
  if (orderDatas.empty()) {
    IsProPresent = false;
    return nullptr;
  }
  std::shared_ptr<ProDuctItemData> item = orderDatas.front();
  orderDatas.pop_front();
  if (!orderDatas.empty())
    CurOrderData = orderDatas.back()->orderdata;
  else
    IsProPresent = false;
  return item;
}

void CustomerPointMono::GetOrderData(const OrderData& line, bool, const BigDecimal&) {
  std::erase_if(CarorderDatas, [&line](const std::shared_ptr<ProDuctItemData>& item) {
    return item && item->orderdata && item->orderdata->CustomerID == line.CustomerID &&
           item->orderdata->OrderID == line.OrderID;
  });
  if (!CarorderDatas.empty())
    CurOrderData = CarorderDatas.back()->orderdata;
  else
    IsProPresent = false;
}
