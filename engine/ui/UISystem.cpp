/*
 * Lays out, draws and routes the pointer for the canvases in the world. Layout walks each top-most
 * canvas and stores a rectangle in canvas units (y up) on every RectTransform it reaches; Items
 * then turns those into a flat list in window pixels (y down), in drawing order. DrawCanvases
 * paints that list from front to back of the vector, and HitTest searches it from the back, so
 * what is painted last is hit first. Both run Layout themselves, because Items only reads
 * rectangles already stored. SDL events and the scripted ClickPath and DragPath end in the same
 * PointerDown, PointerMove and PointerUp, which share one PointerState.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/input/Input.h"
#include "engine/render/Draw.h"
#include "engine/render/Fonts.h"
#include "engine/render/RenderHost.h"
#include "engine/render/Renderer.h"
#include "engine/render/WorldRenderer.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

std::vector<Canvas*> LiveCanvases();  // Widgets.cpp

namespace {

// One press at a time, whether it comes from the mouse or a finger. The pressed control and the
// scroll area are held as references and asked for again at each use, since handlers run between
// the events of a press.
struct PointerState {
  Vec2 pos{};
  // Where the press began. The drag threshold is measured from here and not from the last
  // position, so many small moves still add up to a drag.
  Vec2 start{};
  bool held = false;
  bool dragging = false;
  // The answer found at press time. IsPointerOverUI repeats it until release, so a press begun on
  // the world stays with the world even when it slides over a button.
  bool pressOnUI = false;
  Ref<Selectable> pressed;
  Ref<ScrollRect> scroll;
  // The finger that owns the press. While it is set, events of other fingers are ignored.
  std::optional<SDL_FingerID> finger;
};

// Everything Reset forgets, in one struct, so that a new member is cleared without touching Reset.
struct State {
  std::optional<Vec2> screen;
  // Top inset in x, bottom inset in y, in pixels. SafeInsets reads it only while `screen` is set.
  Vec2 safe{};  // with `screen`
  PointerState pointer;
};

State& S() {
  static State s;
  return s;
}
const RunStateReset kForget{"UISystem", &UISystem::Reset};

// Textures of sprites for the renderer that draws them. Freed with the UI root object,
// which goes with the world, before the App destroys its renderer.
struct SpriteTexture {
  // Shares ownership of the object whose address is the map key. Without it the object could be
  // freed and a new one get the same address, which would then find the wrong texture.
  std::shared_ptr<const void> keep;
  SDL_Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
// Holds textures for one renderer at a time; TextureOf empties the map when asked for another.
struct Gpu {
  SDL_Renderer* renderer = nullptr;
  std::map<const void*, SpriteTexture> sprites;
};
Gpu& G() {
  static Gpu g;
  return g;
}
// Entries may hold no texture, because TextureOf also records failed attempts. Clearing the
// renderer too makes the next TextureOf start afresh, even if a new renderer gets the old one's
// address.
void ReleaseGpu() {
  for (auto& [k, t] : G().sprites)
    if (t.texture) SDL_DestroyTexture(t.texture);
  G().sprites.clear();
  G().renderer = nullptr;
}

// Owns the render hook of one App; goes with that App's world.
class UIRoot : public Component {
 public:
  // The App outlives its world, so the pointer stays good for this component's life.
  RenderHost* host = nullptr;
  int hook = 0;
  void OnDestroy() override {
    if (host) host->RemoveRenderHook(hook);
    ReleaseGpu();
  }
};

// Climbs all the way up and lets later finds replace earlier ones, so the result is the top-most
// canvas and not the nearest. The object's own canvas counts.
Canvas* RootCanvas(const GameObject& go) {
  Canvas* found = nullptr;
  for (const Transform* t = &go.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) found = c;
  return found;
}

// A nested canvas is reached by the walk of the canvas above it. Callers skip it as a starting
// point, or its nodes would be laid out and listed twice.
bool HasCanvasAbove(const Canvas& c) {
  for (const Transform* t = c.transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return true;
  return false;
}

// What a component is to the walks below, by its dynamic type. Layout, drawing and every
// hit test visit each component of each node, every frame; a dynamic_cast per kind and
// component cost more than the rest of the walk, so each type is worked out once and
// remembered by the identity of its type_info (a type seen under two identities only
// gets two entries). Destroyed components are already out of their object's list.
enum Kind : uint16_t {
  // Bits and not plain numbers, because one component can be several kinds: an Image is also a
  // Graphic and carries both.
  kRect = 1 << 0,
  kGraphic = 1 << 1,
  kImage = 1 << 2,
  kText = 1 << 3,
  kMask = 1 << 4,
  kGroup = 1 << 5,
  kLayout = 1 << 6,
  kScroll = 1 << 7,
  kView = 1 << 8,
};

// The casts test for base classes as well, so a class derived from ScrollRect gets kScroll too. A
// new kind needs a bit above and a cast here.
uint16_t KindOf(const Component& c) {
  // A few dozen types: a direct-mapped slot answers nearly every call before the map.
  static std::array<std::pair<const std::type_info*, uint16_t>, 64> recent{};
  static std::unordered_map<const std::type_info*, uint16_t> known;
  const std::type_info* type = &typeid(c);
  // The low four bits are dropped before the slot is picked. Addresses 0x1000 and 0x1400 both give
  // slot 0, so the full pointer is compared before the answer is used; the loser of a shared slot
  // is found in the map and takes the slot over.
  auto& slot = recent[(reinterpret_cast<uintptr_t>(type) >> 4) & 63];
  if (slot.first == type) return slot.second;
  if (auto it = known.find(type); it != known.end()) {
    slot = *it;
    return it->second;
  }
  uint16_t k = 0;
  if (dynamic_cast<const RectTransform*>(&c)) k |= kRect;
  if (dynamic_cast<const Graphic*>(&c)) k |= kGraphic;
  if (dynamic_cast<const Image*>(&c)) k |= kImage;
  if (dynamic_cast<const Text*>(&c)) k |= kText;
  if (dynamic_cast<const Mask*>(&c)) k |= kMask;
  if (dynamic_cast<const CanvasGroup*>(&c)) k |= kGroup;
  if (dynamic_cast<const LayoutGroup*>(&c)) k |= kLayout;
  if (dynamic_cast<const ScrollRect*>(&c)) k |= kScroll;
  if (dynamic_cast<const ModelView*>(&c)) k |= kView;
  known.emplace(type, k);
  slot = {type, k};
  return k;
}

// The first component of a kind, or the first enabled one, as GetComponent<T> would find
// it, without its casts.
template <class T>
T* First(const GameObject& go, uint16_t kind, bool enabledOnly) {
  // The static_cast relies on the caller naming the bit that KindOf sets for T. A mismatched pair
  // would compile and give a wrong pointer.
  for (const auto& c : go.components())
    if ((KindOf(*c) & kind) && (!enabledOnly || c->enabled())) return static_cast<T*>(c.get());
  return nullptr;
}

// Scale and offset from a node's own (unscaled) space to canvas units: a node's local
// scale shrinks or grows it and its subtree about its pivot.
struct Affine {
  // Maps x to x * sx + tx and y to y * sy + ty. The defaults leave a point where it is.
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Rect Apply(const Rect& r) const {
    float x0 = r.x * sx + tx, y0 = r.y * sy + ty, x1 = r.xMax() * sx + tx, y1 = r.yMax() * sy + ty;
    // A negative scale swaps the edges, so they are put back in order: x from 10 to 30 with sx =
    // -1 becomes x = -30 with width 20.
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
  }
};

// Works out a node's rectangle in its parent's unscaled space, then goes down to its children.
// `parent` and the rectangle passed on never contain local scale; only the stored result does,
// through m. With `scrolls` set, it also gathers the enabled scroll areas for Layout to clamp.
void LayoutNode(GameObject& go, const Rect& parent, Affine m, bool root, std::vector<ScrollRect*>* scrolls) {
  if (!go.activeInHierarchy()) return;
  auto* rt = First<RectTransform>(go, kRect, false);
  // The root takes the canvas rectangle as it is, whatever its own anchors say. A node without a
  // RectTransform hands its parent's rectangle on.
  Rect r = root || !rt ? parent : rt->Compute(parent);
  if (auto* lg = First<LayoutGroup>(go, kLayout, true)) {
    std::vector<RectTransform*> kids;
    // The group places its children before the recursion below computes their rectangles, so that
    // the recursion sees what Arrange set. Inactive children take no room.
    for (Transform* c : go.transform().children())
      if (c->gameObject().activeSelf())
        if (auto* k = First<RectTransform>(c->gameObject(), kRect, false)) kids.push_back(k);
    Vec2 need = lg->Arrange(r, kids);
    // sizeDelta is what remains of the needed size after the share the anchors span. A need of 300
    // in a parent 1000 high with anchors from 0 to 0.2 gives 300 - 200 = 100. The rectangle is
    // then computed again, since the new size changes it.
    if (lg->fitContent && rt && !root) {
      if (lg->FlowAxis() == 1)
        rt->sizeDelta.y = need.y - parent.height * (rt->anchorMax.y - rt->anchorMin.y);
      else
        rt->sizeDelta.x = need.x - parent.width * (rt->anchorMax.x - rt->anchorMin.x);
      r = rt->Compute(parent);
    }
  }
  if (rt && !root) {
    Vec3 s = go.transform().localScale();
    if (s.x != 1.0f || s.y != 1.0f) {
      // The pivot stays in place while the rest moves toward or away from it. With scale 0.5 and
      // the pivot at x = 100, the point 100 maps to 50 + 50 = 100 and the point 200 to 100 + 50 =
      // 150.
      Vec2 c{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y};
      // m after a scale about c: p -> (p * s + c * (1 - s)) * m.s + m.t
      m = {m.sx * s.x, m.sy * s.y, (c.x * (1.0f - s.x)) * m.sx + m.tx, (c.y * (1.0f - s.y)) * m.sy + m.ty};
    }
  }
  if (rt) rt->SetComputedRect(m.Apply(r));
  if (scrolls)
    if (auto* s = First<ScrollRect>(go, kScroll, true)) scrolls->push_back(s);
  // Children get the unscaled r together with m. Passing the scaled rectangle would apply the
  // scale twice.
  for (Transform* c : go.transform().children()) LayoutNode(c->gameObject(), r, m, false, scrolls);
}

// The canvas area in canvas units, with y up. For a 1080 by 1920 screen at scale 2, insets of 100
// above and 40 below give y = 20, width 540 and height (1920 - 140) / 2 = 890.
Rect CanvasRect(const Canvas& c, Vec2 screen) {
  float k = c.ScaleFor(screen);
  if (!c.safeArea) return {0.0f, 0.0f, screen.x / k, screen.y / k};
  const Vec2 inset = UISystem::SafeInsets();
  // Each inset is held to half the screen, so the two together can at most use up the height and
  // never turn it negative.
  const float top = std::clamp(inset.x, 0.0f, screen.y * 0.5f),
              bottom = std::clamp(inset.y, 0.0f, screen.y * 0.5f);
  return {0.0f, bottom / k, screen.x / k, std::max(0.0f, screen.y - top - bottom) / k};
}

// Flips y as it scales: the top edge in canvas units becomes the y of the window rectangle. With
// scale 2 and a screen 200 high, y = 10 and height 30 give y = 200 - 80 = 120 and height 60.
Rect ToScreen(const Rect& r, float scale, float screenH) {
  return {r.x * scale, screenH - r.yMax() * scale, r.width * scale, r.height * scale};
}

// None means unclipped, so the first mask's rectangle is taken whole. Masks that do not overlap
// give a rectangle of zero size and not none, which keeps everything below them hidden.
std::optional<Rect> Intersect(const std::optional<Rect>& a, const Rect& b) {
  if (!a) return b;
  float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
  float x1 = std::min(a->xMax(), b.xMax()), y1 = std::min(a->yMax(), b.yMax());
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A graphic as drawn and hit: window pixels, the clip of the masks above it, the alpha of
// the groups above it and whether they let rays through.
struct Item {
  Graphic* graphic;
  Rect rect;
  std::optional<Rect> clip;
  float alpha;
  bool blocks;
  float scale;
  uint16_t kind;
};

// Appends a node's graphics and then its children's, so a child lies over its parent and a later
// sibling over an earlier one. Clip, alpha and blocking are passed by value, so what a node adds
// reaches its subtree but not its siblings.
void Collect(GameObject& go, Rect rect, std::optional<Rect> clip, float alpha, bool blocks, float scale,
             float screenH, std::vector<Item>& out) {
  if (!go.activeInHierarchy()) return;
  bool rectSeen = false, masked = false;
  // A full pass over the components before any graphic is added, so a group or mask counts for the
  // node's graphics even when it comes after them in the list.
  for (const auto& c : go.components()) {
    const uint16_t k = KindOf(*c);
    if ((k & kRect) && !rectSeen) {
      rectSeen = true;
      rect = ToScreen(static_cast<RectTransform*>(c.get())->rect(), scale, screenH);
    }
    if ((k & kGroup) && c->enabled()) {
      auto* g = static_cast<CanvasGroup*>(c.get());
      alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      blocks = blocks && g->blocksRaycasts;
    }
    masked = masked || ((k & kMask) && c->enabled());
  }
  // The mask's own node is clipped as well, since its graphics are added after this.
  if (masked) clip = Intersect(clip, rect);
  for (const auto& c : go.components())
    if (const uint16_t k = KindOf(*c); (k & kGraphic) && c->enabled())
      out.push_back({static_cast<Graphic*>(c.get()), rect, clip, alpha, blocks, scale, k});
  for (Transform* c : go.transform().children())
    Collect(c->gameObject(), rect, clip, alpha, blocks, scale, screenH, out);
}

std::vector<Item> Items() {
  std::vector<Item> out;
  Vec2 screen = UISystem::ScreenSize();
  for (Canvas* c : LiveCanvases()) {
    if (HasCanvasAbove(*c)) continue;
    float k = c->ScaleFor(screen);
    Collect(c->gameObject(), {0, 0, screen.x, screen.y}, std::nullopt, 1.0f, true, k, screen.y, out);
  }
  return out;
}

// Climbs from the graphic that was hit to the nearest usable Selectable, so pressing a label
// inside a button presses the button. One that is disabled or inactive is passed over and the
// search goes on above it.
Selectable* PressTarget(Graphic* g) {
  if (!g) return nullptr;
  for (const Transform* t = &g->transform(); t; t = t->parent())
    for (Selectable* s : t->gameObject().GetComponents<Selectable>())
      if (s->isActiveAndEnabled()) return s;
  return nullptr;
}

ScrollRect* ScrollTarget(Graphic* g) {
  if (!g) return nullptr;
  for (const Transform* t = &g->transform(); t; t = t->parent())
    if (auto* s = First<ScrollRect>(t->gameObject(), kScroll, true))
      if (s->gameObject().activeInHierarchy()) return s;
  return nullptr;
}

// ---- drawing

SDL_Color ToSdl(Color c, float alpha) { return {c.R8(), c.G8(), c.B8(), Color(0, 0, 0, c.a * alpha).A8()}; }

// Draws a shape sprite into a new surface that the caller must free; null when SDL cannot make
// one. Colour is written at full strength and only alpha carries the shape, so soft edges blend
// without a dark rim.
SDL_Surface* RasterShape(const scenefile::SpriteDesc& d) {
  int w = std::max(1, int(std::lround(d.size[0]))), h = std::max(1, int(std::lround(d.size[1])));
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  float hw = float(w) * 0.5f, hh = float(h) * 0.5f, radius = std::min(hw, hh);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      // Measured from the pixel's centre to the middle of the surface, which makes the shape
      // symmetric for odd and even sizes alike.
      float px = float(x) + 0.5f - hw, py = float(y) + 0.5f - hh;
      float sdf = -1.0f;  // distance outside the shape, negative inside
      switch (d.shape) {
        case scenefile::SpriteShape::Rect:
          sdf = -1.0f;
          break;
        case scenefile::SpriteShape::RoundRect: {
          float r = std::clamp(d.radius, 0.0f, radius);
          // Distance past the inner rectangle whose corners are the centres of the rounded ones.
          // Along the straight sides one of the two is 0, which leaves a plain distance to the
          // edge.
          float qx = std::max(std::fabs(px) - (hw - r), 0.0f), qy = std::max(std::fabs(py) - (hh - r), 0.0f);
          sdf = std::sqrt(qx * qx + qy * qy) - r;
          break;
        }
        case scenefile::SpriteShape::Circle:
          sdf = std::sqrt(px * px + py * py) - radius;
          break;
        case scenefile::SpriteShape::Ring: {
          float t = std::clamp(d.thickness, 0.0f, radius);
          // Distance from the ring's middle line, less half its thickness. For radius 32 and
          // thickness 4 the middle line is at 30 and the ring covers 28 to 32, so it never grows
          // past the circle.
          sdf = std::fabs(std::sqrt(px * px + py * py) - (radius - t * 0.5f)) - t * 0.5f;
          break;
        }
      }
      // Fades the edge over one pixel: a centre half a pixel inside gets full cover, one right on
      // the edge gets 0.5, one half a pixel outside gets none.
      float cover = std::clamp(0.5f - sdf, 0.0f, 1.0f);
      Uint8 a = Uint8(std::lround(float(d.color.a) * cover));
      row[x] = Uint32(a) << 24 | Uint32(d.color.r) << 16 | Uint32(d.color.g) << 8 | d.color.b;
    }
  }
  return s;
}

// Makes a sprite's texture at first use and keeps it. The pointer stays good until the map is
// cleared, as inserting into a std::map does not move its entries. Null means there is nothing to
// draw with, and DrawImage then falls back to plain colour.
const SpriteTexture* TextureOf(SDL_Renderer* r, const std::shared_ptr<const Sprite>& sprite) {
  Gpu& g = G();
  if (g.renderer != r) {
    // A new renderer: the old one's textures went with it.
    g.sprites.clear();
    g.renderer = r;
  }
  // Sprites cut from one image share its texture under the image's address. A shape or emoji
  // sprite has a picture of its own and is its own key.
  const void* key = sprite->texture() ? static_cast<const void*>(sprite->texture().get()) : sprite.get();
  auto it = g.sprites.find(key);
  SpriteTexture* t = nullptr;
  if (it != g.sprites.end()) {
    t = &it->second;
  } else {
    SpriteTexture made;
    SDL_Surface* surface = nullptr;
    bool owned = false;
    if (sprite->texture()) {
      made.keep = sprite->texture();
      surface = sprite->texture()->surface();
    } else {
      made.keep = sprite;
      owned = true;
      const auto& d = sprite->desc();
      surface = d.source == scenefile::SpriteSource::Emoji
                    ? RenderEmoji(d.emoji, std::max(1, int(d.size[0])), std::max(1, int(d.size[1])))
                    : RasterShape(d);
    }
    if (surface) {
      made.texture = draw::TextureFromSurface(r, surface);
    }
    if (owned && surface) SDL_FreeSurface(surface);
    if (!made.texture) Log::Warning("ui: cannot make a texture of sprite {}", sprite->spriteName());
    // Stored even when no texture could be made, so a broken sprite is reported once and not tried
    // again on every frame.
    t = &g.sprites.emplace(key, std::move(made)).first->second;
  }
  if (!t->texture) return nullptr;
  return t;
}

// Corners go clockwise from the top left. DrawImage's test for an upright rectangle depends on
// this order.
void Quad(std::vector<SDL_Vertex>& v, std::vector<int>& idx, float x0, float y0, float x1, float y1, float u0,
          float v0, float u1, float v1, SDL_Color c) {
  int base = int(v.size());
  v.push_back({{x0, y0}, c, {u0, v0}});
  v.push_back({{x1, y0}, c, {u1, v0}});
  v.push_back({{x1, y1}, c, {u1, v1}});
  v.push_back({{x0, y1}, c, {u0, v1}});
  for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
}

// Builds triangles for the image's type, then either fills one plain rectangle or draws the
// geometry. Sliced needs a texture and a border; lacking either, it is drawn as one stretched
// quad.
void DrawImage(SDL_Renderer* r, Image& img, const Item& it) {
  Color col = Multiply(img.color, img.tint);
  SDL_Color c = ToSdl(col, it.alpha);
  if (c.a == 0) return;
  const SpriteTexture* tex = img.sprite ? TextureOf(r, img.sprite) : nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // Only a sprite cut from an image needs its part of the texture worked out. Shape and emoji
  // textures hold nothing but the sprite, so 0 to 1 is right for them.
  if (tex && img.sprite->texture()) {
    Rect sr = img.sprite->rect();
    float tw = float(img.sprite->texture()->width()), th = float(img.sprite->texture()->height());
    u0 = sr.x / tw;
    v0 = sr.y / th;
    u1 = sr.xMax() / tw;
    v1 = sr.yMax() / th;
  }
  const Rect& q = it.rect;
  std::vector<SDL_Vertex> v;
  std::vector<int> idx;
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  if (img.type == Image::Type::Filled) {
    float f = std::clamp(img.fillAmount, 0.0f, 1.0f);
    if (f <= 0.0f) return;
    if (img.fillMethod == Image::FillMethod::Horizontal) {
      bool fromRight = img.fillOrigin == 1;
      // Cuts the rectangle and the texture by the same fractions, so the picture is uncovered and
      // not squeezed. A fill of 0.25 from the right runs from 0.75 to 1.
      float a = fromRight ? 1.0f - f : 0.0f, b = fromRight ? 1.0f : f;
      Quad(v, idx, lerp(q.x, q.xMax(), a), q.y, lerp(q.x, q.xMax(), b), q.yMax(), lerp(u0, u1, a), v0,
           lerp(u0, u1, b), v1, c);
    } else if (img.fillMethod == Image::FillMethod::Vertical) {
      bool fromTop = img.fillOrigin == 1;
      // Window y grows down: the bottom of the rectangle is its yMax.
      float a = fromTop ? 0.0f : 1.0f - f, b = fromTop ? f : 1.0f;
      Quad(v, idx, q.x, lerp(q.y, q.yMax(), a), q.xMax(), lerp(q.y, q.yMax(), b), u0, lerp(v0, v1, a), u1,
           lerp(v0, v1, b), c);
    } else {
      // Radial: a fan from the centre, starting at the origin side, to the rectangle's edge.
      const float start[4] = {90.0f, 0.0f, 270.0f, 180.0f};  // bottom, right, top, left (window y down)
      float a0 = start[std::clamp(img.fillOrigin, 0, 3)];
      float sweep = 360.0f * f * (img.fillClockwise ? 1.0f : -1.0f);
      // The number of slices follows the fill, 64 for a whole turn: a quarter takes 16, a little
      // under 6 degrees each. Two is the least.
      int steps = std::max(2, int(std::ceil(f * 64.0f)));
      float cx = q.x + q.width * 0.5f, cy = q.y + q.height * 0.5f;
      auto uv = [&](float x, float y) {
        return SDL_FPoint{lerp(u0, u1, (x - q.x) / std::max(q.width, 1e-6f)),
                          lerp(v0, v1, (y - q.y) / std::max(q.height, 1e-6f))};
      };
      v.push_back({{cx, cy}, c, uv(cx, cy)});
      for (int i = 0; i <= steps; ++i) {
        float deg = a0 + sweep * float(i) / float(steps);  // window y down: growing angles turn clockwise
        float rad = deg * 3.14159265f / 180.0f;
        float dx = std::cos(rad), dy = std::sin(rad);
        // How far to go along the direction until it meets the nearer edge. In a rectangle of 200
        // by 100 at 45 degrees, the terms are 0.00707 and 0.01414, so k is about 70.7 and the
        // point lies 50 right and 50 down from the centre.
        float k = 1.0f / std::max(std::fabs(dx) / std::max(q.width * 0.5f, 1e-6f),
                                  std::fabs(dy) / std::max(q.height * 0.5f, 1e-6f));
        float x = cx + dx * k, y = cy + dy * k;
        v.push_back({{x, y}, c, uv(x, y)});
        // Vertex 0 is the centre, so rim point i sits at index i + 1, and each triangle joins the
        // centre to the previous and the current rim point.
        if (i > 0)
          for (int j : {0, i, i + 1}) idx.push_back(j);
      }
    }
  } else if (img.type == Image::Type::Sliced && tex && img.sprite->desc().border) {
    const auto& b = *img.sprite->desc().border;  // left, bottom, right, top in sprite pixels
    Vec2 size = img.sprite->size();
    float s = it.scale;
    // Corners keep their size while the middle stretches: a border of 10 at scale 2 covers 20
    // window pixels, whatever the size of the image. In a sprite 40 wide, the same 10 pixels take
    // a quarter of the texture's span.
    float xs[4] = {q.x, q.x + b[0] * s, q.xMax() - b[2] * s, q.xMax()};
    // Window y starts at the top, so the top border, b[3], comes first and the bottom one, b[1],
    // last.
    float ys[4] = {q.y, q.y + b[3] * s, q.yMax() - b[1] * s, q.yMax()};
    float us[4] = {u0, lerp(u0, u1, b[0] / size.x), lerp(u0, u1, 1.0f - b[2] / size.x), u1};
    float vs[4] = {v0, lerp(v0, v1, b[3] / size.y), lerp(v0, v1, 1.0f - b[1] / size.y), v1};
    for (int yi = 0; yi < 3; ++yi)
      for (int xi = 0; xi < 3; ++xi)
        Quad(v, idx, xs[xi], ys[yi], xs[xi + 1], ys[yi + 1], us[xi], vs[yi], us[xi + 1], vs[yi + 1], c);
  } else {
    Quad(v, idx, q.x, q.y, q.xMax(), q.yMax(), u0, v0, u1, v1, c);
  }
  // The count alone would not do: a radial fill of up to 2/64 has two slices and so four vertices
  // as well. Its first vertex is the centre, and no such narrow fan has both matching edges.
  if (!tex && v.size() == 4 && v[0].position.y == v[1].position.y && v[0].position.x == v[3].position.x) {
    // One upright rectangle of plain colour: the software renderer fills it many times
    // faster than it rasterises two triangles. Rounded edges cover the pixels whose
    // centres the triangles would.
    const float x0 = std::round(v[0].position.x), y0 = std::round(v[0].position.y);
    // Edges at 10.4 and 20.6 become 10 and 21, which is 11 pixels: those with centres from 10.5 to
    // 20.5.
    const SDL_FRect rect{x0, y0, std::round(v[2].position.x) - x0, std::round(v[2].position.y) - y0};
    if (rect.w <= 0 || rect.h <= 0) return;
    // Opaque colour needs no blending: a plain fill.
    draw::FillRect(r, rect, c, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return;
  }
  draw::Geometry(r, tex ? tex->texture : nullptr, v.data(), int(v.size()), idx.data(), int(idx.size()),
                 SDL_BLENDMODE_BLEND);
}

// Alignment values run in rows of three. Value 5 gives 5 % 3 = 2 and so 1.0 across, and 5 / 3 = 1
// and so 0.5 down. The result is the share of the spare room left before the text.
float HAlign(Text::Align a) { return float(int(a) % 3) * 0.5f; }
float VAlign(Text::Align a) { return float(int(a) / 3) * 0.5f; }

}  // namespace

// Text drawing needs the cache fields; kept here beside the other draw code.
class TextDrawer {
 public:
  static void Draw(SDL_Renderer* r, Text& t, const Rect& rect, float alpha, float scale);
};

// Renders the text to a texture when something that shapes it has changed, and otherwise copies
// the kept one. Group alpha and the colour's own alpha stay out of the key, so a fade costs no new
// rendering.
void TextDrawer::Draw(SDL_Renderer* r, Text& t, const Rect& rect, float alpha, float scale) {
  if (t.text.empty()) return;
  Color col = Multiply(t.color, t.tint);
  int px = std::max(1, int(std::lround(t.fontSize * scale)));
  // Zero stands for no wrapping. With wrapping on, the width is part of the key, so a resized box
  // lays its text out again.
  int width = t.wrap ? int(std::lround(rect.width)) : 0;
  Color opaque{col.r, col.g, col.b, 1.0f};
  // Whatever alters the rendered pixels must be in this key, or the old picture stays. The
  // separator character keeps neighbouring fields from running together.
  std::string key = fmt::format("{}\x1f{}\x1f{}\x1f{:08x}\x1f{}\x1f{}", t.text, px, width,
                                uint32_t(opaque.R8()) << 16 | uint32_t(opaque.G8()) << 8 | opaque.B8(),
                                t.lineSpacing, int(t.alignment));
  if (key != t.cacheKey_) {
    t.DropCache();
    // Set before rendering, so text that cannot be rendered is not tried again until it changes.
    t.cacheKey_ = key;
    TextLayout l = LayoutText(t.text, px, float(width), t.lineSpacing);
    if (SDL_Surface* s = RenderText(l, px, opaque, HAlign(t.alignment))) {
      t.cache_ = draw::TextureFromSurface(r, s);
      t.cacheW_ = s->w;
      t.cacheH_ = s->h;
      SDL_FreeSurface(s);
    }
  }
  if (!t.cache_) return;
  SDL_SetTextureAlphaMod(t.cache_, Color(0, 0, 0, col.a * alpha).A8());
  SDL_FRect dst{rect.x + (rect.width - float(t.cacheW_)) * HAlign(t.alignment),
                rect.y + (rect.height - float(t.cacheH_)) * VAlign(t.alignment), float(t.cacheW_),
                float(t.cacheH_)};
  draw::Copy(r, t.cache_, nullptr, dst);
}

// ---- UISystem

void UISystem::Install(RenderHost& host, int order, bool takeEvents) {
  RegisterUIComponents();
  GameObject* go = GameObject::Create("[UI]");
  GameObject::DontDestroyOnLoad(go);
  auto* root = go->AddComponent<UIRoot>();
  root->host = &host;
  // Model views draw through a world renderer of their own, which lives with the hook.
  root->hook = host.AddRenderHook(order, [views = std::make_shared<WorldRenderer>()](
                                             const RenderContext& ctx) { DrawCanvases(ctx, views.get()); });
  if (takeEvents) host.SetEventHook([](const SDL_Event& e) { HandleEvent(e); });
  // The world's input asks us first; its points count from the bottom of the window.
  Input::SetUIHitTest([](Vec2 p) { return HitTest({p.x, ScreenSize().y - p.y}) != nullptr; });
}

// A size set by SetScreenSize wins, then the render context's size, then the window's. Without a
// host, a fixed portrait size keeps layout and hit tests working.
Vec2 UISystem::ScreenSize() {
  if (S().screen) return *S().screen;
  if (RenderHost* host = RenderHost::Current()) {
    RenderContext ctx = host->renderContext();
    if (ctx.width > 0 && ctx.height > 0) return {float(ctx.width), float(ctx.height)};
    return {float(host->windowWidth()), float(host->windowHeight())};
  }
  return {1080.0f, 1920.0f};
}
void UISystem::SetScreenSize(Vec2 pixels) { S().screen = pixels; }
void UISystem::ClearScreenSize() {
  S().screen.reset();
  S().safe = {};
}

Vec2 UISystem::SafeInsets() {
  if (S().screen) return S().safe;
  if (RenderHost* host = RenderHost::Current()) {
    RenderContext ctx = host->renderContext();
    return {float(ctx.safeTop), float(ctx.safeBottom)};
  }
  return {};
}
// Takes effect only while a screen size is set too; otherwise SafeInsets asks the host.
// ClearScreenSize drops both.
void UISystem::SetSafeInsets(Vec2 topBottom) { S().safe = topBottom; }

// Scroll areas can be clamped only after the first pass has computed the rectangles. If that moves
// any content, a second pass places it again; it gathers no scroll areas, so nothing is clamped
// twice.
void UISystem::Layout() {
  Vec2 screen = ScreenSize();
  std::vector<Canvas*> canvases = LiveCanvases();
  std::vector<ScrollRect*> scrolls;
  for (Canvas* c : canvases)
    if (!HasCanvasAbove(*c)) LayoutNode(c->gameObject(), CanvasRect(*c, screen), Affine{}, true, &scrolls);
  bool moved = false;
  for (ScrollRect* s : scrolls) {
    RectTransform* content = s->Content();
    if (!content) continue;
    Vec2 before = content->anchoredPosition;
    s->Clamp();
    moved = moved || content->anchoredPosition != before;
  }
  // Clamping moved some content: its children follow.
  if (moved)
    for (Canvas* c : canvases)
      if (!HasCanvasAbove(*c)) LayoutNode(c->gameObject(), CanvasRect(*c, screen), Affine{}, true, nullptr);
}

// Answers 1 without a canvas, so callers can divide by it.
float UISystem::ScaleOf(const GameObject& go) {
  Canvas* c = RootCanvas(go);
  return c ? c->ScaleFor(ScreenSize()) : 1.0f;
}

float UISystem::ScaleOf(const Canvas* root, Vec2 screen) { return root ? root->ScaleFor(screen) : 1.0f; }

Canvas* UISystem::RootCanvas(const GameObject& go) { return ui::RootCanvas(go); }

Rect UISystem::ScreenRect(const GameObject& go) {
  Canvas* c = RootCanvas(go);
  if (!c) return {};
  return ScreenRect(go, c, ScreenSize());
}

// Gives the rectangle of the nearest object upward that has a RectTransform, as the last Layout
// left it; call Layout first after a change. The canvas object is tested before its own
// RectTransform, so it answers with the whole window.
Rect UISystem::ScreenRect(const GameObject& go, const Canvas* c, Vec2 screen) {
  if (!c) return {};
  for (const Transform* t = &go.transform(); t; t = t->parent()) {
    if (&t->gameObject() == &c->gameObject()) return {0, 0, screen.x, screen.y};
    if (auto* rt = t->gameObject().GetComponent<RectTransform>())
      return ToScreen(rt->rect(), c->ScaleFor(screen), screen.y);
  }
  return {0, 0, screen.x, screen.y};
}

namespace {

// The root canvas above a parent, shared by every KeptCanvas that asks for a child of it:
// the overlay's pieces are siblings, and a change anywhere in the world sends all of them
// looking at once. A few parents are kept, each with the hierarchy version it was found at.
struct AboveParent {
  HandleId parent;
  uint64_t hierarchy = 0;
  Canvas* canvas = nullptr;
};
struct KeptAbove {
  std::array<AboveParent, 4> slots{};
  size_t next = 0;
};
KeptAbove& Above() {
  static KeptAbove k;
  return k;
}
const RunStateReset kForgetAbove{"ui::KeptCanvas parents", [] { Above() = KeptAbove{}; }};

Canvas* RootCanvasAbove(const Transform& parent) {
  KeptAbove& k = Above();
  const HandleId id = parent.gameObject().handleId();
  const uint64_t version = HierarchyVersion();
  // The version is part of the match, so an entry found before the hierarchy changed is not used
  // again. A parent with no canvas above it is remembered too, as null.
  for (const AboveParent& s : k.slots)
    if (s.parent == id && s.hierarchy == version) return s.canvas;
  AboveParent& s = k.slots[k.next];
  // Slots are replaced in turn, oldest first, and outdated entries leave the same way.
  k.next = (k.next + 1) % k.slots.size();
  s = {id, version, RootCanvas(parent.gameObject())};
  return s.canvas;
}

}  // namespace

Canvas* KeptCanvas::Find(const GameObject& go) {
  // The top-most canvas is the parent's when it has one; the object's own only otherwise.
  const Transform* parent = go.transform().parent();
  Canvas* above = parent ? RootCanvasAbove(*parent) : nullptr;
  return above ? above : go.GetComponent<Canvas>();
}

// With scale 2 on a screen 1920 high, the canvas point (100, 50) becomes (200, 1820).
// ScreenToCanvas undoes this exactly. Both count from the window's bottom left, also for a canvas
// with a safe area.
Vec2 UISystem::CanvasToScreen(const Canvas& canvas, Vec2 p) {
  Vec2 screen = ScreenSize();
  float k = canvas.ScaleFor(screen);
  return {p.x * k, screen.y - p.y * k};
}

Vec2 UISystem::ScreenToCanvas(const Canvas& canvas, Vec2 p) {
  Vec2 screen = ScreenSize();
  float k = canvas.ScaleFor(screen);
  return {p.x / k, (screen.y - p.y) / k};
}

// The top-most graphic that takes the pointer at a window point, or null. A graphic that is not a
// target, or whose group lets rays through, is skipped and the ones beneath it get their chance.
Graphic* UISystem::HitTest(Vec2 p) {
  Layout();
  std::vector<Item> items = Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->blocks) continue;
    if (it->clip && !it->clip->Contains(p)) continue;
    const auto& pad = it->graphic->raycastPadding;  // left, bottom, right, top; negative grows
    // Padding is in canvas units and shrinks the area. With -10 on every side and scale 2, a
    // graphic at x = 50 and 100 wide is hit from x = 30 over a width of 140.
    Rect hit{it->rect.x + pad[0] * it->scale, it->rect.y + pad[3] * it->scale,
             it->rect.width - (pad[0] + pad[2]) * it->scale, it->rect.height - (pad[1] + pad[3]) * it->scale};
    if (hit.Contains(p)) return it->graphic;
  }
  return nullptr;
}

void UISystem::PointerDown(Vec2 p) {
  PointerState& ps = S().pointer;
  if (ps.held) PointerUp(ps.pos);  // a second press without a release ends the first
  ps.pos = ps.start = p;
  ps.held = true;
  ps.dragging = false;
  Graphic* g = HitTest(p);
  ps.pressOnUI = g != nullptr;
  Selectable* sel = PressTarget(g);
  // The press is fully recorded before ApplyTint and OnPointerDown run, so IsPressed already holds
  // for this control inside them.
  ps.pressed = Ref<Selectable>(sel);
  ps.scroll = Ref<ScrollRect>(ScrollTarget(g));
  if (sel) {
    sel->ApplyTint();
    sel->OnPointerDown();
  }
}

void UISystem::PointerMove(Vec2 p) {
  PointerState& ps = S().pointer;
  Vec2 delta = p - ps.pos;
  ps.pos = p;
  if (!ps.held) return;
  if (!ps.dragging) {
    Vec2 d = p - ps.start;
    // Small jitter neither scrolls nor spoils a click. The position is updated all the same, so
    // pointerPosition stays current.
    if (std::sqrt(d.x * d.x + d.y * d.y) <= kDragThreshold) return;
    // A press that moves this far is a drag, never a click.
    ps.dragging = true;
    // The first drag step covers the whole way from the start, so the content catches up with the
    // pointer and does not lag by the threshold.
    delta = d;
    if (Selectable* s = ps.pressed.Get()) s->ApplyTint();
  }
  if (ScrollRect* s = ps.scroll.Get()) {
    float k = ScaleOf(s->gameObject());
    // Window pixels to canvas units with y up: 20 pixels down at scale 2 is a scroll of -10 in y.
    s->Scroll({delta.x / k, -delta.y / k});
  }
}

void UISystem::PointerUp(Vec2 p) {
  PointerState& ps = S().pointer;
  if (!ps.held) return;
  // The last bit of movement counts too: it may scroll once more, or turn the press into a drag
  // and so rule out the click.
  if (p != ps.pos) PointerMove(p);
  ps.held = false;
  // The press is taken out and cleared before any handler runs, so a handler that asks about the
  // pointer, or starts a new press, finds no old one in the way.
  Ref<Selectable> pressed = ps.pressed;
  bool dragged = ps.dragging;
  ps.pressed = {};
  ps.scroll = {};
  ps.dragging = false;
  ps.pressOnUI = false;
  if (Selectable* s = pressed.Get()) {
    s->ApplyTint();
    s->OnPointerUp();
  }
  // Asked for again, since OnPointerUp may have destroyed the control. A click also needs the
  // release to land on the same control, tested anew because the handler may have changed what is
  // on the screen.
  if (Selectable* s = pressed.Get()) {
    if (!dragged && PressTarget(HitTest(p)) == s) s->OnPointerClick();
  }
}

void UISystem::HandleEvent(const SDL_Event& e) {
  Vec2 screen = ScreenSize();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // SDL also makes mouse events out of touches. They are left out here, as the finger events
      // below carry the same press.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        PointerDown({float(e.button.x), float(e.button.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        PointerUp({float(e.button.x), float(e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID) PointerMove({float(e.motion.x), float(e.motion.y)});
      break;
    case SDL_FINGERDOWN:
      // Touches SDL makes from the mouse: the mouse events above carry them.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      if (!S().pointer.finger) {
        S().pointer.finger = e.tfinger.fingerId;
        // SDL gives finger positions as fractions of the window: 0.5 on a screen 1080 wide is
        // pixel 540.
        PointerDown({e.tfinger.x * screen.x, e.tfinger.y * screen.y});
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && S().pointer.finger == e.tfinger.fingerId)
        PointerMove({e.tfinger.x * screen.x, e.tfinger.y * screen.y});
      break;
    case SDL_FINGERUP:
      if (e.tfinger.touchId != SDL_MOUSE_TOUCHID && S().pointer.finger == e.tfinger.fingerId) {
        // Released before PointerUp runs its handlers, so the next finger down can start a press
        // whatever they do.
        S().pointer.finger.reset();
        PointerUp({e.tfinger.x * screen.x, e.tfinger.y * screen.y});
      }
      break;
    case SDL_MOUSEWHEEL:
      if (ScrollRect* s = ScrollTarget(HitTest(S().pointer.pos)))
        s->Scroll({0.0f, -float(e.wheel.y) * 80.0f});
      break;
    default:
      break;
  }
}

Vec2 UISystem::pointerPosition() { return S().pointer.pos; }
bool UISystem::pointerHeld() { return S().pointer.held; }

bool UISystem::IsPointerOverUI() {
  const PointerState& ps = S().pointer;
  if (ps.held) return ps.pressOnUI;
  return HitTest(ps.pos) != nullptr;
}

// A drag ends the pressed state at once, although the pointer is still held.
bool UISystem::IsPressed(const GameObject& go) {
  const PointerState& ps = S().pointer;
  if (!ps.held || ps.dragging) return false;
  Selectable* s = ps.pressed.Get();
  return s && &s->gameObject() == &go;
}

// Clicks the middle of a node as a real pointer would. The press is sent even when something else
// covers the node, and then lands on that; the result tells whether the node or something inside
// it was on top.
bool UISystem::ClickPath(std::string_view path) {
  GameObject* go = GameObject::Find(path);
  if (!go) {
    Log::Warning("ui click: no active node {}", path);
    return false;
  }
  Layout();
  Rect r = ScreenRect(*go);
  if (r.width <= 0.0f || r.height <= 0.0f) {
    Log::Warning("ui click: node {} has no area on the screen", path);
    return false;
  }
  Vec2 c = r.center();
  Graphic* hit = HitTest(c);
  bool reaches = hit && hit->transform().IsChildOf(&go->transform());
  if (!reaches) Log::Warning("ui click: something else takes the pointer at {}", path);
  PointerDown(c);
  PointerUp(c);
  return reaches;
}

bool UISystem::DragPath(std::string_view path, Vec2 delta) {
  GameObject* go = GameObject::Find(path);
  if (!go) {
    Log::Warning("ui drag: no active node {}", path);
    return false;
  }
  Layout();
  Vec2 c = ScreenRect(*go).center();
  PointerDown(c);
  const int steps = 5;
  // Moves in even steps, so a drag of 100 pixels arrives as five moves of 20. The result says only
  // that the node was found, not that anything took the drag.
  for (int i = 1; i <= steps; ++i) PointerMove(c + delta * (float(i) / steps));
  PointerUp(c + delta);
  return true;
}

namespace {

// Shows the target and not the view's own children; a missing or inactive target draws nothing.
// The view is centred on the target's position plus the offset, so it follows a moving target.
void DrawModelView(const RenderContext& ctx, WorldRenderer& views, const ModelView& mv, const Rect& rect,
                   const std::optional<Rect>& clip) {
  const GameObject* target = mv.target.Get();
  if (!target || !target->activeInHierarchy()) return;
  WorldRenderer::View view;
  view.rotation = Quat::Euler(mv.eulerAngles);
  // An orthographic view: only the direction matters, the distance keeps it all in front.
  view.position = target->transform().position() + mv.center - (view.rotation * Vec3::Forward()) * 50.0f;
  view.orthographicSize = mv.orthographicSize;
  view.viewport = rect;
  std::optional<SDL_Rect> cr;
  if (clip)
    cr = SDL_Rect{int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->width)),
                  int(std::ceil(clip->height))};
  views.DrawView(ctx, view, *target, kUILayer, cr ? &*cr : nullptr);
}

}  // namespace

// Passes no world renderer, so model views are left out and everything else is drawn.
void UISystem::Draw(const RenderContext& ctx) { DrawCanvases(ctx, nullptr); }

void UISystem::DrawCanvases(const RenderContext& ctx, WorldRenderer* views) {
  if (!ctx.renderer) return;
  Layout();
  std::vector<Item> items = Items();
  SDL_SetRenderDrawBlendMode(ctx.renderer, SDL_BLENDMODE_BLEND);
  std::optional<Rect> clip;
  // Starts from a known state: `clip` is none, and the renderer must agree, because below it is
  // told only about changes.
  draw::SetClip(ctx.renderer, nullptr);
  for (const Item& it : items) {
    if (it.clip != clip) {
      clip = it.clip;
      if (clip) {
        SDL_Rect cr{int(std::floor(clip->x)), int(std::floor(clip->y)), int(std::ceil(clip->width)),
                    int(std::ceil(clip->height))};
        if (cr.w <= 0 || cr.h <= 0) cr = {0, 0, 0, 0};
        draw::SetClip(ctx.renderer, &cr);
      } else {
        draw::SetClip(ctx.renderer, nullptr);
      }
    }
    // A mask without area hides everything under it. Those items are skipped here and not left to
    // an empty clip rectangle.
    if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
    if (it.kind & kImage)
      DrawImage(ctx.renderer, *static_cast<Image*>(it.graphic), it);
    else if (it.kind & kText)
      TextDrawer::Draw(ctx.renderer, *static_cast<Text*>(it.graphic), it.rect, it.alpha, it.scale);
    else if ((it.kind & kView) && views)
      DrawModelView(ctx, *views, *static_cast<ModelView*>(it.graphic), it.rect, it.clip);
  }
  // Switches clipping off, so whatever is drawn after the UI is not cut by the last mask.
  draw::SetClip(ctx.renderer, nullptr);
}

// Forgets the press, the owning finger and any screen size set by hand. Textures are not touched;
// they go with UIRoot.
void UISystem::Reset() { S() = State{}; }

bool IsPointerOverUI() { return UISystem::IsPointerOverUI(); }

}  // namespace engine::ui
