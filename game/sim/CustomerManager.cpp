/*
 * Spawns customers or cars, draws their orders and hands out places on the car route. Init resets
 * the shared state and starts CreatAllPre, which calls CreatPre once per tick. Prefabs load
 * asynchronously, so a newcomer joins its list and takes its number only when the load callback
 * runs. Route places are shared QueuePoint objects whose isFree flag is cleared as one is handed
 * out. Order lines are drawn from the weights in GetConfigs, which ReweighAfterDraw shifts after a
 * weighted draw.
 */
#include "game/sim/CustomerManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/MathTools.h"
#include "game/sim/ActiveSkillEffect.h"
#include "game/sim/CarMono.h"
#include "game/sim/CustomerMono.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/LevelManager.h"

void CustomerManager::Init() {
  customerMonos.clear();
  carMonos.clear();
  movePoints.clear();
  queuePoints.clear();
  CallAni.clear();
  CustomerOrder = nullptr;
  CustomerPickupPoint = nullptr;
  WaitPickupOrderData = nullptr;
  count = 1;
  forIndex = 0;
  MaxOrderNum = 1;
  GetConfigs.clear();
  const LevelManager* level = LevelManager::I();
  isSpecial = level && level->levelConfig && level->levelConfig->CustomerType == CustomerType::Car;
  if (isSpecial) {
    BuildRoute();
  } else {
    if (engine::Transform* s = transform().Find("StartPos")) StartPos = engine::ObjectRef(&s->gameObject());
    if (engine::Transform* e = transform().Find("EndPos")) EndPos = engine::ObjectRef(&e->gameObject());
  }
  // A ramp left from an earlier Init is stopped first; otherwise two timer chains would both
  // advance forIndex and spawn.
  Timer::Stop(ramp);
  CreatAllPre();
}

// The order of the manager's children is the order of the route, and both GetGotoPoints and the
// search for holding places depend on it. An incomplete route is logged, not rejected.
void CustomerManager::BuildRoute() {
  if (engine::GameObject* window = engine::GameObject::Find("XDwindow")) {
    for (engine::Transform* child : window->transform().children())
      if (auto* a = child->gameObject().GetComponentInChildren<engine::Animator>(true)) {
        a->SetBool("IsPlay", false);
        CallAni.emplace_back(a);
      }
  }
  int index = 0;
  for (engine::Transform* child : transform().children()) {
    engine::GameObject& go = child->gameObject();
    auto point = std::make_shared<QueuePoint>(child->position(), index);
    // StartPos and EndPos join movePoints but skip the increment below. Children StartPos, A, B,
    // EndPos get the indices 0, 0, 1, 2, so the place in movePoints, not the index, tells how far
    // along the route a point lies.
    movePoints.push_back(point);
    if (go.name() == "StartPos") {
      StartPos = engine::ObjectRef(&go);
      continue;
    }
    if (go.name() == "EndPos") {
      EndPos = engine::ObjectRef(&go);
      continue;
    }
    if (go.name() == "CustomerOrder") CustomerOrder = point;
    if (go.name() == "CustomerPickup") CustomerPickupPoint = point;
    if (go.CompareTag("HoldingPoint")) queuePoints.push_back(point);
    ++index;
  }
  if (!CustomerOrder || !CustomerPickupPoint || movePoints.size() < 2)
    engine::Log::Error("得来速路线不完整:{0}", gameObject().name());
}

void CustomerManager::LateUpdate() {
  if (carMonos.empty()) return;
  // A copy: a car that has collected its order takes itself off the list in its own step.
  stepping_.assign(carMonos.begin(), carMonos.end());
  for (const engine::Ref<CarMono>& ref : stepping_)
    if (CarMono* car = ref.Get()) car->Car_LateUpdate();
  std::erase_if(carMonos, [](const engine::Ref<CarMono>& c) { return !c; });
}

// Starts one spawn and re-arms itself until forIndex reaches the cap, which is read anew on each
// call. With a cap of 3, spawns start at 0, 1 and 2 seconds, and the call at 3 seconds returns
// without a new timer.
void CustomerManager::CreatAllPre() {
  if (forIndex >= GameData::MaxCustonmerNum()) return;
  CreatPre();
  forIndex += 1;
  const engine::Ref<CustomerManager> self(this);
  ramp = Timer::Wait(*this, 1.0f, [self] {
    if (CustomerManager* m = self.Get()) m->CreatAllPre();
  });
}

