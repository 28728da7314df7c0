// The frame recorder: a frame drawn again only where it changed gives the very pixels a
// whole drawing gives, with the kept picture in a texture or in the target itself, while
// a figure walking through a batch, a recoloured text, a clip, an order swap and a removed
// call each redraw no more than their own patch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/Draw.h"

using engine::draw::FrameRecorder;
namespace draw = engine::draw;

namespace {

constexpr int kW = 320, kH = 480;

// A software renderer on its own surface: the surface keeps its pixels between frames.
struct Target {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* text = nullptr;  // a small picture the scene copies
  Target() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
            SDL_MapRGBA(s->format, Uint8(x * 6), Uint8(200 - y * 8), 90, Uint8(x < 20 ? 255 : 120));
    text = draw::TextureFromSurface(renderer, s);
    SDL_FreeSurface(s);
  }
  ~Target() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  std::vector<Uint32> Pixels() const {
    std::vector<Uint32> px(std::size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
      std::memcpy(px.data() + std::size_t(y) * kW,
                  static_cast<const char*>(surface->pixels) + y * surface->pitch, kW * 4);
    return px;
  }
};

void Quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, float x, float y, float w, float h,
          SDL_Color c) {
  const int b = int(v.size());
  v.push_back({{x, y}, c, {0, 0}});
  v.push_back({{x + w, y + 2}, c, {1, 0}});
  v.push_back({{x + w, y + h}, c, {1, 1}});
  v.push_back({{x - 1, y + h - 3}, c, {0, 1}});
  for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(b + i);
}

// One frame of a small scene; `f` moves and changes parts of it.
void Scene(Target& t, int f) {
  SDL_Renderer* r = t.renderer;
  draw::Clear(r, {30, 40, 50, 255});
  draw::FillRect(r, {0, 300, float(kW), 180}, {90, 120, 60, 255}, SDL_BLENDMODE_NONE);
  // A batch of tiles with one walker among them, which steps down from frame 1.
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  for (int i = 0; i < 40; ++i)
    Quad(v, idx, float(10 + (i % 8) * 38), float(20 + (i / 8) * 50), 30, 40,
         {Uint8(100 + i * 3), 80, 160, 230});
  Quad(v, idx, 150.0f + (f >= 1 ? float(f) * 3.0f : 0.0f), 40.0f + float(f) * 4.5f, 16, 24,
       {250, 220, 40, 255});
  draw::Geometry(r, nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()), SDL_BLENDMODE_BLEND);
  // A textured text whose alpha changes at frame 3.
  SDL_SetTextureAlphaMod(t.text, f >= 3 ? 140 : 255);
  draw::Copy(r, t.text, nullptr, {200.5f, 330.25f, 40, 16});
  // A clipped bar, from frame 4.
  if (f >= 4) {
    const SDL_Rect clip{40, 400, 60, 30};
    draw::SetClip(r, &clip);
    draw::FillRect(r, {20, 390, 200, 60}, {255, 255, 255, 180}, SDL_BLENDMODE_BLEND);
    draw::SetClip(r, nullptr);
  }
  // Two overlapping squares that change their order at frame 5; a third gone at frame 6.
  const SDL_FRect a{240, 380, 40, 40}, b{260, 400, 40, 40};
  if (f >= 5) {
    draw::FillRect(r, b, {0, 0, 255, 255}, SDL_BLENDMODE_NONE);
    draw::FillRect(r, a, {255, 0, 0, 255}, SDL_BLENDMODE_NONE);
  } else {
    draw::FillRect(r, a, {255, 0, 0, 255}, SDL_BLENDMODE_NONE);
    draw::FillRect(r, b, {0, 0, 255, 255}, SDL_BLENDMODE_NONE);
  }
  if (f < 6) draw::FillRect(r, {10, 440, 30, 30}, {0, 0, 0, 128}, SDL_BLENDMODE_BLEND);
}

// Frame 7 repeats frame 6 exactly (the walker holds still from there).
int SceneFrame(int f) { return f >= 7 ? 6 : f; }

struct Frame {
  FrameRecorder::Stats stats;
  bool same = false;
};

std::vector<Frame> Play(bool inPlace, int frames, const std::function<void(Target&, int)>& extra = {}) {
  Target direct, recorded;
  FrameRecorder rec;
  rec.SetInPlace(inPlace);
  std::vector<Frame> runs;
  for (int f = 0; f < frames; ++f) {
    Scene(direct, SceneFrame(f));
    if (extra) extra(direct, f);
    SDL_RenderFlush(direct.renderer);
    EXPECT_TRUE(rec.Begin(recorded.renderer, kW, kH));
    EXPECT_TRUE(draw::Recording(recorded.renderer));
    Scene(recorded, SceneFrame(f));
    if (extra) extra(recorded, f);
    rec.End();
    EXPECT_FALSE(draw::Recording(recorded.renderer));
    SDL_RenderFlush(recorded.renderer);
    runs.push_back({rec.stats(), direct.Pixels() == recorded.Pixels()});
  }
  return runs;
}

