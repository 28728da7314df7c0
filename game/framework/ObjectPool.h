#pragma once
// The process-wide keyed pool of scene objects. Objects that come and go often are parked
// inactive under the persistent object "ObjectPool" instead of being destroyed, and
// handed out again, oldest first, for the same key. A key whose parked objects nobody
// takes or parks for ActiveTime seconds loses them all.
//
// Objects are held through weak handles: one destroyed by someone else while in use
// leaves a dead entry that the 5-second sweep drops. Main thread only.
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/scene/Object.h"

namespace Ostrel {

struct AssetAgent {
  std::string_view path;  // the key the object belongs to (the pool keeps the text)
  engine::ObjectRef asset;
};

struct AssetList {
  std::deque<AssetAgent> cache;  // parked objects, oldest first
  float curActiveTime = 10.0f;
};

class ObjectPool {
 public:
  static constexpr float ActiveTime = 10.0f;

  // A parked object of `key` (the oldest), else a new one from `factory`; in use from now
  // on, active and under `parent` (none: the root of its scene) with its local placement
  // kept. T is GameObject or a component type (then the object's component; a parked
  // object without one counts as none).
  template <class T>
  static T* GetObject(const std::string& key, const std::function<T*()>& factory, engine::GameObject* parent);

  // Calls `action` once: with a parked object (already handed out) and no addPool, or with
  // none and an addPool function that records the caller's new object as in use under `key`.
  using AddPool = std::function<void(engine::GameObject*)>;
  static void GetObjectAsync(const std::string& key,
                             const std::function<void(engine::GameObject*, AddPool)>& action,
                             engine::GameObject* parent) {
    GetObjectAsyncWith(key, action, parent);
  }
  // The same for any callable: the asset manager's own calls need no std::function made.
  template <class F>
  static void GetObjectAsyncWith(const std::string& key, F&& action, engine::GameObject* parent);

  // Parks the object after `time` seconds (scaled) when it came from the pool, else
  // destroys it after `time` seconds. Time 0 or less parks within the call.
  static void Release(engine::GameObject* obj, float time = 0.0f);
  static void Release(engine::Component* c, float time = 0.0f);

  // Destroys the key's parked objects now; in-use ones are untouched.
  static void Clear(const std::string& key);
  // Cancels pending delayed parks, destroys every in-use and every parked object.
  static void Clear();

  // Inspection (tests, debug panel).
  static bool IsInUse(const engine::GameObject* obj);
  static int InUseCount();
  static int ParkedCount(const std::string& key);
  static const AssetList* List(const std::string& key);
  static engine::GameObject* PoolObject();

  // Once a second (idle countdown) and every 5 seconds (dead-entry sweep); the pool
  // object's component calls these.
  static void OnePeerSecond();
  static void SweepDead();

 private:
  // An object in use: its key's text is the pool's own copy (Key), made once per key.
  struct InUseEntry {
    const std::string* key;
    engine::ObjectRef asset;
  };
  static engine::GameObject* Take(const std::string& key);
  static void HandOut(engine::GameObject* go, engine::GameObject* parent);
  static void Record(engine::GameObject* go, const std::string& key);
  static void Park(engine::ObjectRef obj);
  static const std::string& Key(const std::string& key);
  static std::unordered_map<std::string, AssetList>& Lists();
  static std::unordered_map<engine::HandleId, InUseEntry>& InUse();
};

template <class F>
void ObjectPool::GetObjectAsyncWith(const std::string& key, F&& action, engine::GameObject* parent) {
  if (engine::GameObject* go = Take(key)) {
    Record(go, key);
    HandOut(go, parent);
    action(go, AddPool{});
    return;
  }
  action(nullptr, AddPool([key](engine::GameObject* made) {
           if (made) Record(made, key);
         }));
}

template <class T>
T* ObjectPool::GetObject(const std::string& key, const std::function<T*()>& factory,
                         engine::GameObject* parent) {
  engine::GameObject* go = Take(key);
  T* result = nullptr;
  if (go) {
    if constexpr (std::is_same_v<T, engine::GameObject>)
      result = go;
    else
      result = go->GetComponent<T>();
    if (!result) {
      // Not a T: it counts as none and goes back to its shelf.
      Lists()[key].cache.push_front({Key(key), go});
      go = nullptr;
    }
  }
  if (!result) {
    result = factory ? factory() : nullptr;
    if (!result) return nullptr;
    if constexpr (std::is_same_v<T, engine::GameObject>)
      go = result;
    else
      go = &result->gameObject();
  }
  Record(go, key);
  HandOut(go, parent);
  return result;
}

}  // namespace Ostrel