void CustomerManager::CreatPre() {
  const int level = GameData::level();
  std::string model;
  // The first customer row for this level decides the model. With no row or an empty name the
  // error is logged and npc1 is loaded instead.
  for (const auto& row : ConfigManager::modelConfigs)
    if (row && row->Type == ModelType::Customer && row->Level == level) {
      model = row->RandomModel();
      break;
    }
  if (model.empty()) engine::Log::Error("未找到关卡{0}对应的模型配置数据", level);
  const engine::Ref<CustomerManager> self(this);
  const std::string key = fmt::format("Assets/GameAssets/Prefab/ch/npc{0}.prefab",
                                      model.empty() ? std::string_view("1") : std::string_view(model));
  Ostrel::AssetManager::InstantiateAsyncByPool(
      key,
      [self](engine::GameObject* go) {
        // Loading may end after the manager is gone; the instance is then released, as nothing
        // would keep track of it.
        CustomerManager* m = self.Get();
        if (!go) return;
        if (!m) {
          Ostrel::AssetManager::Release(go);
          return;
        }
        if (engine::GameObject* start = m->StartPos.Get())
          go->transform().SetParent(&start->transform(), false);
        go->transform().SetLocalPosition({});
        go->transform().SetLocalRotation(engine::Quat::Identity());
        if (m->isSpecial) {
          auto* car = go->GetComponent<CarMono>();
          if (!car) car = go->AddComponent<CarMono>();
          car->Init(m->count);
          m->carMonos.emplace_back(car);
          m->count += 1;
          return;
        }
        auto* c = go->AddComponent<CustomerMono>();
        std::shared_ptr<OneOrder> order = m->GetRandomCommodityConfig(c);
        // Without a counter there is no order: the object is destroyed and count does not advance,
        // so the number goes to the next customer.
        if (!order) {
          engine::Log::Error("关卡没有柜台");
          engine::GameObject::Destroy(go);
          return;
        }
        order->CustomerID = m->count;
        c->Init(order, m->count);
        m->customerMonos.emplace_back(c);
        m->count += 1;
      },
      StartPos ? StartPos.Get() : &gameObject());
  LevelManager::KeepPrefab(key);
}

void CustomerManager::SetMaxCount(bool isStorage) {
  if (isStorage) GameData::SetMaxCurstomNum();
  CreatPre();
}

void CustomerManager::DestoryCustomer(CustomerMono* customer) {
  for (auto it = customerMonos.begin(); it != customerMonos.end(); ++it)
    if (customer && it->Get() == customer) {
      customerMonos.erase(it);
      return;
    }
  engine::Log::Warning("需要删除得顾客为空");
}

// Can run while LateUpdate is stepping, because that loop walks stepping_ and not this list.
// Removing the front car makes the next one eligible for the pickup point.
void CustomerManager::DestoryCar(CarMono* car) {
  std::erase_if(carMonos, [car](const engine::Ref<CarMono>& c) { return !c || c.Get() == car; });
}

// ---- route

std::vector<engine::Vec3> CustomerManager::GetGotoPoints(const std::shared_ptr<QueuePoint>& target,
                                                         const std::shared_ptr<QueuePoint>& from) const {
  // Finds a point by pointer identity; one that is not on the route gives n, which the check below
  // rejects. Going from place 1 to place 3 yields three positions, and equal ends yield one.
  const auto at = [this](const std::shared_ptr<QueuePoint>& p) {
    return std::find(movePoints.begin(), movePoints.end(), p) - movePoints.begin();
  };
  const auto a = at(from), b = at(target);
  const auto n = static_cast<std::ptrdiff_t>(movePoints.size());
  std::vector<engine::Vec3> out;
  if (!from || !target || a >= n || b >= n || b < a) return out;
  for (auto i = a; i <= b; ++i) out.push_back(movePoints[static_cast<size_t>(i)]->Point);
  return out;
}

std::shared_ptr<QueuePoint> CustomerManager::GetCustomerPickUpPoint(const CarMono* car) {
  if (!CustomerPickupPoint || !CustomerPickupPoint->isFree) return nullptr;
  if (carMonos.empty() || carMonos.front().Get() != car) return nullptr;
  CustomerPickupPoint->isFree = false;
  return CustomerPickupPoint;
}

std::shared_ptr<QueuePoint> CustomerManager::GetNextIsPoint(const std::shared_ptr<QueuePoint>& point) {
  if (!CustomerPickupPoint || CustomerPickupPoint->isFree) return nullptr;
  const auto it = std::find(queuePoints.begin(), queuePoints.end(), point);
  // From the last holding point back to the one the car holds (not included).
  const auto stop = it == queuePoints.end() ? -1 : it - queuePoints.begin();
  for (auto i = static_cast<std::ptrdiff_t>(queuePoints.size()) - 1; i > stop; --i) {
    const std::shared_ptr<QueuePoint>& p = queuePoints[static_cast<size_t>(i)];
    if (!p->isFree) continue;
    p->isFree = false;
    return p;
  }
  return nullptr;
}

