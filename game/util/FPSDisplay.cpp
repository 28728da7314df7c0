/*
 * Measures a smoothed frame time and draws it through a render hook. Update feeds deltaTime,
 * OnEnable adds the hook that renders Text() into a cached texture, and OnDisable removes the hook
 * and drops the texture. The font outlives a disable and is closed on a size change or in the
 * destructor.
 */
#include "game/util/FPSDisplay.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/render/Draw.h"
#include "engine/render/Fonts.h"

FPSDisplay::~FPSDisplay() {
  DropText();
  if (font_) TTF_CloseFont(static_cast<TTF_Font*>(font_));
}

void FPSDisplay::DropText() {
  if (text_) SDL_DestroyTexture(text_);
  text_ = nullptr;
  shown_.clear();
}

// Moves a tenth of the way to the newest frame: from 0.016, a frame of 0.116 gives 0.026.
void FPSDisplay::Update() { deltaTime += (engine::Time::unscaledDeltaTime() - deltaTime) * 0.1f; }

std::string FPSDisplay::Text() const {
  const float fps = deltaTime > 0.0f ? 1.0f / deltaTime : 0.0f;
  return fmt::format(" FPS:{:.0f} {:.1f} ms", fps, deltaTime * 1000.0f);
}

void FPSDisplay::OnEnable() {
  engine::App* app = engine::App::Current();
  if (!app || hook_) return;
  // The hook holds a Ref instead of `this`, so it can tell when the component is gone.
  const engine::Ref<FPSDisplay> self(this);
  hook_ = app->AddRenderHook(1000, [self](const engine::RenderContext& ctx) {
    FPSDisplay* d = self.Get();
    if (!d || !ctx.renderer) return;
    const int size = std::max(8, ctx.height / 50);
    if (size != d->fontSize_) {
      if (d->font_) TTF_CloseFont(static_cast<TTF_Font*>(d->font_));
      d->font_ = nullptr;
      // Stored before opening, so a font that fails to open is not tried again every frame, only
      // when the size changes.
      d->fontSize_ = size;
      // OpenFont logs a missing font; the counter is then not drawn.
      if (TTF_WasInit() || TTF_Init() == 0) d->font_ = engine::OpenFont(engine::FontRole::Plain, size);
    }
    if (!d->font_) return;
    const std::string text = d->Text();
    // The texture is rebuilt only when the text differs from the one it shows.
    if (!d->text_ || text != d->shown_) {
      d->DropText();
      SDL_Surface* s =
          TTF_RenderUTF8_Blended(static_cast<TTF_Font*>(d->font_), text.c_str(), {255, 255, 255, 255});
      if (!s) return;
      d->text_ = engine::draw::TextureFromSurface(ctx.renderer, s);
      d->shown_ = text;
      d->textW_ = s->w;
      d->textH_ = s->h;
      SDL_FreeSurface(s);
    }
    engine::draw::Copy(ctx.renderer, d->text_, nullptr,
                       {float(int(d->x)), float(int(d->y)), float(d->textW_), float(d->textH_)});
  });
}

void FPSDisplay::OnDisable() {
  if (engine::App* app = engine::App::Current(); app && hook_) app->RemoveRenderHook(hook_);
  hook_ = 0;
  DropText();
}
