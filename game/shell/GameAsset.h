#pragma once
// The one place that turns the game's short names (level maps, effects, products, models,
// equipment) into asset keys and asks the AssetManager for them. Every function answers
// a load handle that can be waited on and released.
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/scene/Object.h"
#include "game/config/ConfigEnums.h"
#include "game/framework/AssetManager.h"
#include "game/framework/LoadHandle.h"

// An image the sprite setters can fill: a component with a sprite and a native size.
template <class T>
concept SpriteImage = requires(T& image, std::shared_ptr<const engine::Sprite> s) {
  image.SetSprite(s);
  image.SetNativeSize();
  image.SetEnabled(true);
};

class GameAsset {
 public:
  using ObjectHandle = std::shared_ptr<Ostrel::LoadHandle<engine::GameObject*>>;
  using SpriteHandle = std::shared_ptr<Ostrel::LoadHandle<std::shared_ptr<const engine::Sprite>>>;

  // The scene files' extension.
  static constexpr const char* SceneExtension = ".scene";
  static std::string curLevelKey;

  static std::string SceneKey(const std::string& key) {
    return "Assets/GameAssets/Scene/" + key + SceneExtension;
  }

  // Additive, activated on load, priority 100; sets curLevelKey.
  static std::shared_ptr<Ostrel::LoadHandle<void>> LoadLevelScene(const std::string& key);
  static std::shared_ptr<Ostrel::LoadHandle<engine::Scene>> LoadLevelScene2(const std::string& key);
  // Before any level scene was loaded: nothing happens and the handle never completes.
  static std::shared_ptr<Ostrel::LoadHandle<void>> UnloadCurLevelScene();

  // The image is hidden until the sprite arrives, then shown with it.
  template <SpriteImage Image>
  static SpriteHandle SetBigMap(Image* image, const std::string& key);
  static SpriteHandle LoadSprite(const std::string& key, engine::GameObject* refGo);
  template <SpriteImage Image>
  static SpriteHandle SetSprite(Image* image, const std::string& key, bool isSetNativeSize);

  // Pooled effect under `parent`, placed at its origin with scale 1 on arrival and handed
  // back destroyTime seconds (scaled) later.
  static ObjectHandle LoadFx(const std::string& key, float destroyTime, engine::GameObject* parent);
  // The same, also with rotation reset, and kept until released.
  static ObjectHandle LoadFx(const std::string& key, engine::GameObject* parent);
  static ObjectHandle LoadPreOpenObj(engine::GameObject* parent);
  static ObjectHandle LoadPreTimeUI();
  static ObjectHandle LoadOrderDemand();
  static ObjectHandle LoadOrderDemands();
  static ObjectHandle LoadNPCModel(int ID);
  static ObjectHandle LoadNPCCarModel();
  static ObjectHandle LoadCHModel(int ID);
  // Unless isSetInitValue, placed at the parent's origin, scale 1, no rotation on arrival.
  static ObjectHandle LoadProductModel(const std::string& name, engine::GameObject* parent,
                                       bool isSetInitValue);
  // The slot type does not enter the key.
  static ObjectHandle LoadEquipment(EquipmentType type, const std::string& name, engine::GameObject* parent);
  static ObjectHandle LoadBoostGuide();

 private:
  static ObjectHandle Pooled(const std::string& key, engine::GameObject* parent, bool resetPlacement,
                             bool resetRotation, float releaseAfter);
  static void LoadAtlasSprite(const std::string& key, engine::GameObject* refGo,
                              std::function<void(std::shared_ptr<const engine::Sprite>)> then);
};

template <SpriteImage Image>
GameAsset::SpriteHandle GameAsset::SetBigMap(Image* image, const std::string& key) {
  auto handle = Ostrel::LoadHandle<std::shared_ptr<const engine::Sprite>>::Make();
  if (!image) return handle;
  image->SetEnabled(false);
  const engine::Ref<Image> ref(image);
  auto done = handle->Completion();
  Ostrel::AssetManager::LoadAssetAsync<engine::Sprite>(
      "Assets/GameAssets/BigMap/" + key + ".jpg",
      [ref, done](std::shared_ptr<const engine::Sprite> s) {
        if (Image* img = ref.Get()) {
          img->SetSprite(s);
          img->SetEnabled(true);
        }
        done(s);
      },
      &image->gameObject());
  return handle;
}

template <SpriteImage Image>
GameAsset::SpriteHandle GameAsset::SetSprite(Image* image, const std::string& key, bool isSetNativeSize) {
  auto handle = Ostrel::LoadHandle<std::shared_ptr<const engine::Sprite>>::Make();
  if (!image) return handle;
  image->SetEnabled(false);
  const engine::Ref<Image> ref(image);
  auto done = handle->Completion();
  LoadAtlasSprite(key, &image->gameObject(),
                  [ref, done, isSetNativeSize](std::shared_ptr<const engine::Sprite> s) {
                    if (Image* img = ref.Get()) {
                      img->SetSprite(s);
                      if (isSetNativeSize) img->SetNativeSize();
                      img->SetEnabled(true);
                    }
                    done(s);
                  });
  return handle;
}
