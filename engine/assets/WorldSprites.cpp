/*
 * Supplies sprite images by atlas and sprite name, loading what is asked for on first use. Find
 * blocks until an atlas is read, then converts the sprite with ImageOf and caches the outcome at
 * both levels, failures included, so a missing name costs one lookup and one warning. Atlas
 * handles are held until the source is destroyed, which releases them.
 */
#include "engine/assets/WorldSprites.h"

#include <map>
#include <optional>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// A Png sprite without a texture falls through to the last branch and is drawn as a shape in its
// colour.
SpriteImage ImageOf(const Sprite& s) {
  SpriteImage image;
  if (s.source() == scenefile::SpriteSource::Emoji) {
    image.kind = SpriteImage::Kind::Emoji;
    image.emoji = s.desc().emoji;
  } else if (s.source() == scenefile::SpriteSource::Png && s.texture()) {
    image.kind = SpriteImage::Kind::Image;
    image.surface = s.texture()->surface();
    image.rect = s.rect();
  } else {
    image.kind = SpriteImage::Kind::Shape;
    image.color = s.desc().color;
  }
  return image;
}

class AtlasSprites final : public SpriteSource {
 public:
  AtlasSprites() = default;
  // A copy would release the same handles a second time in its destructor.
  AtlasSprites(const AtlasSprites&) = delete;
  AtlasSprites& operator=(const AtlasSprites&) = delete;
  ~AtlasSprites() override {
    for (auto& [name, a] : atlases_) AssetSystem::Release(a.handle);
  }

  const SpriteImage* Find(const std::string& atlas, const std::string& sprite) override {
    auto it = atlases_.find(atlas);
    if (it == atlases_.end()) {
      // A missing atlas stays none, reported once.
      Atlas a;
      a.handle = AssetSystem::Load("Assets/GameAssets/Atlas/" + atlas + ".spriteatlas");
      AssetSystem::WaitForCompletion(a.handle);
      a.atlas = AssetAs<SpriteAtlas>(AssetSystem::Result(a.handle));
      if (!a.atlas) Log::Warning("world renderer: no sprite atlas \"{}\"", atlas);
      it = atlases_.emplace(atlas, std::move(a)).first;
    }
    Atlas& a = it->second;
    if (!a.atlas) return nullptr;
    auto found = a.sprites.find(sprite);
    if (found == a.sprites.end()) {
      std::optional<SpriteImage> image;
      if (auto s = a.atlas->GetSprite(sprite))
        image = ImageOf(*s);
      else
        Log::Warning("world renderer: no sprite \"{}\" in the atlas \"{}\"", sprite, atlas);
      found = a.sprites.emplace(sprite, std::move(image)).first;
    }
    // The pointer stays good while this source lives: std::map does not move its elements on
    // insertion, and none are erased.
    return found->second ? &*found->second : nullptr;
  }

 private:
  struct Atlas {
    HandleId handle;
    std::shared_ptr<const SpriteAtlas> atlas;                   // keeps the sprites' surfaces
    std::map<std::string, std::optional<SpriteImage>> sprites;  // none: not in the atlas
  };
  std::map<std::string, Atlas> atlases_;
};

}  // namespace

std::unique_ptr<SpriteSource> MakeAtlasSpriteSource() { return std::make_unique<AtlasSprites>(); }

}  // namespace engine
