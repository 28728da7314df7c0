#pragma once
// The game's door to its assets. Every asset is reached by its key
// ("Assets/GameAssets/UI/OrderDemand.prefab"); one loader per key counts which live scene
// objects use it, and an asset nothing has used for ActiveTime seconds is released (the
// check runs once a second on the persistent object "AssetManager"). Templates are
// instantiated directly or through the ObjectPool; level scenes load additively.
//
// A key that names no asset completes with none (the asset system logs the failure).
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/scene/Object.h"

namespace Ostrel {

class BaseAssetLoader {
 public:
  virtual ~BaseAssetLoader() = default;
  float curActiveTime = 10.0f;
  std::string key;
  std::vector<engine::ObjectRef> refs;  // users, each once

  // Adds `go` to the users unless it is none or already there.
  void TryAddRef(engine::GameObject* go);
  // `refGo` stops using the asset; releases it when nothing else does.
  void RemoveRefAndRelease(engine::GameObject* refGo);
  virtual void Release(bool force) = 0;
  virtual void OnePeerUpdateAssetLoader() = 0;
};

class AssetLoader final : public BaseAssetLoader {
 public:
  engine::HandleId handle;  // invalid until the first load, and again after release

  // Loads (or joins the load) and calls back with the asset, `go` then counting as a user.
  void LoadAssetAsync(std::function<void(const engine::AssetPtr&)> callback, engine::GameObject* go);
  void LoadAssetsAsync(std::function<void(const engine::AssetList&)> callback, engine::GameObject* go);
  // Blocks until loaded.
  engine::AssetPtr LoadAsset(engine::GameObject* go);
  // Starts the load; the answer can be awaited by a sequence.
  std::shared_ptr<struct PreloadWait> PreloadAssetAsync();
  // A new instance of the template under `parent`, counted as a user.
  void InstantiateAsync(std::function<void(engine::GameObject*)> callback, engine::GameObject* parent);
  engine::GameObject* Instantiate(engine::GameObject* parent);
  void Release(bool force) override;
  void OnePeerUpdateAssetLoader() override;

 private:
  void ReleaseNow();
  bool loadsAll_ = false;
};

struct PreloadWait {
  engine::HandleId handle;
  bool IsComplete() const {
    return !engine::AssetSystem::IsValid(handle) || engine::AssetSystem::IsDone(handle);
  }
};

class SceneLoader {
 public:
  engine::HandleId handle;  // the scene load; invalid when none is loaded or loading
  engine::Scene sceneInstance;
  std::string key;
};

class AssetManager {
 public:
  static constexpr float ActiveTime = 10.0f;

  template <class T>
  static void LoadAssetAsync(const std::string& key, std::function<void(std::shared_ptr<const T>)> callback,
                             engine::GameObject* refGo) {
    GetAssetLoader(key).LoadAssetAsync(
        [callback = std::move(callback)](const engine::AssetPtr& a) {
          if (callback) callback(engine::AssetAs<T>(a));
        },
        refGo);
  }
  template <class T>
  static void LoadAssetsAsync(const std::string& key,
                              std::function<void(std::vector<std::shared_ptr<const T>>)> callback,
                              engine::GameObject* refGo = nullptr) {
    GetAssetLoader(key).LoadAssetsAsync(
        [callback = std::move(callback)](const engine::AssetList& list) {
          std::vector<std::shared_ptr<const T>> out;
          for (const auto& a : list)
            if (auto t = engine::AssetAs<T>(a)) out.push_back(t);
          if (callback) callback(std::move(out));
        },
        refGo);
  }
  static void InstantiateAsync(const std::string& key, std::function<void(engine::GameObject*)> callback,
                               engine::GameObject* parent);
  static void InstantiateAsyncByPool(const std::string& key,
                                     std::function<void(engine::GameObject*)> callback,
                                     engine::GameObject* parent);
  // Hands an object back: pooled instances are parked after `time` seconds, other
  // objects destroyed after `time` seconds.
  static void Release(engine::GameObject* obj, float time = 0.0f);

  // From the built-in resources, cached for the rest of the run (a miss too).
  template <class T>
  static std::shared_ptr<const T> LoadAssetByResources(const std::string& path) {
    return engine::AssetAs<T>(LoadResource(path));
  }

  // The sprite `name` of the atlas "Assets/GameAssets/Atlas/<atlasName>.spriteatlas";
  // none (logged) when the atlas or the sprite is missing.
  static void GetSpriteByAtlasAsync(const std::string& name, const std::string& atlasName,
                                    std::function<void(std::shared_ptr<const engine::Sprite>)> complete,
                                    engine::GameObject* refGo);

  // Ignored (callback never called) while the key's scene is loaded or loading.
  static void LoadSceneAsync(const std::string& key, std::function<void()> callback,
                             engine::LoadSceneMode mode = engine::LoadSceneMode::Additive,
                             bool activateOnLoad = true, int priority = 100);
  static void LoadSceneAsync(const std::string& key, std::function<void(engine::Scene)> callback,
                             engine::LoadSceneMode mode, bool activateOnLoad, int priority);
  // Ignored (callback never called) when no scene of the key is recorded.
  static void UnloadSceneAsync(const std::string& key, std::function<void()> callback);

  static void RemoveRefAndRelease(const std::string& key, engine::GameObject* refGo);
  static void RemoveRefAndReleaseByStartsWith(const std::string& prefix, engine::GameObject* refGo);
  static void UnloadAsset(const std::string& key, bool force);
  static void UnloadAssetsByStartsWith(const std::string& prefix, bool force);
  static void UnloadAllAsset(bool force);

  static AssetLoader& GetAssetLoader(const std::string& key);
  static AssetLoader* FindAssetLoader(const std::string& key);
  static SceneLoader& GetSceneLoader(const std::string& key);

  // The persistent object "AssetManager" (made on first use).
  static engine::GameObject* ManagerObject();

 private:
  static engine::AssetPtr LoadResource(const std::string& path);
};

}  // namespace Ostrel
