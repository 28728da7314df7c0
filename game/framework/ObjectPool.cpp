#include "game/framework/ObjectPool.h"

#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/scene/World.h"

namespace Ostrel {

using engine::GameObject;
using engine::ObjectRef;

namespace {

// The persistent object's clock: the idle countdown once a second and the sweep every
// 5 seconds (scaled time, first after 1 and 5 seconds); it also owns delayed parks.
class ObjectPoolRunner final : public engine::Component {
 public:
  void Update() override {
    second_ += engine::Time::deltaTime();
    sweep_ += engine::Time::deltaTime();
    while (second_ >= 1.0f) {
      second_ -= 1.0f;
      ObjectPool::OnePeerSecond();
    }
    while (sweep_ >= 5.0f) {
      sweep_ -= 5.0f;
      ObjectPool::SweepDead();
    }
  }

 private:
  float second_ = 0.0f, sweep_ = 0.0f;
};

ObjectRef& PoolRef() {
  static ObjectRef ref;
  return ref;
}

ObjectPoolRunner* Runner() {
  GameObject* go = ObjectPool::PoolObject();
  return go ? go->GetComponent<ObjectPoolRunner>() : nullptr;
}

engine::Sequence Delayed(float seconds, std::function<void()> then) {
  co_await engine::WaitSeconds{seconds};
  then();
}

}  // namespace

namespace {
// Every key the pool has recorded, once: entries point at these instead of copying the text
// at each hand-out and park. Forgotten only with the records that point at them.
std::unordered_set<std::string>& Keys() {
  static std::unordered_set<std::string> keys;
  return keys;
}
// The lists in the map's own order, for the once-a-second countdown. Lists are only ever
// added (or all cleared, which clears this too), so a changed count means a new order.
std::vector<AssetList*>& ListOrder() {
  static std::vector<AssetList*> order;
  return order;
}
}  // namespace

std::unordered_map<std::string, AssetList>& ObjectPool::Lists() {
  static std::unordered_map<std::string, AssetList> lists;
  // What the pool held went with the run's world.
  static const engine::RunStateReset forget{"ObjectPool", [] {
                                              Lists().clear();
                                              ListOrder().clear();
                                              InUse().clear();
                                              Keys().clear();
                                            }};
  return lists;
}

std::unordered_map<engine::HandleId, ObjectPool::InUseEntry>& ObjectPool::InUse() {
  static std::unordered_map<engine::HandleId, InUseEntry> inUse;
  return inUse;
}

const std::string& ObjectPool::Key(const std::string& key) { return *Keys().insert(key).first; }

GameObject* ObjectPool::PoolObject() {
  ObjectRef& ref = PoolRef();
  if (!ref) {
    if (!engine::World::CurrentOrNull()) return nullptr;
    // A new world (or the first use): what the old pool held is gone with it.
    Lists().clear();
    ListOrder().clear();
    InUse().clear();
    GameObject* go = GameObject::Create("ObjectPool");
    GameObject::DontDestroyOnLoad(go);
    go->AddComponent<ObjectPoolRunner>();
    ref = go;
  }
  return ref.Get();
}

GameObject* ObjectPool::Take(const std::string& key) {
  PoolObject();
  auto it = Lists().find(key);
  if (it == Lists().end()) return nullptr;
  AssetList& list = it->second;
  while (!list.cache.empty()) {
    const ObjectRef asset = list.cache.front().asset;
    list.cache.pop_front();
    if (GameObject* go = asset.Get()) {
      list.curActiveTime = ActiveTime;
      return go;
    }
  }
  return nullptr;
}

void ObjectPool::Record(GameObject* go, const std::string& key) { InUse()[go->handleId()] = {&Key(key), go}; }

void ObjectPool::HandOut(GameObject* go, GameObject* parent) {
  go->SetActive(true);
  go->transform().SetParent(parent ? &parent->transform() : nullptr, false);
}

void ObjectPool::Release(engine::Component* c, float time) {
  if (c) Release(&c->gameObject(), time);
}

void ObjectPool::Release(GameObject* obj, float time) {
  if (!obj) return;
  const ObjectRef ref = obj;
  if (!InUse().contains(obj->handleId())) {
    if (time <= 0.0f) {
      GameObject::Destroy(obj);
    } else if (auto* runner = Runner()) {
      runner->StartSequence(Delayed(time, [ref] {
        if (GameObject* go = ref.Get()) GameObject::Destroy(go);
      }));
    }
    return;
  }
  if (time <= 0.0f) {
    Park(ref);
  } else if (auto* runner = Runner()) {
    runner->StartSequence(Delayed(time, [ref] { Park(ref); }));
  }
}

void ObjectPool::Park(ObjectRef ref) {
  GameObject* go = ref.Get();
  if (!go) return;
  // Making the pool object anew clears the records, and deactivating runs callbacks that
  // may take or park others: look the record up only after both.
  GameObject* pool = PoolObject();
  auto found = InUse().find(go->handleId());
  if (found == InUse().end()) return;           // already parked, or the pool was cleared
  const std::string& key = *found->second.key;  // the pool's copy: outlives the record
  go->SetActive(false);
  if (pool) go->transform().SetParent(&pool->transform(), false);
  InUse().erase(go->handleId());
  AssetList& list = Lists()[key];
  list.cache.push_back({key, ref});
  list.curActiveTime = ActiveTime;
}

void ObjectPool::OnePeerSecond() {
  auto& lists = Lists();
  std::vector<AssetList*>& order = ListOrder();
  if (order.size() != lists.size()) {
    order.clear();
    for (auto& [key, list] : lists) order.push_back(&list);
  }
  // Destroying only queues: no list is added while this runs.
  for (AssetList* entry : order) {
    AssetList& list = *entry;
    if (list.curActiveTime <= 0.0f || list.cache.empty()) continue;
    list.curActiveTime -= 1.0f;
    if (list.curActiveTime <= 0.0f) {
      for (AssetAgent& a : list.cache)
        if (GameObject* go = a.asset.Get()) GameObject::Destroy(go);
      list.cache.clear();
    }
  }
}

void ObjectPool::SweepDead() {
  std::erase_if(InUse(), [](const auto& entry) { return !entry.second.asset; });
}

void ObjectPool::Clear(const std::string& key) {
  auto it = Lists().find(key);
  if (it == Lists().end()) return;
  for (AssetAgent& a : it->second.cache)
    if (GameObject* go = a.asset.Get()) GameObject::Destroy(go);
  it->second.cache.clear();
}

void ObjectPool::Clear() {
  if (auto* runner = Runner()) runner->StopAllSequences();
  for (auto& [id, agent] : InUse())
    if (GameObject* go = agent.asset.Get()) GameObject::Destroy(go);
  InUse().clear();
  for (auto& [key, list] : Lists()) {
    for (AssetAgent& a : list.cache)
      if (GameObject* go = a.asset.Get()) GameObject::Destroy(go);
    list.cache.clear();
  }
}

bool ObjectPool::IsInUse(const GameObject* obj) { return obj && InUse().contains(obj->handleId()); }
int ObjectPool::InUseCount() { return static_cast<int>(InUse().size()); }
int ObjectPool::ParkedCount(const std::string& key) {
  auto it = Lists().find(key);
  return it == Lists().end() ? 0 : static_cast<int>(it->second.cache.size());
}
const AssetList* ObjectPool::List(const std::string& key) {
  auto it = Lists().find(key);
  return it == Lists().end() ? nullptr : &it->second;
}

}  // namespace Ostrel
