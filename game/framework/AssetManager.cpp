/*
 * Keeps one loader per asset key and one per scene key, and releases an asset when its countdown
 * runs out with no live user. Static calls find or create the loader; an asynchronous request then
 * joins the load under way or starts one, records the user when the result arrives, and calls
 * back. A component on a persistent object ticks the asset loaders. Explicit unloads empty the
 * object pool first, because instances made here count as users. A loader outlives its asset, so a
 * later request for the key reuses it.
 */
#include "game/framework/AssetManager.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/scene/World.h"
#include "engine/scenefile/SceneBuilder.h"
#include "game/framework/LoadHandle.h"
#include "game/framework/ObjectPool.h"

namespace Ostrel {

using engine::AssetSystem;
using engine::GameObject;
using engine::ObjectRef;

namespace detail {
void ReleaseObject(GameObject* go) { AssetManager::Release(go, 0.0f); }
}  // namespace detail

namespace {

// Load callbacks keep a raw pointer or reference to their loader. Holding the loaders by
// unique_ptr keeps those addresses fixed while keys are added, so an entry must not be erased
// while a load can still call back.
struct Maps {
  std::map<std::string, std::unique_ptr<AssetLoader>> key2AssetLoader;
  // The same loaders in the map's (key) order, for the once-a-second countdown: a walk
  // over a list instead of the tree. Made again whenever a key is added (loaders stay).
  std::vector<AssetLoader*> loaderOrder;
  std::map<std::string, std::unique_ptr<SceneLoader>> key2SceneLoader;
  std::map<std::string, engine::AssetPtr> key2Object;
};

Maps& M() {
  static Maps m;
  return m;
}
// The loaders go without releasing: the asset system forgets its own loads.
const engine::RunStateReset kForget{"AssetManager", [] { M() = Maps{}; }};

// Ticks every loader's idle countdown once a second (scaled time, first after 1 second).
class AssetManagerRunner final : public engine::Component {
 public:
  void Update() override {
    second_ += engine::Time::deltaTime();
    // A long frame is caught up in whole seconds and the rest is carried over: 2.5 accumulated
    // seconds give two ticks and leave 0.5.
    while (second_ >= 1.0f) {
      second_ -= 1.0f;
      // A countdown adds no loader: the list stands while it is walked.
      for (AssetLoader* loader : M().loaderOrder) loader->OnePeerUpdateAssetLoader();
    }
  }

