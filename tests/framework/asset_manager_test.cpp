/*
 * Drives asset requests, instance pooling, scene loading and load handles over files written to a
 * temporary folder, with the frames stepped by hand. A request takes a key and a callback, often
 * with an owning object; stepping frames lets the load finish, and the test then checks what the
 * callback got, whether the loader's handle is still valid, or how many instances are parked.
 * "Assets/" in a key stands for the temporary folder, so "Assets/GameAssets/Config/a.json" is what
 * was written as "GameAssets/Config/a.json". Expiry checks fall a little before or after the ten
 * seconds, not exactly on them.
 */
#include <gtest/gtest.h>

#include "asset_support.h"
#include "engine/core/Log.h"
#include "game/framework/AssetManager.h"
#include "game/framework/LoadHandle.h"
#include "game/framework/ObjectPool.h"

using engine::AssetSystem;
using engine::GameObject;
using engine::ObjectRef;
using engine::TextAsset;
using Ostrel::AssetManager;
using Ostrel::LoadHandle;
using Ostrel::ObjectPool;

using AssetManagerTest = AssetWorldTest;

TEST_F(AssetManagerTest, ConcurrentRequestsShareOneLoadAndCallBackInOrder) {
  Write("GameAssets/Config/shared.json", "{}");
  const std::string key = "Assets/GameAssets/Config/shared.json";
  std::vector<int> order;
  AssetManager::LoadAssetAsync<TextAsset>(
      key, [&](auto a) { order.push_back(a ? 1 : -1); }, nullptr);
  AssetManager::LoadAssetAsync<TextAsset>(
      key, [&](auto a) { order.push_back(a ? 2 : -2); }, nullptr);
  // Neither callback may run inside its own request. The two frames below finish the load, and a
  // failed one would show -1 and -2 instead.
  EXPECT_TRUE(order.empty());
  Frame();
  Frame();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(AssetSystem::FilesRead(), 1);
  // Asked for as the wrong type: the callback gets none.
  bool gotNone = false;
  // The key is already loaded, so the answer comes inside this call, with no frame stepped before
  // the check.
  AssetManager::LoadAssetAsync<engine::Prefab>(
      key, [&](auto p) { gotNone = !p; }, nullptr);
  EXPECT_TRUE(gotNone);
}

TEST_F(AssetManagerTest, MissingKeyCallsBackWithNone) {
  engine::LogCapture log;
  bool called = false;
  // The flag turns true only if the callback runs and gets nothing, so a callback that is never
  // called fails the test too.
  AssetManager::LoadAssetAsync<TextAsset>(
      "Assets/GameAssets/none.json", [&](auto a) { called = !a; }, nullptr);
  Seconds(0.5);
  EXPECT_TRUE(called);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Assets/GameAssets/none.json"));
}

TEST_F(AssetManagerTest, UnusedAssetIsReleasedTenSecondsAfterTheLastRequest) {
  Write("GameAssets/Config/a.json", "A");
  Write("GameAssets/Config/b.json", "B");
  // The key is a folder here: one request gathers both files into a single list, and one loader
  // handle covers them.
  const std::string key = "Assets/GameAssets/Config";
  size_t count = 0;
  AssetManager::LoadAssetsAsync<TextAsset>(key, [&](auto list) { count = list.size(); });
  Seconds(0.5);
  EXPECT_EQ(count, 2u);
  // Held by reference across the release: the loader must outlive its handle, since the last check
  // reads it after the handle has gone invalid.
  auto& loader = AssetManager::GetAssetLoader(key);
  Seconds(5);
  // A new request restarts the countdown.
  AssetManager::LoadAssetsAsync<TextAsset>(key, [](auto) {});
  // The requests came at 0 and 5.5 seconds. At 14.5 the second is 9 seconds old, so the handle
  // lives, though the first is long past ten; at 16 the second is 10.5 seconds old and the handle
  // is gone.
  Seconds(9);
  EXPECT_TRUE(AssetSystem::IsValid(loader.handle));
  Seconds(1.5);
  EXPECT_FALSE(AssetSystem::IsValid(loader.handle));
}

