/*
 * Loaders make a handle, start an AssetManager request whose callback completes that handle, and
 * return it to the caller. Prefab loaders all go through Pooled and differ in key, parent,
 * placement resets and release time. Sprites by short name go through LoadAtlasSprite. The level
 * scene functions share curLevelKey: a load writes it and the unload reads it to know which scene
 * to drop.
 */
#include "game/shell/GameAsset.h"

#include <fmt/format.h>

#include "engine/core/RunState.h"

using engine::GameObject;
using Ostrel::AssetManager;
using Ostrel::LoadHandle;

std::string GameAsset::curLevelKey;

namespace {
// After a run-state reset no level counts as loaded, so an unload asks for nothing until the next
// load sets the key.
const engine::RunStateReset kForget{"GameAsset", [] { GameAsset::curLevelKey.clear(); }};
}

std::shared_ptr<LoadHandle<void>> GameAsset::LoadLevelScene(const std::string& key) {
  auto handle = LoadHandle<void>::Make();
  // The key changes when the load is requested, not when it finishes. Unload the old level before
  // loading the next one, since afterwards UnloadCurLevelScene targets the new scene.
  curLevelKey = key;
  AssetManager::LoadSceneAsync(SceneKey(key), handle->Completion(), engine::LoadSceneMode::Additive, true,
                               100);
  return handle;
}

std::shared_ptr<LoadHandle<engine::Scene>> GameAsset::LoadLevelScene2(const std::string& key) {
  auto handle = LoadHandle<engine::Scene>::Make();
  curLevelKey = key;
  // The completion is wrapped in a function that takes a scene, so the waiter receives the loaded
  // scene and not just a signal.
  AssetManager::LoadSceneAsync(SceneKey(key), std::function<void(engine::Scene)>(handle->Completion()),
                               engine::LoadSceneMode::Additive, true, 100);
  return handle;
}

std::shared_ptr<LoadHandle<void>> GameAsset::UnloadCurLevelScene() {
  auto handle = LoadHandle<void>::Make();
  // The key is read but not cleared, so it still names the last requested level afterwards.
  if (!curLevelKey.empty()) AssetManager::UnloadSceneAsync(SceneKey(curLevelKey), handle->Completion());
  return handle;
}

void GameAsset::LoadAtlasSprite(const std::string& key, GameObject* refGo,
                                std::function<void(std::shared_ptr<const engine::Sprite>)> then) {
  // LoadSprite and SetSprite both look their key up in this one atlas; SetBigMap bypasses it and
  // loads a separate image per key.
  AssetManager::GetSpriteByAtlasAsync(key, "GameFlowAtlas", std::move(then), refGo);
}

GameAsset::SpriteHandle GameAsset::LoadSprite(const std::string& key, GameObject* refGo) {
  auto handle = LoadHandle<std::shared_ptr<const engine::Sprite>>::Make();
  LoadAtlasSprite(key, refGo, handle->Completion());
  return handle;
}

// resetRotation counts only together with resetPlacement. A negative releaseAfter means the object
// is kept until someone releases it; zero or more schedules its return to the pool.
GameAsset::ObjectHandle GameAsset::Pooled(const std::string& key, GameObject* parent, bool resetPlacement,
                                          bool resetRotation, float releaseAfter) {
  auto handle = LoadHandle<GameObject*>::Make();
  // The callback holds the handle itself (as Completion's function would): one function
  // made per call instead of two.
  AssetManager::InstantiateAsyncByPool(
      key,
      [handle, resetPlacement, resetRotation, releaseAfter](GameObject* go) {
        // A pooled object may still carry the transform of its last use, so callers that need a
        // known placement ask for the reset.
        if (go && resetPlacement) {
          go->transform().SetLocalPosition(engine::Vec3::Zero());
          go->transform().SetLocalScale(engine::Vec3::One());
          if (resetRotation) go->transform().SetLocalRotation(engine::Quat::Identity());
        }
        if (go && releaseAfter >= 0.0f) AssetManager::Release(go, releaseAfter);
        // This runs for a null object too, so a waiter is told of a failed load instead of waiting
        // on. Placement and release are settled before the waiter sees the object.
        handle->Complete(go);
      },
      parent);
  return handle;
}

GameAsset::ObjectHandle GameAsset::LoadFx(const std::string& key, float destroyTime, GameObject* parent) {
  // The max keeps a negative destroyTime from being read as Pooled's "keep" mark: -1 becomes 0,
  // which still schedules the release.
  return Pooled("Assets/GameAssets/Fx/" + key + ".prefab", parent, true, false, std::max(destroyTime, 0.0f));
}

GameAsset::ObjectHandle GameAsset::LoadFx(const std::string& key, GameObject* parent) {
  return Pooled("Assets/GameAssets/Fx/" + key + ".prefab", parent, true, true, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadPreOpenObj(GameObject* parent) {
  return Pooled("Assets/GameAssets/Prefab/fx_cardbox.prefab", parent, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadPreTimeUI() {
  return Pooled("Assets/GameAssets/UI/ReckonTime.prefab", nullptr, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadOrderDemand() {
  return Pooled("Assets/GameAssets/UI/OrderDemand.prefab", nullptr, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadOrderDemands() {
  return Pooled("Assets/GameAssets/UI/OrderDemands.prefab", nullptr, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadNPCModel(int ID) {
  // ID 3 gives "Assets/GameAssets/Prefab/ch/npc3.prefab"; LoadCHModel uses the same folder with
  // the prefix "ch", so the two ID ranges do not collide.
  return Pooled(fmt::format("Assets/GameAssets/Prefab/ch/npc{0}.prefab", ID), nullptr, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadNPCCarModel() {
  return Pooled("Assets/GameAssets/Prefab/ch/car.prefab", nullptr, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadCHModel(int ID) {
  return Pooled(fmt::format("Assets/GameAssets/Prefab/ch/ch{0}.prefab", ID), nullptr, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadProductModel(const std::string& name, GameObject* parent,
                                                    bool isSetInitValue) {
  // The flag is inverted on its way in: true leaves the transform as it arrives, false resets
  // position, scale and rotation together.
  return Pooled("Assets/GameAssets/Prefab/product/" + name + ".prefab", parent, !isSetInitValue,
                !isSetInitValue, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadEquipment(EquipmentType /*type*/, const std::string& name,
                                                 GameObject* parent) {
  return Pooled("Assets/GameAssets/equipment/" + name + ".prefab", parent, false, false, -1.0f);
}

GameAsset::ObjectHandle GameAsset::LoadBoostGuide() {
  return Pooled("Assets/GameAssets/UI/BoostGuide.prefab", nullptr, false, false, -1.0f);
}
