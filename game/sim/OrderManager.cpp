/*
 * Carries orders from arrival to completion and pays for each delivered unit. An order waits in
 * allOrders until TakeOrder picks it, and RemoveAllOrders moves it to receiveOrders. From there
 * GetNotAcceOrdersData hands out its units one at a time, and DeleteOrder finally drops it. Each
 * line counts units handed to slots apart from units delivered, so a line can have nothing left to
 * hand out and still be incomplete.
 */
#include "game/sim/OrderManager.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/render/Renderer.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/shell/GameAsset.h"
#include "game/sim/BuildManager.h"
#include "game/sim/CustomerPointMono.h"
#include "game/sim/GameCommon.h"
#include "game/sim/SimCounters.h"
#include "game/util/Timer.h"

// ---- lines and orders

bool OneOrder::IsComplete() const {
  return std::all_of(orderDatas.begin(), orderDatas.end(),
                     [](const auto& d) { return !d || d->IsComplete(); });
}

std::string OrderData::GetRewardGoldBoost(const BigDecimal& reward) {
  const BigDecimal amount = GameCommon::GetBuildPrice(reward, GameData::BoostRemainTime() > 0.0f);
  // For example, with orders opened on level 3 and the save already on level 4, the text is
  // returned but neither the gold nor the counter moves. An ordersLevel of 0 switches this check
  // off.
  if (const OrderManager* m = OrderManager::I();
      m && m->ordersLevel != 0 && m->ordersLevel != GameData::level())
    return GetGameGoldText(amount);  // the next restaurant's gold is not this one's to add to
  GameData::AddGold(amount);
  SimCounters::goldCredited += amount;
  return GetGameGoldText(amount);
}

void OrderData::MakeOverOne(bool isUnperfect, const BigDecimal& reward) {
  // Counted before the listeners run, so they see the new remainder: with 3 ordered and 1
  // delivered before, they read 1 left.
  CurOrderNum += 1;
  SimCounters::unitsDelivered += 1;
  OnDataChanged.Invoke(*this);
  // The gold is credited now, whether or not the tag ever shows.
  const std::string goldText = GetRewardGoldBoost(reward);
  CustomerPointMono* counter = pointmono.Get();
  engine::Transform* moneyPos = counter ? counter->MoneyPos() : nullptr;
  if (!moneyPos) return;
  // The load may finish after the counter is gone, so the position is held as a reference and
  // looked up again in the callback.
  const engine::ObjectRef at(&moneyPos->gameObject());
  const engine::Vec3 camFord = OrderManager::I() ? OrderManager::I()->CamFord : engine::Vec3{0, 0, 1};
  auto tag = GameAsset::LoadProductModel("pricetagAni", &moneyPos->gameObject(), true);
  // The callback holds the handle until the load completes, and the timer below then holds it for
  // the second the tag is shown.
  tag->Wait([tag, at, camFord, isUnperfect, goldText](engine::GameObject* go) {
    if (!go) return;
    go->transform().SetLocalPosition({0, 0, 0});
    go->transform().SetLocalScale({1, 1, 1});
    // Looking along the camera's forward direction, not at the camera itself, keeps all tags
    // parallel to the view.
    go->transform().LookAt(go->transform().position() + camFord);
    // isUnperfect true is a perfect unit. Play starts the state at its beginning; the
    // engine's animator has nothing further to sample at zero time.
    if (auto* animator = go->GetComponentInChildren<engine::Animator>(true))
      animator->Play(isUnperfect ? "pricetagup2" : "pricetagup");
    engine::Transform* label = go->transform().Find("Tag/Text");
    if (!label) label = go->transform().Find("Text");
    engine::SetWorldText(label ? &label->gameObject() : nullptr, goldText);
    if (engine::GameObject* money = at.Get()) GameAsset::LoadFx("fx_coinget", 0.5f, money);
    Timer::Wait(1.0f, [tag] { tag->Release(); });
  });
}

// ---- registry

void OrderManager::Init() {
  ordersLevel = GameData::level();
  allOrders.clear();
  receiveOrders.clear();
  CamFord = {0, 0, 1};
  if (engine::GameObject* cam = engine::GameObject::Find("Main Camera")) CamFord = cam->transform().forward();
}

// The rotation is recomputed only when CamFord differs from the value it was built from, so
// changing CamFord needs no separate refresh.
engine::Quat OrderManager::CamFordRotation() const {
  if (!rotationKnown_ || !(rotationFord_ == CamFord)) {
    rotation_ = engine::Quat::LookRotation(CamFord);
    rotationFord_ = CamFord;
    rotationKnown_ = true;
  }
  return rotation_;
}

void OrderManager::SendOrederData(const std::shared_ptr<OneOrder>& order) { allOrders.push_back(order); }

bool OrderManager::GetIsExistOrder(const std::shared_ptr<OneOrder>& order) const {
  return std::find(allOrders.begin(), allOrders.end(), order) != allOrders.end();
}

bool OrderManager::GetIsExistreceiveOrders(const std::shared_ptr<OneOrder>& order) const {
  return std::find(receiveOrders.begin(), receiveOrders.end(), order) != receiveOrders.end();
}

// Reserving only peeks. If B is the first unlocked order, TakeOrder(true) returns B and leaves it
// available, while TakeOrder(false) locks it so the next call passes over it.
std::shared_ptr<OneOrder> OrderManager::TakeOrder(bool isreserve) {
  for (const auto& order : allOrders) {
    if (order->IsLockOrder) continue;
    if (!isreserve) order->IsLockOrder = true;
    return order;
  }
  return nullptr;
}

void OrderManager::RemoveAllOrders(const std::shared_ptr<OneOrder>& order) {
  receiveOrders.push_back(order);
  std::erase(allOrders, order);
}

void OrderManager::AddReceive(const std::shared_ptr<OneOrder>& order) { receiveOrders.push_back(order); }

// Hands out one unit per call, earliest order first. The order argument is written before a slot
// is found, so it means something only when the result is not null.
ProductionMono* OrderManager::GetNotAcceOrdersData(std::shared_ptr<OneOrder>& order) {
  BuildManager* builds = BuildManager::I();
  for (const auto& o : receiveOrders) {
    for (const auto& line : o->orderDatas) {
      if (!line || line->receiveNum >= line->OrderNum) continue;
      order = o;
      ProductionMono* slot = builds ? builds->FindTargetBuild(*line) : nullptr;
      // A line with no slot does not hold up the lines and orders behind it.
      if (!slot) continue;
      // Counted before SetOrder, so GetIndex already includes this unit there: 1 for a line's
      // first.
      line->OnReceive();
      slot->SetOrder(line);
      return slot;
    }
  }
  return nullptr;
}

void OrderManager::DeleteOrder(const std::shared_ptr<OneOrder>& order) {
  // Requiring an actual removal keeps a repeated call from counting the order twice; one dropped
  // unfinished is not counted.
  if (std::erase(receiveOrders, order) > 0 && order->IsComplete()) SimCounters::ordersCompleted += 1;
}