// Keys first asked for while the countdown is already running get their own countdown.
TEST_F(AssetManagerTest, KeysLoadedLaterAreReleasedOnTheirOwnClock) {
  Write("GameAssets/Config/early.json", "E");
  Write("GameAssets/Config/late.json", "L");
  Write("GameAssets/Config/middle.json", "M");
  AssetManager::LoadAssetAsync<TextAsset>(
      "Assets/GameAssets/Config/middle.json", [](auto) {}, nullptr);
  Seconds(4);
  AssetManager::LoadAssetAsync<TextAsset>(
      "Assets/GameAssets/Config/late.json", [](auto) {}, nullptr);
  AssetManager::LoadAssetAsync<TextAsset>(
      "Assets/GameAssets/Config/early.json", [](auto) {}, nullptr);
  Seconds(0.5);
  // Looks the loader up afresh on each call, which must also work for a key whose asset has been
  // released.
  auto valid = [](const char* key) {
    return AssetSystem::IsValid(
        AssetManager::GetAssetLoader(std::string("Assets/GameAssets/Config/") + key).handle);
  };
  EXPECT_TRUE(valid("middle.json") && valid("late.json") && valid("early.json"));
  // The clock reads 11: middle is 11 seconds old, the other two are 7. A single countdown
  // restarted at 4 would still hold middle, and one never restarted would have dropped all three.
  // Four more seconds bring late and early to 11 as well.
  Seconds(6.5);
  EXPECT_FALSE(valid("middle.json"));
  EXPECT_TRUE(valid("late.json") && valid("early.json"));
  Seconds(4);
  EXPECT_FALSE(valid("late.json") || valid("early.json"));
}

TEST_F(AssetManagerTest, AtlasStaysWhileItsImageObjectLivesAndGoesAtTheNextCheck) {
  Write("GameAssets/Atlas/GameFlowAtlas.spriteatlas",
        R"({"kind":"atlas","version":1,"sprites":[{"name":"coin","emoji":"🪙"}]})");
  GameObject* image = GameObject::Create("Image");
  std::shared_ptr<const engine::Sprite> sprite;
  // The image is passed as the owner, so its lifetime, not the age of the request, decides how
  // long the atlas stays.
  AssetManager::GetSpriteByAtlasAsync(
      "coin", "GameFlowAtlas", [&](auto s) { sprite = s; }, image);
  Frame();
  Frame();
  ASSERT_TRUE(sprite);
  auto& loader = AssetManager::GetAssetLoader("Assets/GameAssets/Atlas/GameFlowAtlas.spriteatlas");
  Seconds(25);
  EXPECT_TRUE(AssetSystem::IsValid(loader.handle));
  GameObject::Destroy(image);
  // The test still holds the sprite pointer here, so holding a sprite does not keep the atlas's
  // handle valid.
  Seconds(10.5);
  EXPECT_FALSE(AssetSystem::IsValid(loader.handle));

  engine::LogCapture log;
  // Starts out non-empty, so finding it empty later proves that the callback ran and delivered
  // nothing.
  std::shared_ptr<const engine::Sprite> none = sprite;
  AssetManager::GetSpriteByAtlasAsync(
      "gem", "GameFlowAtlas", [&](auto s) { none = s; }, nullptr);
  AssetManager::GetSpriteByAtlasAsync(
      "gem", "NoAtlas", [](auto) {}, nullptr);
  Seconds(0.5);
  EXPECT_FALSE(none);
  EXPECT_TRUE(log.Contains("图集Assets/GameAssets/Atlas/GameFlowAtlas.spriteatlas中不存在资源:gem"));
  EXPECT_TRUE(log.Contains("找不到图集:Assets/GameAssets/Atlas/NoAtlas.spriteatlas"));
}

TEST_F(AssetManagerTest, ReleaseOfAnAssetInUseNeedsForce) {
  WritePrefab("GameAssets/UI/OrderDemand.prefab", "OrderDemand");
  const std::string key = "Assets/GameAssets/UI/OrderDemand.prefab";
  GameObject* inst = nullptr;
  AssetManager::InstantiateAsync(
      key, [&](GameObject* go) { inst = go; }, nullptr);
  Seconds(0.5);
  ASSERT_TRUE(inst);
  EXPECT_TRUE(inst->transform().Find("Body"));
  auto& loader = AssetManager::GetAssetLoader(key);
  engine::LogCapture log;
  // The instance made above is still alive, so an unforced release is refused: it logs the asset's
  // name and leaves the handle as it was.
  loader.Release(false);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "资源正在使用中:OrderDemand"));
  EXPECT_TRUE(AssetSystem::IsValid(loader.handle));
  // Forcing ignores the living instance, and it empties the list of references along with the
  // handle.
  loader.Release(true);
  EXPECT_FALSE(AssetSystem::IsValid(loader.handle));
  EXPECT_TRUE(loader.refs.empty());
}

