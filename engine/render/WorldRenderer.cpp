/*
 * Draws the world as flat polygons, textured quads and rectangles under an orthographic camera,
 * sorted back to front because there is no depth buffer. Draw culls and sorts the renderers;
 * DrawItems sends each one to the method for its kind, which adds to one shared vertex batch that
 * Flush hands on when the texture or the blending changes. When the picture is kept, this output
 * is first recorded as a frame and compared with the last one, and just a differing frame is
 * replayed into the cache texture that is copied to the output. DrawView runs the same steps for
 * one object tree, without shadows or cache.
 */
#include "engine/render/WorldRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw.h"
#include "engine/render/Fonts.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"

namespace engine {

// The camera's view of one frame: world to camera space, then to SDL's top-down pixels.
struct WorldRenderer::Proj {
  Vec3 camPos;
  Quat camInv;
  Vec3 forward;
  float sx, sy;  // pixels per unit
  float w, h;
  float ox = 0, oy = 0;  // the viewport's top-left corner on the output
  // Camera space has y up and pixels have y down, hence the minus. With a 540 x 960 view and an
  // orthographic size of 5, sy is 96, so a point one unit above the camera's axis lands at (270,
  // 384).
  SDL_FPoint Point(Vec3 world) const {
    const Vec3 l = camInv * (world - camPos);
    return {ox + w * 0.5f + l.x * sx, oy + h * 0.5f - l.y * sy};
  }
  // Distance along the view direction, not from the camera point: larger means farther away, and
  // is drawn earlier.
  float Depth(Vec3 world) const { return Vec3::Dot(world - camPos, forward); }
};

namespace {

constexpr int kCylinderSides = 20;
constexpr int kDiscSides = 28;

// Cosine and sine of n steps around the circle, starting half a step in when `half` is 0.5.
template <int n>
std::array<SDL_FPoint, n> UnitCircle(float half) {
  std::array<SDL_FPoint, n> c{};
  for (int i = 0; i < n; ++i) {
    // For 20 sides a step is 18 degrees. With `half` at 0.5 the first direction is at 9 degrees,
    // midway between corners 0 and 1, which makes it the normal of the side between them.
    const float a = 2.0f * kPi * (float(i) + half) / n;
    c[i] = {std::cos(a), std::sin(a)};
  }
  return c;
}
// Light from above, slightly to the left and from the camera's side of the restaurant.
const Vec3 kLight = Vec3{-0.35f, 1.0f, 0.45f}.Normalized();

// A face turned away from the light keeps 60% of its colour and one facing it squarely keeps all,
// so a channel of 200 ranges from 120 to 200. The normal is normalized here because the object's
// scale may have changed its length. Alpha passes through unchanged.
SDL_Color Shade(const Rgba& c, Vec3 worldNormal) {
  const float lit = std::max(0.0f, Vec3::Dot(worldNormal.Normalized(), kLight));
  const float k = 0.6f + 0.4f * lit;
  auto ch = [k](uint8_t v) { return uint8_t(std::clamp(float(v) * k, 0.0f, 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

SDL_Color Plain(const Rgba& c) { return {c.r, c.g, c.b, c.a}; }

// Strings are rendered once at this height and scaled to their projected size.
constexpr int kTextPixels = 64;
// Past this count Draw drops the whole set, so a label whose string keeps changing cannot pile up
// textures without end. The check runs before any item is queued, so no waiting batch refers to a
// destroyed texture.
constexpr std::size_t kMaxTexts = 256;

bool Flat(const Bounds& b) { return b.size().y <= 0.2f && b.max().y <= 0.25f; }

// What casts a ground shadow: a solid standing on the ground (its bottom at most this
// high) whose footprint is at most this wide each way. Walls, floors, counters' long
// tops and things on tables cast none.
constexpr float kShadowMaxBottom = 0.3f;
constexpr float kShadowMaxFootprint = 1.0f;
constexpr float kShadowMargin = 0.12f;  // how far a shadow reaches past the footprint
constexpr int kShadowSides = 20;
constexpr SDL_Color kShadowColor{0, 0, 0, 64};

WorldRenderer::SpriteSourceMaker g_spriteSource = nullptr;

}  // namespace

// Tells whether a polygon's box stays within one pixel column or row once coordinates are cut to
// whole numbers: x from 10.2 to 10.9 is column 10 at both ends, so nothing would be filled.
// Polygon uses it to skip such slivers on the software renderer.
bool SoftwareFillsNoPixel(const SDL_FPoint* corners, int n) {
  if (n <= 0) return true;
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (int i = 1; i < n; ++i) {
    x0 = std::min(x0, corners[i].x), y0 = std::min(y0, corners[i].y);
    x1 = std::max(x1, corners[i].x), y1 = std::max(y1, corners[i].y);
  }
  // Left and above the output, cutting toward zero and clipping do not commute: draw those.
  return x0 >= 0.0f && y0 >= 0.0f && (int(x0) == int(x1) || int(y0) == int(y1));
}

WorldRenderer::WorldRenderer() = default;

WorldRenderer::~WorldRenderer() {
  if (cache_) SDL_DestroyTexture(cache_);
  for (auto& [t, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  sprites_.reset();
  ClearTexts();
}

// Set this before the first sprite with an atlas is drawn: FindSprite asks the source once per
// world renderer and remembers the answer, a missing source included.
void WorldRenderer::SetSpriteSource(SpriteSourceMaker make) { g_spriteSource = make; }

void WorldRenderer::ClearTexts() {
  for (auto& [key, t] : texts_)
    if (t.tex) SDL_DestroyTexture(t.tex);
  // A new texture may get the address of a destroyed one, so equal pointers in two recorded frames
  // do not prove equal pictures. Raising the generation makes the next frame differ from the last
  // and forces a redraw.
  if (!texts_.empty()) ++texGen_;
  texts_.clear();
}

// The hook's captured shared pointer is the sole owner, so the world renderer lives as long as the
// host keeps the hook. The screen size is set here so that it is right before the first frame.
// Answers the id to remove the hook by.
int WorldRenderer::Install(RenderHost& host, int order) {
  RegisterRenderComponents();
  Screen::SetSize(host.windowWidth(), host.windowHeight());
  auto wr = std::make_shared<WorldRenderer>();
  // Draw starts with a clear of the output.
  return host.AddBackgroundHook(order, [wr](const RenderContext& ctx) { wr->Draw(ctx); });
}

// A texture can be used only with the SDL renderer that made it, so a change of renderer drops the
// kept picture and the sprite and text textures. Clearing noCache_ lets PrepareCache try again on
// the new one.
void WorldRenderer::UseRenderer(SDL_Renderer* renderer) {
  if (renderer == renderer_) return;
  if (cache_) SDL_DestroyTexture(cache_);
  cache_ = nullptr;
  lastValid_ = noCache_ = false;
  for (auto& [t, tex] : textures_)
    if (tex) SDL_DestroyTexture(tex);
  textures_.clear();
  ClearTexts();
  ++texGen_;
  renderer_ = renderer;
  SDL_RendererInfo info;
  // Turns on the shortcuts in FillOpaque and Polygon that are made for SDL's software rasteriser.
  // It stays off when the renderer's information cannot be read.
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void WorldRenderer::Draw(const RenderContext& ctx) {
  stats_ = {};
  if (!ctx.renderer) return;
  UseRenderer(ctx.renderer);
  Screen::SetSize(ctx.width, ctx.height);
  Camera* cam = Camera::main();
  const Color bg = cam ? cam->backgroundColor : Color{0.53f, 0.73f, 0.85f, 1.0f};
  if (texts_.size() > kMaxTexts) ClearTexts();
  World* world = World::CurrentOrNull();
  if (!cam || !world) {
    draw::Clear(renderer_, {bg.R8(), bg.G8(), bg.B8(), 255});
    lastValid_ = false;
    return;
  }

  Proj p;
  p.camPos = cam->transform().position();
  const Quat camRot = cam->transform().rotation();
  p.camInv = camRot.Inverse();
  p.forward = (camRot * Vec3::Forward()).Normalized();
  p.w = float(ctx.width);
  p.h = float(ctx.height);
  // The orthographic size is half the view's height in world units. The lower limit keeps a zero
  // or negative size from dividing by zero or turning the picture over.
  p.sy = p.h / (2.0f * std::max(cam->orthographicSize, 1e-4f));
  p.sx = p.sy;  // square pixels: the width follows the aspect

  items_.clear();
  shadows_.clear();
  floor_.clear();
  int seq = 0;
  for (GameObject* go : world->AllObjects()) {
    if (!go->activeInHierarchy()) continue;
    const Renderer* r = go->GetComponent<Renderer>();
    if (!r || !r->enabled() || !r->data.enabled || r->layer != kDefaultLayer) continue;
    const Bounds b = r->bounds();
    // Off-screen renderers cost nothing more.
    const SDL_FPoint c = p.Point(b.center);
    // Half the box's diagonal covers its projection however the camera is turned, with two pixels
    // to spare for rounding. A unit cube at 96 pixels per unit gets a radius of about 85 pixels.
    const float rad = b.extents.Length() * p.sy + 2.0f;
    if (c.x + rad < 0 || c.x - rad > p.w || c.y + rad < 0 || c.y - rad > p.h) {
      ++stats_.culled;
      continue;
    }
    Item it{r, 1, 0, r->data.order, seq++};
    if (r->data.kind == RendererKind::Solid && Flat(b)) {
      it.layer = 0;
      // DrawItems draws larger keys first, hence the minus: a floor with its top at 0 has key 0
      // and goes before a rug with its top at 0.02, key -20.
      it.depthKey = -std::llround(b.max().y * 1000.0f);  // higher goes later
    } else {
      // Rounding to thousandths makes nearly equal depths equal, so that the renderer's own order
      // decides between them: 1.2341 and 1.2344 both become 1234.
      it.depthKey = std::llround(p.Depth(b.center) * 1000.0f);
      if (r->data.kind == RendererKind::Solid && std::fabs(b.min().y) <= kShadowMaxBottom &&
          b.size().x <= kShadowMaxFootprint && b.size().z <= kShadowMaxFootprint)
        shadows_.push_back(
            {b.center.x, b.center.z, b.extents.x + kShadowMargin, b.extents.z + kShadowMargin});
    }
    items_.push_back(it);
  }
  stats_.drawn = int(items_.size());
  // A recorded frame is compared as a whole by its recorder.
  if (!reuse_ || draw::Recording(renderer_) || !PrepareCache(ctx.width, ctx.height)) {
    // Drawing straight to the output leaves the cache texture as it was, so the next frame that
    // uses it is drawn in full and not compared.
    lastValid_ = false;
    draw::Clear(renderer_, {bg.R8(), bg.G8(), bg.B8(), 255});
    DrawItems(p, true);
    return;
  }
  // Size, background and texture generation are stored beside the commands because the commands
  // carry none of them, and a change in any must count as a different picture.
  frame_.Clear();
  frame_.w = ctx.width;
  frame_.h = ctx.height;
  frame_.background = uint32_t(bg.R8()) << 16 | uint32_t(bg.G8()) << 8 | bg.B8();
  frame_.textures = texGen_;
  // While this is set, FillRectOut and GeometryOut append to frame_ and draw nothing. Projecting,
  // sorting and batching still run on an unchanged frame; what is saved is the filling of pixels.
  recording_ = true;
  DrawItems(p, true);
  recording_ = false;
  stats_.reused = lastValid_ && frame_.SameAs(last_);
  if (!stats_.reused) {
    // The caller may be drawing into a texture of its own, so its target is remembered and put
    // back before the picture is copied there.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, cache_);
    SDL_SetRenderDrawColor(renderer_, bg.R8(), bg.G8(), bg.B8(), 255);
    SDL_RenderClear(renderer_);
    Replay(frame_);
    SDL_SetRenderTarget(renderer_, target);
    // The frame just drawn becomes the one to compare with, and the old one's buffers are used
    // again for the next recording. The swap must follow Replay, which reads frame_.
    std::swap(frame_, last_);
    lastValid_ = true;
  }
  const SDL_Rect all{0, 0, ctx.width, ctx.height};
  SDL_RenderCopy(renderer_, cache_, nullptr, &all);
}

// Makes sure a cache texture of the view's size exists. A new size drops the old texture and with
// it the right to reuse the last frame, since the new texture holds no picture yet. A failure is
// remembered, so it is logged once and not tried again until the renderer changes.
bool WorldRenderer::PrepareCache(int w, int h) {
  if (noCache_ || w <= 0 || h <= 0) return false;
  if (cache_ && cacheW_ == w && cacheH_ == h) return true;
  if (cache_) SDL_DestroyTexture(cache_);
  lastValid_ = false;
  cache_ = draw::PictureTexture(renderer_, w, h);
  if (!cache_) {
    noCache_ = true;
    Log::Warning("world renderer: no texture to keep the picture in ({}); every frame is drawn",
                 SDL_GetError());
    return false;
  }
  cacheW_ = w;
  cacheH_ = h;
  return true;
}

void WorldRenderer::Frame::Clear() {
  cmds.clear();
  verts.clear();
  indices.clear();
}

// Comparing vertices as bytes needs a struct without padding: 8 bytes of position, 4 of colour and
// 8 of texture coordinates make the 20 asserted. Values such as 0.0 and -0.0 count as different,
// which costs one redraw and no wrong picture. The empty test keeps a null pointer away from
// memcmp.
bool WorldRenderer::Frame::SameAs(const Frame& o) const {
  static_assert(sizeof(SDL_Vertex) == 20, "vertices compare as bytes");
  return w == o.w && h == o.h && background == o.background && textures == o.textures && cmds == o.cmds &&
         indices == o.indices && verts.size() == o.verts.size() &&
         (verts.empty() || std::memcmp(verts.data(), o.verts.data(), verts.size() * sizeof(SDL_Vertex)) == 0);
}

void WorldRenderer::Replay(const Frame& f) {
  for (const Cmd& c : f.cmds) {
    if (c.geometry) {
      // Each command holds offsets into the frame's arrays, not pointers, because those arrays may
      // move as recording appends to them. The indices count from the command's own first vertex,
      // which is why the vertex pointer is moved by v0.
      draw::Geometry(renderer_, c.tex, f.verts.data() + c.v0, int(c.vn), f.indices.data() + c.i0, int(c.in),
                     SDL_BlendMode(c.blend));
    } else {
      draw::FillRect(renderer_, {float(c.x), float(c.y), float(c.w), float(c.h)},
                     {uint8_t(c.rgba >> 24), uint8_t(c.rgba >> 16), uint8_t(c.rgba >> 8), uint8_t(c.rgba)},
                     SDL_BlendMode(c.blend));
    }
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// A rectangle goes out at once while polygons wait in the batch, so Polygon flushes before it gets
// here; otherwise shapes queued earlier would land on top. When recording, the colour is packed
// with red in the top byte, as Replay unpacks it: (200, 100, 50, 255) becomes 0xC86432FF.
void WorldRenderer::FillRectOut(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend) {
  if (recording_) {
    frame_.cmds.push_back({false, int(blend),
                           uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | c.a, r.x, r.y,
                           r.w, r.h, nullptr, 0, 0, 0, 0});
    return;
  }
  draw::FillRect(renderer_, {float(r.x), float(r.y), float(r.w), float(r.h)}, c, blend);
}

void WorldRenderer::FillOpaque(const SDL_Rect& r, SDL_Color c) {
  // The software renderer fills a row narrower than 16 pixels with plain stores, and a wider
  // one with streaming stores of 64-byte lines (16 pixels) between plain ones at the ends; a
  // row that starts or ends inside a line then costs a trip to memory. Cut into whole lines
  // and narrow ends, the same pixels cost a fraction.
  constexpr int kLine = 16;
  if (!software_ || r.w < kLine) {
    FillRectOut(r, c, SDL_BLENDMODE_NONE);
    return;
  }
  // `a` is the first line boundary at or after the left edge and `b` the last one at or before the
  // right edge. For x 10 and width 40 they are 16 and 48, giving pieces of 6, 32 and 2 pixels. A
  // width of at least 16 guarantees that a is not past b.
  const int a = (r.x + kLine - 1) & ~(kLine - 1), b = (r.x + r.w) & ~(kLine - 1);
  if (a > r.x) FillRectOut({r.x, r.y, a - r.x, r.h}, c, SDL_BLENDMODE_NONE);
  if (b > a) FillRectOut({a, r.y, b - a, r.h}, c, SDL_BLENDMODE_NONE);
  if (r.x + r.w > b) FillRectOut({b, r.y, r.x + r.w - b, r.h}, c, SDL_BLENDMODE_NONE);
}

void WorldRenderer::GeometryOut(SDL_BlendMode blend) {
  if (recording_) {
    frame_.cmds.push_back({true, int(blend), 0, 0, 0, 0, 0, batchTex_, frame_.verts.size(), verts_.size(),
                           frame_.indices.size(), indices_.size()});
    frame_.verts.insert(frame_.verts.end(), verts_.begin(), verts_.end());
    frame_.indices.insert(frame_.indices.end(), indices_.begin(), indices_.end());
    return;
  }
  draw::Geometry(renderer_, batchTex_, verts_.data(), int(verts_.size()), indices_.data(),
                 int(indices_.size()), blend);
}

void WorldRenderer::DrawItems(const Proj& p, bool shadows) {
  // Farther items come first, so nearer ones paint over them. The sequence number settles the
  // remaining ties: std::sort does not keep equal items in place, and an order that changed
  // between frames would flicker and defeat the comparison of recorded frames.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.depthKey != b.depthKey) return a.depthKey > b.depthKey;
    if (a.order != b.order) return a.order < b.order;
    return a.seq < b.seq;
  });
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  bool shadowsDrawn = !shadows;
  // While the flat layer is drawn, Polygon notes what it covers in floor_, and Shadows reads that
  // to darken the floor's own colours. Noting stops before anything that stands is drawn, as
  // shadows belong on the floor alone.
  recordFloor_ = shadows;
  for (const Item& it : items_) {
    if (it.layer > 0 && !shadowsDrawn) {
      recordFloor_ = false;
      Shadows(p);
      shadowsDrawn = true;
    }
    DrawItem(it, p);
  }
  recordFloor_ = false;
  if (!shadowsDrawn) Shadows(p);
  // The last batch must go out here, before Draw stops recording or DrawView puts the clip back.
  Flush();
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);  // as the hooks after us expect
}

// Draws `root` and what is below it at once into a part of the output. It fills the same item
// lists and batch as Draw, so the two must not run inside each other.
void WorldRenderer::DrawView(const RenderContext& ctx, const View& view, const GameObject& root, int layer,
                             const SDL_Rect* clip) {
  if (!ctx.renderer || view.viewport.width <= 0 || view.viewport.height <= 0) return;
  UseRenderer(ctx.renderer);
  Proj p;
  p.camPos = view.position;
  p.camInv = view.rotation.Inverse();
  p.forward = (view.rotation * Vec3::Forward()).Normalized();
  p.w = view.viewport.width;
  p.h = view.viewport.height;
  p.ox = view.viewport.x;
  p.oy = view.viewport.y;
  p.sy = p.h / (2.0f * std::max(view.orthographicSize, 1e-4f));
  p.sx = p.sy;

  items_.clear();
  shadows_.clear();
  floor_.clear();
  int seq = 0;
  for (const Renderer* r : root.GetComponentsInChildren<Renderer>()) {
    if (!r->enabled() || !r->data.enabled || r->layer != layer) continue;
    const Bounds b = r->bounds();
    Item it{r, 1, std::llround(p.Depth(b.center) * 1000.0f), r->data.order, seq++};
    // Flat solids still go first, but among themselves they keep the camera depth as their key,
    // where Draw sorts them by the height of their tops.
    if (r->data.kind == RendererKind::Solid && Flat(b)) it.layer = 0;
    items_.push_back(it);
  }
  SDL_Rect area{int(std::floor(view.viewport.x)), int(std::floor(view.viewport.y)),
                int(std::ceil(view.viewport.width)), int(std::ceil(view.viewport.height))};
  if (clip) {
    SDL_Rect both;
    if (!SDL_IntersectRect(&area, clip, &both)) return;
    area = both;
  }
  SDL_Rect before;
  // The caller's clip is put back afterwards; null stands for having had none.
  const bool hadClip = draw::GetClip(renderer_, before);
  draw::SetClip(renderer_, &area);
  DrawItems(p, false);
  draw::SetClip(renderer_, hadClip ? &before : nullptr);
}

void WorldRenderer::Shadows(const Proj& p) {
  // On the floor, under everything that stands: a rounded rectangle around each footprint
  // (a superellipse, |x|^4 + |z|^4 = 1), so long desks and round stools both look right.
  static const auto kRing = [] {
    std::array<Vec3, kShadowSides> r{};
    for (int i = 0; i < kShadowSides; ++i) {
      const float a = 2.0f * kPi * float(i) / kShadowSides, c = std::cos(a), sn = std::sin(a);
      // The square roots turn the circle into the superellipse, since x^4 + z^4 is then cos^2 +
      // sin^2. At 45 degrees both come to about 0.84, against 0.71 on a circle, which pushes the
      // corners outward.
      r[i] = {std::copysign(std::sqrt(std::fabs(c)), c), 0.0f, std::copysign(std::sqrt(std::fabs(sn)), sn)};
    }
    return r;
  }();
  // The floor polygons still waiting must be out before the shadow rectangles, which are not
  // batched and would otherwise end up beneath them.
  Flush();
  Vec3 ring[kShadowSides];
  for (const Shadow& s : shadows_) {
    // Under the level camera a footprint lands as an upright rectangle on screen, drawn as
    // rectangles in steps: opaque in the darkened floor colour where the floor under it is
    // plain rectangles, blended otherwise.
    const SDL_FPoint a = p.Point({s.x - s.rx, 0.0f, s.z - s.rz}), b = p.Point({s.x + s.rx, 0.0f, s.z - s.rz});
    const SDL_FPoint c = p.Point({s.x + s.rx, 0.0f, s.z + s.rz}), d = p.Point({s.x - s.rx, 0.0f, s.z + s.rz});
    auto same = [](float u, float v) { return std::fabs(u - v) < 0.5f; };
    // All four edges must be level or upright to within half a pixel. A footprint seen by a rolled
    // or turned camera fails this and is drawn as the rounded polygon at the end of the loop.
    if (same(a.y, b.y) && same(c.y, d.y) && same(a.x, d.x) && same(b.x, c.x)) {
      const int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x)));
      const int y0 = int(std::lround(std::min(a.y, d.y))), y1 = int(std::lround(std::max(a.y, d.y)));
      const int w = x1 - x0, h = y1 - y0;
      if (w <= 0 || h <= 0) continue;
      // Corners cut in two steps: an outer inset of a quarter of the shorter side, an inner of a twelfth.
      const int big = std::min(w, h) / 4, small = std::min(w, h) / 12;
      // For a 48 x 24 shadow the insets are 6 and 2, and the bands are 2, 4, 12, 4 and 2 pixels
      // high, 24 in all. They must not overlap, because a blended pixel covered twice would come
      // out darker.
      const SDL_Rect bands[5] = {{x0 + big, y0, w - 2 * big, small},
                                 {x0 + small, y0 + small, w - 2 * small, big - small},
                                 {x0, y0 + big, w, h - 2 * big},
                                 {x0 + small, y1 - big, w - 2 * small, big - small},
                                 {x0 + big, y1 - small, w - 2 * big, small}};
      const SDL_Rect whole{x0, y0, w, h};
      under_.clear();
      bool plain = true;
      for (const FloorPatch& f : floor_) {
        if (!SDL_HasIntersection(&f.rect, &whole)) continue;
        plain = plain && f.plain;
        under_.push_back(&f);
      }
      // One patch that is not plain sends the whole shadow to blending. With no floor patch under
      // it the shadow still counts as plain, but there is nothing to darken and nothing is drawn.
      if (plain) {
        constexpr int keep = 255 - kShadowColor.a;
        // Patches are kept in the order they were drawn, so a rug's darkened colour replaces that
        // of the floor below it. Scaling by 191/255 matches black blended at alpha 64: a channel
        // of 200 becomes 149.
        for (const FloorPatch* f : under_) {
          const SDL_Color dark{uint8_t(f->color.r * keep / 255), uint8_t(f->color.g * keep / 255),
                               uint8_t(f->color.b * keep / 255), 255};
          for (const SDL_Rect& band : bands) {
            SDL_Rect part;
            if (SDL_IntersectRect(&band, &f->rect, &part)) FillOpaque(part, dark);
          }
        }
      } else {
        for (const SDL_Rect& band : bands)
          if (band.w > 0 && band.h > 0) FillRectOut(band, kShadowColor, SDL_BLENDMODE_BLEND);
      }
      continue;
    }
    for (int i = 0; i < kShadowSides; ++i) ring[i] = {s.x + kRing[i].x * s.rx, 0.0f, s.z + kRing[i].z * s.rz};
    Polygon(p, ring, kShadowSides, kShadowColor);
  }
  Flush();
  stats_.shadows = int(shadows_.size());
}

void WorldRenderer::DrawItem(const Item& item, const Proj& p) {
  switch (item.r->data.kind) {
    case RendererKind::Solid:
      Solid(*item.r, p);
      break;
    case RendererKind::Sprite:
      SpriteQuad(*item.r, p);
      break;
    case RendererKind::Emoji:
      Emoji(*item.r, p);
      break;
    case RendererKind::Text:
      Text(*item.r, p);
      break;
  }
}

void WorldRenderer::Solid(const Renderer& r, const Proj& p) {
  const auto& d = r.data;
  const Matrix4x4 m = r.transform().localToWorldMatrix();
  const Vec3 off = ToVec3(d.offset);
  auto W = [&](Vec3 local) { return m.MultiplyPoint(off + local); };
  auto N = [&](Vec3 localNormal) { return m.MultiplyVector(localNormal); };
  // The view direction points away from the camera, so a visible face has a normal against it.
  // Without perspective one direction serves for every point of a face.
  auto Facing = [&](Vec3 worldNormal) { return Vec3::Dot(worldNormal, p.forward) < 0.0f; };

  if (d.shape == SolidShape::Box) {
    const Vec3 h = ToVec3(d.size) * 0.5f;
    Vec3 c[8];
    // The bits of the index choose the sides: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is
    // therefore +x, -y, +z, and kFaces relies on this numbering.
    for (int i = 0; i < 8; ++i) c[i] = W({i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z});
    // Faces as corner indices, counter-clockwise seen from outside, with their normals.
    static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    static const Vec3 kNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f) {
      const Vec3 n = N(kNormals[f]);
      // A box is convex, so once the faces turned away are dropped the rest do not cover each
      // other and can be drawn in any order.
      if (!Facing(n)) continue;
      const Vec3 q[4] = {c[kFaces[f][0]], c[kFaces[f][1]], c[kFaces[f][2]], c[kFaces[f][3]]};
      Polygon(p, q, 4, Shade(d.color, n));
    }
    return;
  }
  if (d.shape == SolidShape::Disc) {
    static const auto kCircle = UnitCircle<kDiscSides>(0.0f);
    Vec3 ring[kDiscSides];
    for (int i = 0; i < kDiscSides; ++i)
      ring[i] = W({kCircle[i].x * d.radius, 0.0f, kCircle[i].y * d.radius});
    // A disc has no thickness and no facing test: it shows from below too, in the shade of its
    // upper side.
    Polygon(p, ring, kDiscSides, Shade(d.color, N(Vec3::Up())));
    return;
  }
  // Cylinder along local Y: the sides that face the camera, then the cap that does.
  static const auto kCorners = UnitCircle<kCylinderSides>(0.0f), kSides = UnitCircle<kCylinderSides>(0.5f);
  Vec3 top[kCylinderSides], bottom[kCylinderSides];
  const float hh = d.height * 0.5f;
  for (int i = 0; i < kCylinderSides; ++i) {
    top[i] = W({kCorners[i].x * d.radius, hh, kCorners[i].y * d.radius});
    bottom[i] = W({kCorners[i].x * d.radius, -hh, kCorners[i].y * d.radius});
  }
  for (int i = 0; i < kCylinderSides; ++i) {
    const int j = (i + 1) % kCylinderSides;
    const Vec3 n = N({kSides[i].x, 0.0f, kSides[i].y});
    if (!Facing(n)) continue;
    const Vec3 q[4] = {bottom[i], bottom[j], top[j], top[i]};
    Polygon(p, q, 4, Shade(d.color, n));
  }
  const Vec3 up = N(Vec3::Up());
  if (Facing(up)) {
    Polygon(p, top, kCylinderSides, Shade(d.color, up));
  } else {
    Polygon(p, bottom, kCylinderSides, Shade(d.color, -up));
  }
}

void WorldRenderer::SpriteQuad(const Renderer& r, const Proj& p) {
  const auto& d = r.data;
  const SpriteImage* sprite = FindSprite(d.atlas, d.sprite);
  SDL_Texture* tex = nullptr;
  SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  SDL_Color tint = Plain(d.color);
  if (sprite) {
    if (sprite->kind == SpriteImage::Kind::Emoji) {
      tex = emoji_.Get(renderer_, sprite->emoji);
    } else if (sprite->kind == SpriteImage::Kind::Image && sprite->surface) {
      tex = TextureOf(sprite->surface);
      const Rect rc = sprite->rect;
      const float tw = float(sprite->surface->w), th = float(sprite->surface->h);
      // Pixels become fractions of the whole surface: on one 128 x 64 pixels large, a picture from
      // x 64 to 96 and y 0 to 32 gets u 0.5 to 0.75 and v 0 to 0.5.
      uv[0] = {rc.x / tw, rc.y / th};
      uv[1] = {rc.xMax() / tw, rc.y / th};
      uv[2] = {rc.xMax() / tw, rc.yMax() / th};
      uv[3] = {rc.x / tw, rc.yMax() / th};
    } else {
      // A generated shape: its own colour under the tint.
      const Rgba& own = sprite->color;
      tint = {uint8_t(own.r * tint.r / 255), uint8_t(own.g * tint.g / 255), uint8_t(own.b * tint.b / 255),
              uint8_t(own.a * tint.a / 255)};
    }
  }
  const float w = d.size.x, h = d.size.y;
  if (d.billboard) {
    // A billboard faces the screen and ignores the object's rotation, so its scale is applied by
    // hand. A mirrored object has a negative scale, which must not turn the size negative.
    const Vec3 s = r.transform().lossyScale();
    Billboard(p, r.transform().TransformPoint(ToVec3(d.offset)), w * std::fabs(s.x), h * std::fabs(s.y), tex,
              tint);
    return;
  }
  // Flat on the local XZ plane, the sprite's top toward local -z (away from the viewer).
  const Matrix4x4 m = r.transform().localToWorldMatrix();
  const Vec3 off = ToVec3(d.offset);
  const Vec3 c[4] = {
      m.MultiplyPoint(off + Vec3{-w / 2, 0, -h / 2}), m.MultiplyPoint(off + Vec3{w / 2, 0, -h / 2}),
      m.MultiplyPoint(off + Vec3{w / 2, 0, h / 2}), m.MultiplyPoint(off + Vec3{-w / 2, 0, h / 2})};
  // Without a picture the sprite is a plain shape in its tint, and Polygon can fill it as an
  // opaque rectangle where it lands upright.
  if (!tex) {
    Polygon(p, c, 4, tint);
    return;
  }
  const SDL_FPoint pts[4] = {p.Point(c[0]), p.Point(c[1]), p.Point(c[2]), p.Point(c[3])};
  Quad(pts, tex, tint, uv);
}

void WorldRenderer::Emoji(const Renderer& r, const Proj& p) {
  const auto& d = r.data;
  const Vec3 s = r.transform().lossyScale();
  // The larger of the two scales is used for both sides, so a stretched object still shows a
  // square emoji.
  const float size = d.emojiSize * std::max(std::fabs(s.x), std::fabs(s.y));
  SDL_Texture* tex = emoji_.Get(renderer_, d.glyph);
  Billboard(p, r.transform().TransformPoint(ToVec3(d.offset)), size, size, tex, Plain(d.color));
}

void WorldRenderer::Text(const Renderer& r, const Proj& p) {
  const auto& d = r.data;
  if (d.text.empty()) return;
  const std::uint32_t rgba = std::uint32_t(d.color.r) << 24 | std::uint32_t(d.color.g) << 16 |
                             std::uint32_t(d.color.b) << 8 | d.color.a;
  // The colour is baked into the rendered text, so it is part of the key, and the texture is later
  // drawn in plain white. The size is not part of it: one texture serves every text size.
  auto key = std::make_pair(rgba, d.text);
  auto it = texts_.find(key);
  if (it == texts_.end()) {
    TextTexture t;
    const TextLayout layout = LayoutText(d.text, kTextPixels, 0.0f);
    const Color c = Color::FromBytes(d.color.r, d.color.g, d.color.b, d.color.a);
    if (SDL_Surface* surf = RenderText(layout, kTextPixels, c, 0.5f)) {
      // Sizes are kept as multiples of the rendering height, so a surface 320 pixels wide has
      // width 5 and spans 1.5 units at a text size of 0.3.
      t.w = float(surf->w) / kTextPixels;
      t.h = float(surf->h) / kTextPixels;
      t.tex = draw::TextureFromSurface(renderer_, surf);
      SDL_FreeSurface(surf);
    }
    // A failed rendering is stored as well, with a null texture, so it is not tried again on each
    // frame.
    it = texts_.emplace(std::move(key), t).first;
  }
  // Without fonts there is nothing to show; the fonts log that themselves.
  if (!it->second.tex) return;
  const Vec3 s = r.transform().lossyScale();
  const float size = d.textSize * std::max(std::fabs(s.x), std::fabs(s.y));
  Billboard(p, r.transform().TransformPoint(ToVec3(d.offset)), size * it->second.w, size * it->second.h,
            it->second.tex, {255, 255, 255, 255});
}

void WorldRenderer::Billboard(const Proj& p, Vec3 center, float w, float h, SDL_Texture* tex, SDL_Color c) {
  const SDL_FPoint m = p.Point(center);
  const float hw = w * 0.5f * p.sx, hh = h * 0.5f * p.sy;
  const SDL_FPoint pts[4] = {
      {m.x - hw, m.y - hh}, {m.x + hw, m.y - hh}, {m.x + hw, m.y + hh}, {m.x - hw, m.y + hh}};
  if (!tex) {
    // No picture: a round marker in the tint, so the thing still shows.
    SDL_FPoint ring[16];
    for (int i = 0; i < 16; ++i) {
      const float a = 2.0f * kPi * float(i) / 16.0f;
      ring[i] = {m.x + std::cos(a) * hw, m.y + std::sin(a) * hh};
    }
    // This call may flush and empty the batch, so the base index has to be read after it.
    UseTexture(nullptr, c.a == 255);
    const int base = int(verts_.size());
    for (auto& q : ring) verts_.push_back({q, c, {0, 0}});
    for (int i = 1; i + 1 < 16; ++i) indices_.insert(indices_.end(), {base, base + i, base + i + 1});
    stats_.triangles += 14;
    return;
  }
  Quad(pts, tex, c);
}

void WorldRenderer::Polygon(const Proj& p, const Vec3* world, int n, SDL_Color c) {
  constexpr int kMaxSides = std::max({kCylinderSides, kDiscSides, kShadowSides});
  // The corners go into a fixed array on the stack, so larger polygons are dropped without a
  // message. A new shape with more sides must be added to kMaxSides.
  if (n < 3 || n > kMaxSides) return;
  SDL_FPoint q[kMaxSides];
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < n; ++i) {
    q[i] = p.Point(world[i]);
    x0 = std::min(x0, q[i].x), y0 = std::min(y0, q[i].y), x1 = std::max(x1, q[i].x),
    y1 = std::max(y1, q[i].y);
  }
  if (n == 4 && c.a == 255) {
    // Most faces of upright boxes under the level camera land as upright rectangles:
    // the software renderer fills those far faster than triangles.
    auto same = [](float a, float b) { return std::fabs(a - b) < 0.01f; };
    const bool upright =
        (same(q[0].x, q[1].x) && same(q[2].x, q[3].x) && same(q[1].y, q[2].y) && same(q[3].y, q[0].y)) ||
        (same(q[0].y, q[1].y) && same(q[2].y, q[3].y) && same(q[1].x, q[2].x) && same(q[3].x, q[0].x));
    if (upright) {
      Flush();
      // Whole pixels, as the triangle rasteriser would cover them.
      const SDL_Rect r{int(std::lround(x0)), int(std::lround(y0)),
                       int(std::lround(x1)) - int(std::lround(x0)),
                       int(std::lround(y1)) - int(std::lround(y0))};
      // Edges are rounded one by one, not the width: faces meeting at x 20.6 both use 21, which
      // leaves no gap or overlap between them. A face thinner than a pixel may round to nothing
      // and is then left out.
      if (r.w > 0 && r.h > 0) {
        FillOpaque(r, {c.r, c.g, c.b, 255});
        ++stats_.rects;
        if (recordFloor_) floor_.push_back({r, c, true});
      }
      return;
    }
  }
  // What is noted is the polygon's bounding box, slightly enlarged and marked as not plain. It may
  // claim more floor than was painted, which at worst makes a shadow blend where it could have
  // been filled.
  if (recordFloor_)
    floor_.push_back(
        {{int(std::floor(x0)), int(std::floor(y0)), int(std::ceil(x1 - x0)) + 1, int(std::ceil(y1 - y0)) + 1},
         c,
         false});
  if (software_ && SoftwareFillsNoPixel(q, n)) return;
  UseTexture(nullptr, c.a == 255);
  const int base = int(verts_.size());
  for (int i = 0; i < n; ++i) verts_.push_back({q[i], c, {0, 0}});
  if (n == 4) {
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  } else {
    // Rounder polygons (caps, discs, shadows) as triangles that zigzag across them (0, 1,
    // n-1, 2, n-2, ...): thin bands. The rasteriser walks every triangle's whole box, and a
    // fan from one corner makes those boxes three times the polygon's.
    int a = base, b = base + 1, lo = 2, hi = n - 1;
    // For six corners this gives (0, 1, 5), (1, 5, 2), (5, 2, 4) and (2, 4, 3): each triangle
    // shares an edge with the one before, and n - 2 of them cover the shape. The polygon must be
    // convex.
    for (bool fromEnd = true; lo <= hi; fromEnd = !fromEnd) {
      const int next = base + (fromEnd ? hi-- : lo++);
      indices_.insert(indices_.end(), {a, b, next});
      a = b;
      b = next;
    }
  }
  stats_.triangles += n - 2;
}

void WorldRenderer::Quad(const SDL_FPoint pts[4], SDL_Texture* tex, SDL_Color c, const SDL_FPoint* uv) {
  static const SDL_FPoint kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (!uv) uv = kUv;
  UseTexture(tex);
  const int base = int(verts_.size());
  for (int i = 0; i < 4; ++i) verts_.push_back({pts[i], c, uv[i]});
  indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  stats_.triangles += 2;
}

// A batch has a single texture and a single blending, so a change of either sends out what is
// queued before the new state is stored. Call it before adding vertices.
void WorldRenderer::UseTexture(SDL_Texture* tex, bool opaque) {
  // Opaque colour needs no blending, which the software renderer fills much faster.
  if (tex != batchTex_ || opaque != batchOpaque_) Flush();
  batchTex_ = tex;
  batchOpaque_ = opaque;
}

void WorldRenderer::Flush() {
  if (!indices_.empty()) {
    // Textured batches are blended even when marked opaque, since a picture may have see-through
    // pixels.
    GeometryOut(batchOpaque_ && !batchTex_ ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    ++stats_.batches;
  }
  // Emptying the vertices makes the next batch count its indices from zero, which GeometryOut and
  // Replay depend on.
  verts_.clear();
  indices_.clear();
}

// A null answer means that the sprite is drawn in its tint alone. Both a found source and a
// missing one are remembered, so the warning appears once and not for each sprite of each frame.
const SpriteImage* WorldRenderer::FindSprite(const std::string& atlas, const std::string& sprite) {
  if (atlas.empty()) return nullptr;
  if (!sprites_ && !noSpriteSource_) {
    if (g_spriteSource) sprites_ = g_spriteSource();
    if (!sprites_) {
      noSpriteSource_ = true;
      Log::Warning("world renderer: no sprite source; sprites are drawn plain in their tint");
    }
  }
  return sprites_ ? sprites_->Find(atlas, sprite) : nullptr;
}

// Textures are kept by the surface's address, so a surface must stay alive and unchanged while its
// entry exists: later changes to its pixels are not uploaded. A failed upload is kept as null and
// not repeated.
SDL_Texture* WorldRenderer::TextureOf(SDL_Surface* surface) {
  auto it = textures_.find(surface);
  if (it != textures_.end()) return it->second;
  SDL_Texture* tex = draw::TextureFromSurface(renderer_, surface);
  textures_.emplace(surface, tex);
  return tex;
}

}  // namespace engine