 private:
  float second_ = 0.0f;
};

}  // namespace

void BaseAssetLoader::TryAddRef(GameObject* go) {
  if (!go) return;
  const ObjectRef ref = go;
  if (std::find(refs.begin(), refs.end(), ref) == refs.end()) refs.push_back(ref);
}

// An object that is not listed changes nothing, not even a release attempt. When other live users
// remain, the asset stays loaded and Release logs the first of them.
void BaseAssetLoader::RemoveRefAndRelease(GameObject* refGo) {
  if (!refGo) return;
  auto it = std::find(refs.begin(), refs.end(), ObjectRef(refGo));
  if (it == refs.end()) return;
  refs.erase(it);
  Release(false);
}

void AssetLoader::LoadAssetAsync(std::function<void(const engine::AssetPtr&)> callback, GameObject* go) {
  curActiveTime = AssetManager::ActiveTime;
  if (!AssetSystem::IsValid(handle)) {
    handle = AssetSystem::Load(key);
    loadsAll_ = false;
  }
  // Held as an ObjectRef because the object may be destroyed before the load completes; TryAddRef
  // then gets none and adds nothing.
  const ObjectRef user = go;
  AssetSystem::OnComplete(handle, [this, user, callback = std::move(callback)](engine::HandleId h) {
    // The user is recorded before the callback runs, so an unforced release made inside the
    // callback already finds it.
    TryAddRef(user.Get());
    if (callback) callback(AssetSystem::Result(h));
  });
}

void AssetLoader::LoadAssetsAsync(std::function<void(const engine::AssetList&)> callback, GameObject* go) {
  curActiveTime = AssetManager::ActiveTime;
  if (!AssetSystem::IsValid(handle)) {
    handle = AssetSystem::LoadAll(key);
    loadsAll_ = true;
  }
  const ObjectRef user = go;
  AssetSystem::OnComplete(handle, [this, user, callback = std::move(callback)](engine::HandleId h) {
    TryAddRef(user.Get());
    if (callback) callback(AssetSystem::Results(h));
  });
}

// Unlike the asynchronous calls, this records the user before the load, so it is listed even when
// the result is none.
engine::AssetPtr AssetLoader::LoadAsset(GameObject* go) {
  TryAddRef(go);
  if (!AssetSystem::IsValid(handle)) {
    handle = AssetSystem::Load(key);
    loadsAll_ = false;
  }
  AssetSystem::WaitForCompletion(handle);
  curActiveTime = AssetManager::ActiveTime;
  return AssetSystem::Result(handle);
}

// Adds no user and leaves the countdown as it stands. The wait object holds its own copy of the
// handle and also counts as complete once that handle is invalid, so a release in the meantime
// cannot leave a sequence waiting.
std::shared_ptr<PreloadWait> AssetLoader::PreloadAssetAsync() {
  if (!AssetSystem::IsValid(handle)) handle = AssetSystem::Load(key);
  return std::make_shared<PreloadWait>(PreloadWait{handle});
}

namespace {
// The parent reference reads as none both when no parent was asked for and when it has since been
// destroyed; `hadParent` tells the two apart, so only the second is warned about. A missing asset
// returns none without a message here, while an asset of another type is logged.
GameObject* Build(const engine::AssetPtr& asset, const std::string& key, const ObjectRef& parent,
                  bool hadParent) {
  auto prefab = engine::AssetAs<engine::Prefab>(asset);
  if (!prefab) {
    if (asset) engine::Log::Error("{}: not a prefab, nothing to instantiate", key);
    return nullptr;
  }
  if (hadParent && !parent)
    engine::Log::Warning("{}: its parent went away before it arrived; made at the root", key);
  return engine::SceneBuilder::Instantiate(prefab->doc(), key, parent.Get());
}
}  // namespace

void AssetLoader::InstantiateAsync(std::function<void(GameObject*)> callback, GameObject* parent) {
  const ObjectRef parentRef = parent;
  const bool hadParent = parent != nullptr;
  // The load is given no user, since the user will be the instance, which exists only once the
  // template has arrived. It is added before the caller's callback sees it.
  LoadAssetAsync(
      [this, parentRef, hadParent, callback = std::move(callback)](const engine::AssetPtr& asset) {
        GameObject* go = Build(asset, key, parentRef, hadParent);
        TryAddRef(go);
        if (callback) callback(go);
      },
      nullptr);
}

GameObject* AssetLoader::Instantiate(GameObject* parent) {
  GameObject* go = Build(LoadAsset(nullptr), key, parent, parent != nullptr);
  TryAddRef(go);
  return go;
}

// Drops the users and repeats the release until the asset system reports the handle invalid. The
// next request then starts a new load.
void AssetLoader::ReleaseNow() {
  refs.clear();
  while (AssetSystem::IsValid(handle)) AssetSystem::Release(handle);
  handle = {};
}

// Users destroyed without saying so are swept out first, so they cannot keep the asset loaded.
// `force` releases it even under live users; otherwise one live user is enough to keep it.
void AssetLoader::Release(bool force) {
  if (!AssetSystem::IsValid(handle)) return;
  std::erase_if(refs, [](const ObjectRef& r) { return !r; });
  if (refs.empty() || force) {
    ReleaseNow();
    return;
  }
  // The sweep above left only live entries and the list is not empty here, so the first one can be
  // dereferenced for its name.
  engine::Log::Error("资源正在使用中:{}", refs.front()->name());
}

void AssetLoader::OnePeerUpdateAssetLoader() {
  // The countdown first: most loaders are released and at zero, and it needs no look-up.
  if (curActiveTime <= 0.0f || !AssetSystem::IsValid(handle)) return;
  // A request sets the countdown to 10, and the tenth tick brings it to 0. As the first tick may
  // come at once or up to a second later, the users are checked 9 to 10 seconds after the request.
  curActiveTime -= 1.0f;
  if (curActiveTime > 0.0f) return;
  std::erase_if(refs, [](const ObjectRef& r) { return !r; });
  if (refs.empty()) ReleaseNow();
  // Still valid means a live user was found, so another full round begins. After a release the
  // countdown stays at zero and the early return above skips this loader until a new request.
  if (AssetSystem::IsValid(handle)) curActiveTime = AssetManager::ActiveTime;
}

// Makes the object again if it has been destroyed. Without a current world it returns none, and a
// later call tries again.
GameObject* AssetManager::ManagerObject() {
  static ObjectRef ref;
  if (!ref && engine::World::CurrentOrNull()) {
    GameObject* go = GameObject::Create("AssetManager");
    GameObject::DontDestroyOnLoad(go);
    go->AddComponent<AssetManagerRunner>();
    ref = go;
  }
  return ref.Get();
}

AssetLoader& AssetManager::GetAssetLoader(const std::string& key) {
  ManagerObject();
  Maps& m = M();
  // Indexing inserts an empty slot for a new key, which is how a first request is recognised.
  auto& slot = m.key2AssetLoader[key];
  if (!slot) {
    slot = std::make_unique<AssetLoader>();
    slot->key = key;
    m.loaderOrder.clear();
    for (auto& [k, loader] : m.key2AssetLoader) m.loaderOrder.push_back(loader.get());
  }
  return *slot;
}

AssetLoader* AssetManager::FindAssetLoader(const std::string& key) {
  auto it = M().key2AssetLoader.find(key);
  return it == M().key2AssetLoader.end() ? nullptr : it->second.get();
}

SceneLoader& AssetManager::GetSceneLoader(const std::string& key) {
  ManagerObject();
  auto& slot = M().key2SceneLoader[key];
  if (!slot) {
    slot = std::make_unique<SceneLoader>();
    slot->key = key;
  }
  return *slot;
}

void AssetManager::InstantiateAsync(const std::string& key, std::function<void(GameObject*)> callback,
                                    GameObject* parent) {
  GetAssetLoader(key).InstantiateAsync(std::move(callback), parent);
}

void AssetManager::InstantiateAsyncByPool(const std::string& key, std::function<void(GameObject*)> callback,
                                          GameObject* parent) {
  const ObjectRef parentRef = parent;
  // The lambda borrows `key` and `callback` from this call, so it has to run before
  // GetObjectAsyncWith returns. The inner callback, which may run later, takes ownership of what
  // it needs.
  ObjectPool::GetObjectAsyncWith(
      key,
      [&key, &callback, parentRef](GameObject* pooled, ObjectPool::AddPool addPool) {
        if (pooled) {
          if (callback) callback(pooled);
          return;
        }
        GetAssetLoader(key).InstantiateAsync(
            [addPool = std::move(addPool), callback = std::move(callback)](GameObject* made) {
              // The new instance joins the pool before the caller gets it, so a callback that
              // hands it straight back finds it registered. A failed build skips the pool but
              // still calls back with none.
              if (made) addPool(made);
              if (callback) callback(made);
            },
            parentRef.Get());
      },
      parent);
}

void AssetManager::Release(GameObject* obj, float time) { ObjectPool::Release(obj, time); }

engine::AssetPtr AssetManager::LoadResource(const std::string& path) {
  auto& cache = M().key2Object;
  auto it = cache.find(path);
  if (it == cache.end()) it = cache.emplace(path, AssetSystem::LoadBuiltin(path)).first;
  return it->second;
}

void AssetManager::GetSpriteByAtlasAsync(const std::string& name, const std::string& atlasName,
                                         std::function<void(std::shared_ptr<const engine::Sprite>)> complete,
                                         GameObject* refGo) {
  const std::string key = "Assets/GameAssets/Atlas/" + atlasName + ".spriteatlas";
  // `refGo` becomes a user of the whole atlas, not of the sprite, so it is given up under the
  // atlas key. For the atlas name "Icons" that is "Assets/GameAssets/Atlas/Icons.spriteatlas".
  LoadAssetAsync<engine::SpriteAtlas>(
      key,
      [key, name, complete = std::move(complete)](std::shared_ptr<const engine::SpriteAtlas> atlas) {
        if (!atlas) {
          engine::Log::Error("找不到图集:{}", key);
          if (complete) complete(nullptr);
          return;
        }
        auto sprite = atlas->GetSprite(name);
        if (!sprite) engine::Log::Error("图集{}中不存在资源:{}", key, name);
        if (complete) complete(sprite);
      },
      refGo);
}

void AssetManager::LoadSceneAsync(const std::string& key, std::function<void()> callback,
                                  engine::LoadSceneMode mode, bool activateOnLoad, int priority) {
  SceneLoader& l = GetSceneLoader(key);
  if (engine::SceneLoads::IsValid(l.handle)) return;
  l.handle = engine::SceneLoads::Load(key, mode, activateOnLoad, priority);
  engine::SceneLoads::OnLoaded(l.handle,
                               [&l, activateOnLoad, callback = std::move(callback)](engine::HandleId h) {
                                 if (engine::SceneLoads::Failed(h)) {
                                   // Reported by the asset system; the key may be asked for again.
                                   engine::SceneLoads::Unload(h, nullptr);
                                   // Without this reset the validity check above would turn away
                                   // later requests for the key. The caller's callback is not run
                                   // on failure.
                                   l.handle = {};
                                   return;
                                 }
                                 l.sceneInstance = engine::SceneLoads::GetScene(h);
                                 // Without activation the callback runs as soon as the scene is
                                 // loaded; otherwise it is passed on to Activate.
                                 if (!activateOnLoad) {
                                   if (callback) callback();
                                   return;
                                 }
                                 engine::SceneLoads::Activate(h, callback);
                               });
}

// This overload hands over the scene once it is loaded and makes no Activate call of its own,
// whatever `activateOnLoad` says; the flag only goes to SceneLoads::Load.
void AssetManager::LoadSceneAsync(const std::string& key, std::function<void(engine::Scene)> callback,
                                  engine::LoadSceneMode mode, bool activateOnLoad, int priority) {
  SceneLoader& l = GetSceneLoader(key);
  if (engine::SceneLoads::IsValid(l.handle)) return;
  l.handle = engine::SceneLoads::Load(key, mode, activateOnLoad, priority);
  engine::SceneLoads::OnLoaded(l.handle, [&l, callback = std::move(callback)](engine::HandleId h) {
    if (engine::SceneLoads::Failed(h)) {
      engine::SceneLoads::Unload(h, nullptr);
      l.handle = {};
      return;
    }
    l.sceneInstance = engine::SceneLoads::GetScene(h);
    if (callback) callback(l.sceneInstance);
  });
}

void AssetManager::UnloadSceneAsync(const std::string& key, std::function<void()> callback) {
  auto it = M().key2SceneLoader.find(key);
  if (it == M().key2SceneLoader.end()) return;
  SceneLoader& l = *it->second;
  // The scene is recorded only when its load finishes, so a request to unload one that is still
  // loading is ignored.
  if (!engine::SceneLoads::IsValid(l.handle) || !l.sceneInstance.IsValid()) return;
  engine::SceneLoads::Unload(l.handle, std::move(callback));
  // Cleared at once rather than in the callback, so the key can be loaded again while the old
  // scene is still unloading.
  l.handle = {};
  l.sceneInstance = {};
}

void AssetManager::RemoveRefAndRelease(const std::string& key, GameObject* refGo) {
  if (!refGo) return;
  // Looks the loader up without creating one, so an unknown key leaves no empty loader behind.
  if (AssetLoader* l = FindAssetLoader(key)) l->RemoveRefAndRelease(refGo);
}

void AssetManager::RemoveRefAndReleaseByStartsWith(const std::string& prefix, GameObject* refGo) {
  if (!refGo) return;
  for (auto& [key, loader] : M().key2AssetLoader)
    if (key.starts_with(prefix)) loader->RemoveRefAndRelease(refGo);
}

void AssetManager::UnloadAsset(const std::string& key, bool force) {
  // Instances are listed as users of their template, parked ones included, so the pool is emptied
  // before Release looks at who is left.
  ObjectPool::Clear(key);
  if (AssetLoader* l = FindAssetLoader(key)) l->Release(force);
}

// The prefix is compared with the full key, and an empty prefix matches every loader. The walk
// relies on neither call adding or erasing a loader.
void AssetManager::UnloadAssetsByStartsWith(const std::string& prefix, bool force) {
  for (auto& [key, loader] : M().key2AssetLoader)
    if (key.starts_with(prefix)) {
      ObjectPool::Clear(key);
      loader->Release(force);
    }
}

// Covers the keyed asset loaders only; scenes and the built-in resource cache are left as they
// are.
void AssetManager::UnloadAllAsset(bool force) {
  ObjectPool::Clear();
  for (auto& [key, loader] : M().key2AssetLoader) loader->Release(force);
}

}  // namespace Ostrel