TEST_F(AssetManagerTest, PooledInstantiationReusesAParkedInstanceAtOnce) {
  WritePrefab("GameAssets/Fx/fx_a.prefab", "fx_a");
  const std::string key = "Assets/GameAssets/Fx/fx_a.prefab";
  GameObject* parent = GameObject::Create("Parent");
  GameObject* first = nullptr;
  AssetManager::InstantiateAsyncByPool(
      key, [&](GameObject* go) { first = go; }, parent);
  // Nothing is parked under this key yet, so the first request has to wait for the prefab to load.
  EXPECT_FALSE(first);
  Seconds(0.5);
  ASSERT_TRUE(first);
  EXPECT_TRUE(ObjectPool::IsInUse(first));
  EXPECT_EQ(first->transform().parent(), &parent->transform());
  // Releasing parks the instance inactive instead of destroying it, so the pointer can still be
  // compared with the second result below.
  AssetManager::Release(first, 0);
  EXPECT_FALSE(first->activeSelf());

  GameObject* second = nullptr;
  AssetManager::InstantiateAsyncByPool(
      key, [&](GameObject* go) { second = go; }, parent);
  EXPECT_EQ(second, first);  // called back before returning, with the same object
  EXPECT_TRUE(second->activeSelf());
}

TEST_F(AssetManagerTest, LoadHandleReleasedBeforeCompletionStillFeedsItsWaitersThenPools) {
  WritePrefab("GameAssets/UI/ReckonTime.prefab", "ReckonTime");
  const std::string key = "Assets/GameAssets/UI/ReckonTime.prefab";
  auto handle = LoadHandle<GameObject*>::Make();
  AssetManager::InstantiateAsyncByPool(key, handle->Completion(), nullptr);
  std::vector<std::string> seen;
  // The name is copied while the callback has the instance in hand; afterwards the handle no
  // longer gives it out.
  handle->Wait([&](GameObject* go) { seen.push_back(go ? go->name() : "none"); });
  // Releasing before the load is done must not cancel it. The release is remembered, the waiter is
  // served first, and only then does the instance go to the pool.
  handle->Release();
  handle->Release();  // once only
  EXPECT_FALSE(handle->IsComplete());
  Seconds(0.5);
  ASSERT_TRUE(handle->IsComplete());
  EXPECT_EQ(seen, (std::vector<std::string>{"ReckonTime"}));
  // Complete, yet without a result, because the instance has been handed back. The count of 1 also
  // shows that the second release parked nothing more.
  EXPECT_EQ(handle->Result(), nullptr);
  EXPECT_EQ(ObjectPool::ParkedCount(key), 1);

  // A completed handle calls later waiters at once.
  auto done = LoadHandle<GameObject*>::Make();
  // The instance parked above is reused, so the completion runs inside this call and no frame is
  // needed.
  AssetManager::InstantiateAsyncByPool(key, done->Completion(), nullptr);
  ASSERT_TRUE(done->IsComplete());
  bool now = false;
  done->Wait([&](GameObject*) { now = true; });
  EXPECT_TRUE(now);
  // A completion with none queues the waiter for good.
  auto empty = LoadHandle<GameObject*>::Make();
  empty->Completion()(nullptr);
  bool never = false;
  empty->Wait([&](GameObject*) { never = true; });
  // Being complete does not by itself promise that a waiter is called: with an empty result it
  // stays queued.
  EXPECT_TRUE(empty->IsComplete());
  EXPECT_FALSE(never);
}

TEST_F(AssetManagerTest, SceneLoadsOnceUnloadsAndCanLoadAgain) {
  Write("GameAssets/Scene/Level1.scene", R"({"kind":"scene","nodes":[{"name":"LevelRoot"}]})");
  const std::string key = "Assets/GameAssets/Scene/Level1.scene";
  int loads = 0;
  AssetManager::LoadSceneAsync(key, [&] { ++loads; });
  AssetManager::LoadSceneAsync(key, [&] { loads += 100; });  // ignored while loading
  Seconds(1);
  // Had the second request's callback run as well, this would be 101.
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(GameObject::Find("LevelRoot"));
  bool unloaded = false;
  AssetManager::UnloadSceneAsync(key, [&] { unloaded = true; });
  AssetManager::UnloadSceneAsync(key, [&] { ADD_FAILURE() << "second unload must be ignored"; });
  Seconds(1);
  EXPECT_TRUE(unloaded);
  EXPECT_FALSE(GameObject::Find("LevelRoot"));
  // After the unload the key is free again, so this request runs a full load instead of being
  // ignored like the repeat above.
  AssetManager::LoadSceneAsync(key, [&] { ++loads; });
  Seconds(1);
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(GameObject::Find("LevelRoot"));
}

