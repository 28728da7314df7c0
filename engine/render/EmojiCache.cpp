/*
 * Renders a glyph with SDL_ttf on first request and keeps its texture by text, so repeats cost one
 * map lookup. Failures are kept as null entries, and the font outlives a change of renderer.
 */
#include "engine/render/EmojiCache.h"

#include <SDL_ttf.h>

#include "engine/core/Log.h"
#include "engine/render/Draw.h"
#include "engine/render/Fonts.h"

namespace engine {

// The font must close before TTF_Quit, which runs only if this cache started the library.
EmojiCache::~EmojiCache() {
  Clear();
  if (font_) TTF_CloseFont(static_cast<TTF_Font*>(font_));
  if (ttfInitedHere_) TTF_Quit();
}

// Forgets failed glyphs too, so they are tried again. The renderer must still exist, as SDL
// destroys its textures with it.
void EmojiCache::Clear() {
  for (auto& [glyph, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  textures_.clear();
}

bool EmojiCache::OpenFont() {
  // A failed attempt is final: Clear does not reset it.
  if (fontTried_) return font_ != nullptr;
  fontTried_ = true;
  if (!TTF_WasInit()) {
    if (TTF_Init() != 0) {
      Log::Warning("emoji: SDL_ttf did not start: {}", TTF_GetError());
      return false;
    }
    ttfInitedHere_ = true;
  }
  font_ = engine::OpenFont(FontRole::Emoji, kFontSize);
  return font_ != nullptr;
}

SDL_Texture* EmojiCache::Get(SDL_Renderer* renderer, std::string_view glyph) {
  if (renderer != renderer_) {
    Clear();
    renderer_ = renderer;
  }
  std::string key(glyph);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  SDL_Texture* tex = nullptr;
  // A null renderer, empty glyph or missing font stores null without the warning below.
  if (renderer && !key.empty() && OpenFont()) {
    SDL_Surface* s =
        TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(font_), key.c_str(), SDL_Color{255, 255, 255, 255});
    DropCachedGlyphs(static_cast<TTF_Font*>(font_), kFontSize);  // the texture is what is kept
    if (s) {
      tex = draw::TextureFromSurface(renderer, s);
      SDL_FreeSurface(s);
    }
    if (!tex) Log::Warning("emoji: cannot render \"{}\": {}", key, SDL_GetError());
  }
  textures_.emplace(std::move(key), tex);  // a failure is remembered, so it is logged once
  return tex;
}

}  // namespace engine
