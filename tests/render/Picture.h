#pragma once
// A drawn frame as RGBA pixels, read back from a renderer or from a PNG, with the colour
// tests the picture tests make: a shaded face of a colour, how many pixels of it lie in a
// screen box, and whether a figure (a patch of one colour with its other parts beside it)
// is drawn anywhere. Points are screen points: pixels from the bottom-left.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Object.h"

namespace testsupport {

using engine::Rect;
using engine::Rgba;

inline Rgba Hex(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255}; }

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> px;

  const uint8_t* At(int x, int y) const { return &px[size_t((h - 1 - y) * w + x) * 4]; }

  // A shaded face of colour `c`: the colour times a light factor, within a small tolerance.
  static bool LooksLike(const uint8_t* p, Rgba c) {
    const float cc = float(c.r * c.r + c.g * c.g + c.b * c.b);
    if (cc <= 0) return p[0] < 12 && p[1] < 12 && p[2] < 12;
    const float k = float(p[0] * c.r + p[1] * c.g + p[2] * c.b) / cc;
    if (k < 0.5f || k > 1.05f) return false;
    return std::abs(p[0] - k * c.r) <= 12 && std::abs(p[1] - k * c.g) <= 12 && std::abs(p[2] - k * c.b) <= 12;
  }
  int CountLike(Rgba c, Rect r) const {
    int n = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.yMax()) + 1); ++y)
      for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.xMax()) + 1); ++x)
        n += LooksLike(At(x, y), c);
    return n;
  }
  int CountLike(Rgba c) const { return CountLike(c, {0, 0, float(w), float(h)}); }
  // Distinct colours among a sample of the pixels.
  size_t Colours() const {
    std::set<uint32_t> s;
    for (size_t i = 0; i < px.size(); i += 4 * 7)
      s.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    return s.size();
  }

  // A figure drawn in colour `main` with its `top` part above it: a connected patch
  // (4-neighbours) of `minPixels` or more pixels of `main`, whose box is at most `maxSide`
  // pixels each way, with `minTop` or more pixels of `top` from a third of the way up the
  // patch to three quarters of its height above it, and half its width to each side. Walls,
  // floors and panels of the colour are larger, smaller, or have nothing of the other above.
  bool HasFigure(Rgba main, Rgba top, int minPixels, float maxSide, int minTop) const {
    std::vector<uint8_t> mask(size_t(w) * h), seen(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) mask[size_t(y) * w + x] = LooksLike(At(x, y), main);
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
      if (!mask[start] || seen[start]) continue;
      int n = 0, x0 = w, y0 = h, x1 = -1, y1 = -1;
      stack.assign(1, start);
      seen[start] = 1;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const int x = i % w, y = i / w;
        ++n;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        const int next[4] = {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1,
                             y + 1 < h ? i + w : -1};
        for (int j : next)
          if (j >= 0 && mask[j] && !seen[j]) seen[j] = 1, stack.push_back(j);
      }
      const float bw = float(x1 - x0 + 1), bh = float(y1 - y0 + 1);
      const Rect above{x0 - bw / 2, float(y0) + bh / 3, bw * 2, bh * (2.0f / 3.0f + 0.75f)};
      if (n < minPixels || bw > maxSide || bh > maxSide) continue;
      if (CountLike(top, above) >= minTop) return true;
    }
    return false;
  }

  // The output of `renderer` as it stands.
  static Picture Read(SDL_Renderer* renderer, int w, int h) {
    Picture p;
    p.w = w;
    p.h = h;
    p.px.resize(size_t(w) * h * 4);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, p.px.data(), w * 4) != 0)
      p.px.clear(), p.w = p.h = 0;
    return p;
  }
  // A PNG file; empty (0 x 0) when it cannot be read.
  static Picture Load(const std::filesystem::path& file) {
    Picture p;
    SDL_Surface* raw = IMG_Load(file.string().c_str());
    if (!raw) return p;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!rgba) return p;
    p.w = rgba->w;
    p.h = rgba->h;
    p.px.resize(size_t(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
      std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch, size_t(p.w) * 4,
                  &p.px[size_t(y) * p.w * 4]);
    SDL_FreeSurface(rgba);
    return p;
  }
};

// Where an object and its children are drawn through the main camera: the screen box of
// their renderers' bounds.
inline Rect ScreenBox(engine::GameObject& go) {
  engine::Camera* cam = engine::Camera::main();
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (engine::Renderer* r : go.GetComponentsInChildren<engine::Renderer>(true)) {
    const engine::Bounds b = r->bounds();
    for (int i = 0; i < 8; ++i) {
      const engine::Vec3 c{i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y,
                           i & 4 ? b.max().z : b.min().z};
      const engine::Vec3 s = cam->WorldToScreenPoint(c);
      x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// The colour of the renderer on `go`'s descendant at `path` (`go` itself for "").
inline Rgba PartColour(engine::GameObject& go, const std::string& path) {
  engine::Transform* t = path.empty() ? &go.transform() : go.transform().Find(path);
  engine::Renderer* r = t ? t->gameObject().GetComponent<engine::Renderer>() : nullptr;
  return r ? r->data.color : Rgba{};
}

}  // namespace testsupport