void CustomerManager::PlayerCallAni(bool isplay) {
  for (const engine::Ref<engine::Animator>& ref : CallAni) {
    engine::Animator* a = ref.Get();
    if (!a) continue;
    a->SetBool("IsPlay", isplay);
    // The engine's animator has no transitions of its own: the parameter's state is played.
    const char* state = isplay ? "call" : "idle";
    if (a->HasState(state) && a->currentState() != state) a->Play(state);
  }
}

// ---- orders

std::shared_ptr<OrderData> CustomerManager::DrawLine(const CommodityConfig& commodity,
                                                     const engine::Ref<CustomerPointMono>& counter, int id) {
  auto line = std::make_shared<OrderData>();
  line->OrderID = commodity.Id;
  line->OrderNum = 1;
  if (const auto* pool = commodity.GetRandomPools(); pool && !pool->empty()) {
    std::vector<std::pair<int, int>> weighted;
    for (const auto& [item, w] : *pool) weighted.emplace_back(item.num, w);
    // The draw returns the first value of the chosen pair, here the quantity; max keeps the line
    // at one unit or more.
    line->OrderNum = std::max(1, Ostrel::MathTools::GetRandomIndex(weighted));
  }
  line->pointmono = counter;
  line->CustomerID = id;
  return line;
}

std::shared_ptr<OneOrder> CustomerManager::GetRandomCommodityConfig(CustomerMono* customer) {
  CustomerPointManager* points = CustomerPointManager::I();
  CustomerPointMono* counter = points ? points->GetCustomerMono(engine::Ref<QueueWalker>(customer)) : nullptr;
  // The counter is settled before anything is drawn, so a failed request leaves the commodity
  // weights untouched.
  if (!counter) return nullptr;
  auto order = std::make_shared<OneOrder>();
  order->mono = engine::Ref<CustomerPointMono>(counter);
  const int id = customer ? customer->CustomerID : 0;
  for (int i = 0; i < MaxOrderNum; ++i) {
    const CommodityConfig* c = GetRandomCommodity();
    if (!c) break;
    order->orderDatas.push_back(DrawLine(*c, order->mono, id));
  }
  return order;
}

// Each draw receives the lines so far and leaves their commodities out. Unlike a walking
// customer's order, this one is returned even without a counter, with mono empty.
std::shared_ptr<OneOrder> CustomerManager::GetSpecialRandomCommodityConfig(const CarMono* car) {
  auto order = std::make_shared<OneOrder>();
  MaxOrderNum = GetRandomOrderNum();
  CustomerPointManager* points = CustomerPointManager::I();
  order->mono = engine::Ref<CustomerPointMono>(points ? points->GetdeliveryOrderPoint() : nullptr);
  const int id = car ? car->CustomerID : 0;
  order->CustomerID = id;
  for (int i = 0; i < MaxOrderNum; ++i) {
    const CommodityConfig* c = GetCarRandomCommodity(order->orderDatas);
    if (!c) break;
    order->orderDatas.push_back(DrawLine(*c, order->mono, id));
  }
  return order;
}

int CustomerManager::GetRandomOrderNum() {
  LevelManager* level = LevelManager::I();
  const std::vector<const CommodityConfig*>* open = level ? level->RandomCommodityConfig() : nullptr;
  const int n = open ? static_cast<int>(open->size()) : 0;
  if (n == 0) return 1;
  if (n > 3) {
    try {
      return std::max(1, level->levelConfig->GetOrderMaxNum());
    } catch (const std::exception& e) {
      engine::Log::Error("{0}", e.what());
      return 1;
    }
  }
  std::vector<std::pair<int, int>> weighted;
  // Integer division: with 3 open, the line counts 1, 2 and 3 get a weight of 33 each, which add
  // up to 99 but stay equal.
  for (int lines = 1; lines <= n; ++lines) weighted.emplace_back(lines, 100 / n);
  return Ostrel::MathTools::GetRandomIndex(weighted);
}