TEST(FrameRecorder, DrawsOnlyWhatChangedAndMatchesAWholeDrawingEveryFrame) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "kept picture");
    const std::vector<Frame> runs = Play(inPlace, 8);
    const long long all = (long long)kW * kH;
    for (std::size_t f = 0; f < runs.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f));
      EXPECT_TRUE(runs[f].same);
      EXPECT_EQ(runs[f].stats.whole, f == 0);
    }
    // Each change redraws its own patch only, not the batch or the screen around it.
    for (std::size_t f = 1; f <= 6; ++f) {
      EXPECT_GT(runs[f].stats.pixels, 0) << f;
      EXPECT_LT(runs[f].stats.pixels * 8, all) << f;
    }
    EXPECT_EQ(runs[7].stats.pixels, 0) << "an unchanged frame draws nothing";
    EXPECT_EQ(runs[7].stats.rects, 0);
  }
}

TEST(FrameRecorder, DirectDrawingAndLostPicturesDrawTheWholeFrame) {
  const std::vector<Frame> runs = Play(false, 4, [](Target& t, int f) {
    if (f == 2)
      draw::Direct(t.renderer, [r = t.renderer] {
        SDL_SetRenderDrawColor(r, 9, 9, 9, 255);
        const SDL_Rect box{5, 5, 20, 20};
        SDL_RenderFillRect(r, &box);
      });
  });
  for (const Frame& r : runs) EXPECT_TRUE(r.same);
  EXPECT_TRUE(runs[2].stats.whole) << "what a library draws itself cannot be compared";
  EXPECT_TRUE(runs[3].stats.whole) << "nor where it was";

  Target t;
  FrameRecorder rec;
  ASSERT_TRUE(rec.Begin(t.renderer, kW, kH));
  Scene(t, 0);
  rec.End();
  ASSERT_TRUE(rec.Begin(t.renderer, kW, kH));
  Scene(t, 0);
  rec.End();
  EXPECT_EQ(rec.stats().pixels, 0);
  rec.Invalidate();
  ASSERT_TRUE(rec.Begin(t.renderer, kW, kH));
  Scene(t, 0);
  rec.End();
  EXPECT_TRUE(rec.stats().whole);
  ASSERT_TRUE(rec.Begin(t.renderer, kW / 2, kH));
  Scene(t, 0);
  rec.End();
  EXPECT_TRUE(rec.stats().whole) << "a new size";
}

TEST(FrameRecorder, CallsOutsideARecordingDrawAtOnceAndClipsReadBack) {
  Target t;
  SDL_Rect clip{1, 2, 3, 4}, got{};
  draw::SetClip(t.renderer, &clip);
  EXPECT_TRUE(draw::GetClip(t.renderer, got));
  EXPECT_EQ(std::memcmp(&got, &clip, sizeof got), 0);
  draw::SetClip(t.renderer, nullptr);
  EXPECT_FALSE(draw::GetClip(t.renderer, got));
  draw::FillRect(t.renderer, {0, 0, 4, 4}, {255, 0, 0, 255}, SDL_BLENDMODE_NONE);
  SDL_RenderFlush(t.renderer);
  EXPECT_EQ(t.Pixels()[0], SDL_MapRGBA(t.surface->format, 255, 0, 0, 255));

  FrameRecorder rec;
  ASSERT_TRUE(rec.Begin(t.renderer, kW, kH));
  draw::SetClip(t.renderer, &clip);
  EXPECT_TRUE(draw::GetClip(t.renderer, got)) << "the recorded clip";
  const SDL_Rect empty{5, 5, 0, 0};
  draw::SetClip(t.renderer, &empty);
  EXPECT_FALSE(draw::GetClip(t.renderer, got)) << "an empty clip clips nothing, as in SDL";
  // Indices past the vertices draw nothing, as SDL refuses them.
  const SDL_Vertex v[3] = {
      {{0, 0}, {1, 2, 3, 255}, {0, 0}}, {{9, 0}, {1, 2, 3, 255}, {0, 0}}, {{0, 9}, {1, 2, 3, 255}, {0, 0}}};
  const int bad[3] = {0, 1, 7};
  draw::Geometry(t.renderer, nullptr, v, 3, bad, 3, SDL_BLENDMODE_NONE);
  rec.End();
  EXPECT_EQ(rec.stats().commands, 0);
}

}  // namespace
