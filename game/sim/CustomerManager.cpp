#include "game/sim/CustomerManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/MathTools.h"
#include "game/sim/ActiveSkillEffect.h"
#include "game/sim/CustomerMono.h"
#include "game/sim/CustomerPointManager.h"
#include "game/sim/LevelManager.h"

void CustomerManager::Init() {
  customerMonos.clear();
  count = 1;
  forIndex = 0;
  MaxOrderNum = 1;
  GetConfigs.clear();
  const LevelManager* level = LevelManager::I();
  isSpecial = level && level->levelConfig && level->levelConfig->CustomerType == CustomerType::Car;
  if (engine::Transform* s = transform().Find("StartPos")) StartPos = engine::ObjectRef(&s->gameObject());
  if (engine::Transform* e = transform().Find("EndPos")) EndPos = engine::ObjectRef(&e->gameObject());
  // The drive-through comes later: car levels run without customers until then.
  if (isSpecial) return;
  Timer::Stop(ramp);
  CreatAllPre();
}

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
  if (isSpecial) return;
  const int level = GameData::level();
  std::string model;
  for (const auto& row : ConfigManager::modelConfigs)
    if (row && row->Type == ModelType::Customer && row->Level == level) {
      model = row->RandomModel();
      break;
    }
  if (model.empty()) engine::Log::Error("未找到关卡{0}对应的模型配置数据", level);
  const engine::Ref<CustomerManager> self(this);
  Ostrel::AssetManager::InstantiateAsyncByPool(
      fmt::format("Assets/GameAssets/Prefab/ch/npc{0}.prefab",
                  model.empty() ? std::string_view("1") : std::string_view(model)),
      [self](engine::GameObject* go) {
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
        auto* c = go->AddComponent<CustomerMono>();
        std::shared_ptr<OneOrder> order = m->GetRandomCommodityConfig(c);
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

std::shared_ptr<OneOrder> CustomerManager::GetRandomCommodityConfig(CustomerMono* customer) {
  CustomerPointManager* points = CustomerPointManager::I();
  CustomerPointMono* counter = points ? points->GetCustomerMono(engine::Ref<QueueWalker>(customer)) : nullptr;
  if (!counter) return nullptr;
  auto order = std::make_shared<OneOrder>();
  order->mono = engine::Ref<CustomerPointMono>(counter);
  const int id = customer ? customer->CustomerID : 0;
  for (int i = 0; i < MaxOrderNum; ++i) {
    const CommodityConfig* c = GetRandomCommodity();
    if (!c) break;
    auto line = std::make_shared<OrderData>();
    line->OrderID = c->Id;
    line->OrderNum = 1;
    if (const auto* pool = c->GetRandomPools(); pool && !pool->empty()) {
      std::vector<std::pair<int, int>> weighted;
      for (const auto& [item, w] : *pool) weighted.emplace_back(item.num, w);
      line->OrderNum = std::max(1, Ostrel::MathTools::GetRandomIndex(weighted));
    }
    line->pointmono = order->mono;
    line->CustomerID = id;
    order->orderDatas.push_back(line);
  }
  return order;
}

const CommodityConfig* CustomerManager::GetRandomCommodity() {
  LevelManager* level = LevelManager::I();
  if (!level || level->commodityConfigs.empty()) return nullptr;
  const CommodityConfig* fallback = level->commodityConfigs.front();
  const std::vector<const CommodityConfig*>* open = level->RandomCommodityConfig();
  if (!open || open->empty()) return fallback;
  if (GetConfigs.size() != open->size()) {
    const float share = 100.0f / static_cast<float>(open->size());
    for (const CommodityConfig* c : *open) {
      bool known = false;
      for (const RandomData& r : GetConfigs) known = known || r.id == c->Id;
      if (!known) GetConfigs.push_back({c->Id, share});
    }
  }
  // A promotion running: everyone asks for it, and the menu's weights wait.
  if (const CommodityConfig* promoted = ActiveSkillEffect::Promoted(*open)) return promoted;
  std::vector<std::pair<int, float>> pairs;
  for (const RandomData& r : GetConfigs) pairs.emplace_back(r.id, r.RandValue);
  const int drawn = Ostrel::MathTools::GetRandomIndex(pairs);
  ReweighAfterDraw(drawn);
  for (const CommodityConfig* c : *open)
    if (c->Id == LastRandID) return c;
  return open->front();
}

void CustomerManager::ReweighAfterDraw(int drawnId) {
  LastRandID = drawnId;
  if (GetConfigs.size() < 2) {
    if (!GetConfigs.empty()) GetConfigs.front().RandValue = 100;
    return;
  }
  const int n = static_cast<int>(GetConfigs.size());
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