// Relies on its callers having checked for a LevelManager. Entries are added but not removed, and
// known ones keep their weight. If the menu grows from 2 to 4, the two new commodities start at
// 100 / 4 = 25 each on top of the old weights, so the sum can pass 100.
const std::vector<const CommodityConfig*>* CustomerManager::RefreshConfigs() {
  LevelManager* level = LevelManager::I();
  const std::vector<const CommodityConfig*>* open = level->RandomCommodityConfig();
  if (!open || open->empty()) return nullptr;
  if (GetConfigs.size() != open->size()) {
    const float share = 100.0f / static_cast<float>(open->size());
    for (const CommodityConfig* c : *open) {
      bool known = false;
      for (const RandomData& r : GetConfigs) known = known || r.id == c->Id;
      if (!known) GetConfigs.push_back({c->Id, share});
    }
  }
  return open;
}

const CommodityConfig* CustomerManager::GetRandomValue(const std::vector<std::pair<int, float>>& pairs,
                                                       const std::vector<const CommodityConfig*>& open,
                                                       const std::vector<std::shared_ptr<OrderData>>& lines) {
  const auto inLines = [&lines](int id) {
    return std::any_of(lines.begin(), lines.end(), [id](const auto& l) { return l && l->OrderID == id; });
  };
  float sum = 0;
  for (const auto& [id, w] : pairs) sum += w;
  // Only a car's later lines can leave nothing but zero weights; the first commodity left
  // is taken then, as an empty draw would.
  const int drawn = sum > 0 ? Ostrel::MathTools::GetRandomIndex(pairs) : 0;
  for (const CommodityConfig* c : open)
    if (c->Id == drawn) {
      ReweighAfterDraw(drawn);
      return c;
    }
  // Reached when the drawn id is not among the open commodities. With no lines this takes the
  // first open one; if the lines already hold every open commodity, the last return repeats the
  // first.
  for (const CommodityConfig* c : open)
    if (!inLines(c->Id)) {
      ReweighAfterDraw(drawn);
      return c;
    }
  ReweighAfterDraw(drawn);
  return open.front();
}

const CommodityConfig* CustomerManager::GetRandomCommodity() {
  LevelManager* level = LevelManager::I();
  if (!level || level->commodityConfigs.empty()) return nullptr;
  const std::vector<const CommodityConfig*>* open = RefreshConfigs();
  if (!open) return level->commodityConfigs.front();
  // A promotion running: everyone asks for it, and the menu's weights wait.
  if (const CommodityConfig* promoted = ActiveSkillEffect::Promoted(*open)) return promoted;
  std::vector<std::pair<int, float>> pairs;
  for (const RandomData& r : GetConfigs) pairs.emplace_back(r.id, r.RandValue);
  return GetRandomValue(pairs, *open, {});
}

const CommodityConfig* CustomerManager::GetCarRandomCommodity(
    const std::vector<std::shared_ptr<OrderData>>& lines) {
  LevelManager* level = LevelManager::I();
  if (!level || level->commodityConfigs.empty()) return nullptr;
  const std::vector<const CommodityConfig*>* open = RefreshConfigs();
  if (!open) return level->commodityConfigs.front();
  std::vector<std::pair<int, float>> pairs;
  for (const RandomData& r : GetConfigs) {
    const bool taken =
        std::any_of(lines.begin(), lines.end(), [&r](const auto& l) { return l && l->OrderID == r.id; });
    if (!taken) pairs.emplace_back(r.id, r.RandValue);
  }
  return GetRandomValue(pairs, *open, lines);
}

// Moves weight from the drawn commodity to the others, aiming at a total of 100. With four at 25
// and the first drawn, they become 0, 33, 33 and 100 - 66 = 34. If the last is drawn, no entry
// takes the remainder: 33, 33, 33 and 0 add up to 99.
void CustomerManager::ReweighAfterDraw(int drawnId) {
  LastRandID = drawnId;
  if (GetConfigs.size() < 2) {
    if (!GetConfigs.empty()) GetConfigs.front().RandValue = 100;
    return;
  }
  const int n = static_cast<int>(GetConfigs.size());
  // Divided as integers, so the gain is 25 for two entries, 12 for three, 8 for four and 0 from 27
  // entries on.
  const float gain = static_cast<float>(25 / (n - 1));
  float s = 0;
  for (int i = 0; i < n; ++i) {
    RandomData& r = GetConfigs[i];
    if (r.id == LastRandID) {
      r.RandValue = r.RandValue - 25 > 0 ? r.RandValue - 25 : 0;
      s += r.RandValue;
    } else if (i == n - 1) {
      // What is left of 100, but never below zero: the others can add up past it.
      r.RandValue = s == 100 ? 100 : std::max(0.0f, 100 - s);
    } else {
      r.RandValue += gain;
      s += r.RandValue;
    }
  }
}
