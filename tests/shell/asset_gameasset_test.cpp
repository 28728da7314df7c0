/*
 * Writes small prefab, scene and atlas files, asks GameAsset for them by short key, then lets time
 * run with Seconds() and checks what arrived. Each load returns a handle at once, and its result
 * is read only after time has passed, so the order is write, request, wait, check.
 */
#include <gtest/gtest.h>

#include "../framework/asset_support.h"
#include "game/framework/ObjectPool.h"
#include "game/shell/GameAsset.h"

using engine::GameObject;

using GameAssetTest = AssetWorldTest;

TEST_F(GameAssetTest, ModelKeysAndPlacementOnArrival) {
  WritePrefab("GameAssets/Prefab/ch/npc3.prefab", "npc3");
  WritePrefab("GameAssets/Prefab/product/burger.prefab", "burger");
  auto npc = GameAsset::LoadNPCModel(3);
  GameObject* parent = GameObject::Create("Tray");
  auto product = GameAsset::LoadProductModel("burger", parent, false);
  Seconds(0.5);
  ASSERT_TRUE(npc->IsComplete());
  ASSERT_TRUE(npc->Result());
  EXPECT_EQ(npc->Result()->name(), "npc3");
  EXPECT_TRUE(Ostrel::ObjectPool::IsInUse(npc->Result()));
  ASSERT_TRUE(product->Result());
  EXPECT_EQ(product->Result()->transform().parent(), &parent->transform());
  EXPECT_EQ(product->Result()->transform().localScale(), engine::Vec3::One());
}

TEST_F(GameAssetTest, TimedEffectGoesBackToThePool) {
  WritePrefab("GameAssets/Fx/fx_caidai.prefab", "fx_caidai");
  auto fx = GameAsset::LoadFx("fx_caidai", 3, nullptr);
  Seconds(0.5);
  ASSERT_TRUE(fx->Result());
  // The raw pointer stays usable after the effect ends because the object is deactivated and
  // parked in the pool, not destroyed.
  GameObject* go = fx->Result();
  // The effect lasts 3 seconds: at 0.5 + 2 = 2.5 it must still show, and at 3.5 it must be gone,
  // even if its time only began on arrival within the first 0.5.
  Seconds(2);
  EXPECT_TRUE(go->activeSelf());
  Seconds(1);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(Ostrel::ObjectPool::ParkedCount("Assets/GameAssets/Fx/fx_caidai.prefab"), 1);
}

TEST_F(GameAssetTest, LevelSceneLoadsAndUnloadsByItsMapKey) {
  // The key is static and outlives a test, so it is emptied to make the first unload find no
  // level.
  GameAsset::curLevelKey.clear();
  auto none = GameAsset::UnloadCurLevelScene();
  Write("GameAssets/Scene/Map1.scene", R"({"kind":"scene","nodes":[{"name":"Shop"}]})");
  auto load = GameAsset::LoadLevelScene("Map1");
  // The key is set by the request itself, before any time passes.
  EXPECT_EQ(GameAsset::curLevelKey, "Map1");
  Seconds(1);
  EXPECT_TRUE(load->IsComplete());
  EXPECT_TRUE(GameObject::Find("Shop"));
  auto unload = GameAsset::UnloadCurLevelScene();
  Seconds(1);
  EXPECT_TRUE(unload->IsComplete());
  EXPECT_FALSE(GameObject::Find("Shop"));
  EXPECT_FALSE(none->IsComplete());  // nothing was loaded when it was asked
}

namespace {
// Stands in for the screens' image: what the sprite setters need of one.
class FakeImage : public engine::Component {
 public:
  // The setter accepts this local type, so it is generic and finds these methods by name.
  void SetSprite(std::shared_ptr<const engine::Sprite> s) { sprite = std::move(s); }
  void SetNativeSize() { nativeSized = true; }
  std::shared_ptr<const engine::Sprite> sprite;
  bool nativeSized = false;
};
}  // namespace

TEST_F(GameAssetTest, SpriteSettersHideTheImageUntilTheSpriteArrives) {
  Write("GameAssets/Atlas/GameFlowAtlas.spriteatlas",
        R"({"kind":"atlas","version":1,"sprites":[{"name":"icon_gold","shape":"circle","size":[40,40]}]})");
  auto* image = GameObject::Create("Icon")->AddComponent<FakeImage>();
  auto handle = GameAsset::SetSprite(image, "icon_gold", true);
  // No time has passed since the request, so the hiding happens inside the call.
  EXPECT_FALSE(image->enabled());
  Seconds(0.5);
  EXPECT_TRUE(image->enabled());
  ASSERT_TRUE(image->sprite);
  EXPECT_EQ(image->sprite->spriteName(), "icon_gold");
  EXPECT_TRUE(image->nativeSized);
  EXPECT_EQ(handle->Result(), image->sprite);
}