TEST_F(AssetManagerTest, BuiltinResourcesAreCachedEvenWhenMissing) {
  Write("Resources/Sound/click.txt", "one");
  auto a = AssetManager::LoadAssetByResources<TextAsset>("Sound/click");
  ASSERT_TRUE(a);
  Write("Resources/Sound/click.txt", "two");
  // The file now says "two", so getting "one" shows that the answer came from the cache and not
  // from disk.
  EXPECT_EQ(AssetManager::LoadAssetByResources<TextAsset>("Sound/click")->text(), "one");
  EXPECT_FALSE(AssetManager::LoadAssetByResources<TextAsset>("Sound/missing"));
}

TEST_F(AssetManagerTest, RefRemovalAndUnloadsByPrefix) {
  Write("GameAssets/Config/x.json", "X");
  Write("GameAssets/Config/y.json", "Y");
  WritePrefab("GameAssets/Fx/fx_b.prefab", "fx_b");
  GameObject* user = GameObject::Create("User");
  AssetManager::LoadAssetAsync<TextAsset>(
      "Assets/GameAssets/Config/x.json", [](auto) {}, user);
  AssetManager::LoadAssetAsync<TextAsset>(
      "Assets/GameAssets/Config/y.json", [](auto) {}, user);
  GameObject* fx = nullptr;
  AssetManager::InstantiateAsyncByPool(
      "Assets/GameAssets/Fx/fx_b.prefab", [&](GameObject* go) { fx = go; }, nullptr);
  Seconds(0.5);
  ASSERT_TRUE(fx);
  auto& x = AssetManager::GetAssetLoader("Assets/GameAssets/Config/x.json");
  auto& y = AssetManager::GetAssetLoader("Assets/GameAssets/Config/y.json");
  AssetManager::RemoveRefAndRelease("Assets/GameAssets/Config/x.json", nullptr);  // none: ignored
  EXPECT_TRUE(AssetSystem::IsValid(x.handle));
  // With the right owner the references under the prefix are dropped and both handles go at once,
  // with no countdown and no frame in between.
  AssetManager::RemoveRefAndReleaseByStartsWith("Assets/GameAssets/Config/", user);
  EXPECT_FALSE(AssetSystem::IsValid(x.handle));
  EXPECT_FALSE(AssetSystem::IsValid(y.handle));

  // Unloading the effect's key clears its parked instance, then (forced) the template.
  AssetManager::Release(fx, 0);
  EXPECT_EQ(ObjectPool::ParkedCount("Assets/GameAssets/Fx/fx_b.prefab"), 1);
  AssetManager::UnloadAssetsByStartsWith("Assets/GameAssets/Fx/", true);
  EXPECT_EQ(ObjectPool::ParkedCount("Assets/GameAssets/Fx/fx_b.prefab"), 0);
  EXPECT_FALSE(AssetSystem::IsValid(AssetManager::GetAssetLoader("Assets/GameAssets/Fx/fx_b.prefab").handle));
}

namespace {
// Waits in a sequence for a pooled instance, as the game's step sequences do.
class Waiter : public engine::Component {
 public:
  // The handle is taken by value so that the coroutine's own frame shares ownership of it across
  // the wait; a reference could dangle once the caller returns.
  engine::Sequence Run(std::shared_ptr<LoadHandle<GameObject*>> handle) {
    co_await Ostrel::Until(handle);
    got = handle->Result();
  }
  GameObject* got = nullptr;
};
}  // namespace

TEST_F(AssetManagerTest, SequenceWaitsForALoadHandle) {
  WritePrefab("GameAssets/UI/BoostGuide.prefab", "BoostGuide");
  auto handle = LoadHandle<GameObject*>::Make();
  AssetManager::InstantiateAsyncByPool("Assets/GameAssets/UI/BoostGuide.prefab", handle->Completion(),
                                       nullptr);
  auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
  waiter->StartSequence(waiter->Run(handle));
  // Starting the sequence only brings it to its wait, since the prefab cannot arrive before a
  // frame is stepped.
  EXPECT_FALSE(waiter->got);
  Seconds(1);
  ASSERT_TRUE(waiter->got);
  EXPECT_EQ(waiter->got->name(), "BoostGuide");
}
