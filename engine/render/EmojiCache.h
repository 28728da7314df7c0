#pragma once
// Colour emoji as textures of one SDL_Renderer. The colour font (FontRole::Emoji) only
// renders at its fixed size (109 px); callers scale the texture. A glyph that cannot be rendered (no font, no
// such glyph) answers null and is logged once.
#include <SDL.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class EmojiCache {
 public:
  static constexpr int kFontSize = 109;

  EmojiCache() = default;
  ~EmojiCache();
  EmojiCache(const EmojiCache&) = delete;
  EmojiCache& operator=(const EmojiCache&) = delete;

  // The glyph's texture for `renderer`; textures made for another renderer are dropped
  // first. The texture lives until the cache changes renderer or dies.
  SDL_Texture* Get(SDL_Renderer* renderer, std::string_view glyph);
  void Clear();

 private:
  bool OpenFont();
  SDL_Renderer* renderer_ = nullptr;
  void* font_ = nullptr;  // TTF_Font
  bool fontTried_ = false;
  bool ttfInitedHere_ = false;
  std::unordered_map<std::string, SDL_Texture*> textures_;
};

}  // namespace engine
