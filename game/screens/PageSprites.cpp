/*
 * Puts a named sprite on an object's Image, directly if it is already shown and otherwise when its
 * load finishes.
 */
#include "game/screens/PageSprites.h"

#include "engine/ui/Widgets.h"
#include "game/shell/GameAsset.h"

void PageSprites::Set(engine::GameObject* go, const std::string& sprite, bool nativeSize,
                      bool hideUntilLoaded) {
  auto* image = go ? go->GetComponent<engine::ui::Image>() : nullptr;
  if (!image) return;
  if (sprite.empty()) {
    image->sprite = nullptr;
    return;
  }
  if (image->sprite && image->sprite->spriteName() == sprite) {
    if (nativeSize) image->SetNativeSize();
    image->SetEnabled(true);
    return;
  }
  if (hideUntilLoaded) image->SetEnabled(false);
  const engine::Ref<engine::ui::Image> ref(image);
  GameAsset::LoadSprite(sprite, go)->Wait([ref, nativeSize](std::shared_ptr<const engine::Sprite> s) {
    engine::ui::Image* img = ref.Get();
    // The image may have gone during the load. After a failed load the old sprite stays, and an
    // image hidden for loading remains hidden.
    if (!img || !s) return;
    img->sprite = std::move(s);
    if (nativeSize) img->SetNativeSize();
    img->SetEnabled(true);
  });
}
