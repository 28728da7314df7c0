#pragma once
// What the keyed asset system loads. A file's extension decides its type:
//   .prefab → Prefab, .scene → SceneAsset, .spriteatlas → SpriteAtlas,
//   .png/.jpg/.jpeg/.bmp → Texture, anything else → TextAsset (the file's bytes).
// Assets are immutable once loaded and shared: holders keep a shared_ptr, and the asset
// system's reference counts decide when it forgets them.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scenefile/SceneDoc.h"

struct SDL_Surface;

namespace engine {

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& key() const { return key_; }
  // Short description for messages: the key's last segment without extension.
  std::string name() const;

 protected:
  explicit Asset(std::string key) : key_(std::move(key)) {}

 private:
  std::string key_;
};

class TextAsset final : public Asset {
 public:
  TextAsset(std::string key, std::string text) : Asset(std::move(key)), text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// A decoded image. Owns its surface.
class Texture final : public Asset {
 public:
  Texture(std::string key, SDL_Surface* surface);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  int width() const { return width_; }
  int height() const { return height_; }
  SDL_Surface* surface() const { return surface_; }

 private:
  SDL_Surface* surface_;
  int width_ = 0, height_ = 0;
};

// A drawable picture: a region of a texture, an emoji glyph or a generated shape.
class Sprite final : public Asset {
 public:
  Sprite(std::string key, scenefile::SpriteDesc desc, std::shared_ptr<const Texture> texture);
  const std::string& spriteName() const { return desc_.name; }
  const scenefile::SpriteDesc& desc() const { return desc_; }
  scenefile::SpriteSource source() const { return desc_.source; }
  // None unless the source is an image.
  const std::shared_ptr<const Texture>& texture() const { return texture_; }
  // Pixel rectangle in the texture (images), else 0, 0 and the sprite's size.
  Rect rect() const { return rect_; }
  // Size in pixels (the native size of an image shown with it).
  Vec2 size() const { return {rect_.width, rect_.height}; }
  Vec2 pivot() const { return {desc_.pivot[0], desc_.pivot[1]}; }

 private:
  scenefile::SpriteDesc desc_;
  std::shared_ptr<const Texture> texture_;
  Rect rect_{};
};

class SpriteAtlas final : public Asset {
 public:
  SpriteAtlas(std::string key, std::vector<std::shared_ptr<const Sprite>> sprites)
      : Asset(std::move(key)), sprites_(std::move(sprites)) {}
  // None when the atlas has no sprite of that name.
  std::shared_ptr<const Sprite> GetSprite(std::string_view name) const;
  const std::vector<std::shared_ptr<const Sprite>>& sprites() const { return sprites_; }

 private:
  std::vector<std::shared_ptr<const Sprite>> sprites_;
};

// An object template. Instantiate it through the asset system (SceneBuilder.h).
class Prefab final : public Asset {
 public:
  Prefab(std::string key, scenefile::PrefabDoc doc)
      : Asset(std::move(key)), doc_(std::make_shared<const scenefile::PrefabDoc>(std::move(doc))) {}
  // Another asset of a document already parsed (the same file read again).
  Prefab(std::string key, std::shared_ptr<const scenefile::PrefabDoc> doc)
      : Asset(std::move(key)), doc_(std::move(doc)) {}
  const scenefile::PrefabDoc& doc() const { return *doc_; }
  const std::shared_ptr<const scenefile::PrefabDoc>& sharedDoc() const { return doc_; }

 private:
  std::shared_ptr<const scenefile::PrefabDoc> doc_;
};

// A scene document as loaded for inspection; live level scenes come from LoadScene.
class SceneAsset final : public Asset {
 public:
  SceneAsset(std::string key, scenefile::SceneDoc doc) : Asset(std::move(key)), doc_(std::move(doc)) {}
  const scenefile::SceneDoc& doc() const { return doc_; }

 private:
  scenefile::SceneDoc doc_;
};

// The asset as T; a whole-image sprite for a texture asked for as a Sprite; else none.
template <class T>
std::shared_ptr<const T> AssetAs(const std::shared_ptr<const Asset>& a);

std::shared_ptr<const Sprite> SpriteOfTexture(const std::shared_ptr<const Texture>& t);

template <class T>
std::shared_ptr<const T> AssetAs(const std::shared_ptr<const Asset>& a) {
  if constexpr (std::is_same_v<T, Sprite>) {
    if (auto t = std::dynamic_pointer_cast<const Texture>(a)) return SpriteOfTexture(t);
  }
  return std::dynamic_pointer_cast<const T>(a);
}

}  // namespace engine
