#pragma once
// The painter's renderer of the world: every renderer of an active object, seen through
// the main camera, as shaded polygons (boxes, cylinders, discs), flat and billboard
// sprites, emoji and text billboards, drawn back to front through SDL_Renderer geometry.
//
// Order: flat things on the ground (floors, tiles, mats) first, lowest first; then a soft
// shadow under every small solid that stands on the ground (people's legs, wheels,
// machines, stools); then the rest, farthest first by the depth of their bounds' centre;
// the renderer's `order` breaks ties at the same depth. Without a live camera only the
// background is drawn.
//
//   engine::WorldRenderer::Install(app);   // an App render hook for the run
//
// Sprites are found by atlas and sprite name through a sprite source, which the asset
// system installs as the program starts (AssetSystem.cpp); without one, sprites are drawn
// plain in their tint.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Records.h"
#include "engine/render/EmojiCache.h"
#include "engine/render/RenderHost.h"

namespace engine {

class Camera;
class GameObject;
class Renderer;

// A sprite as the world renderer draws it.
struct SpriteImage {
  enum class Kind { Image, Emoji, Shape };
  Kind kind = Kind::Shape;
  SDL_Surface* surface = nullptr;  // Image: the picture the region is cut from
  Rect rect{};                     // Image: the region, in pixels
  std::string emoji;               // Emoji: the glyph
  Rgba color{};                    // Shape: its own colour, under the renderer's tint
};

// Finds sprites for one world renderer and keeps what it found (and the surfaces) until it
// is destroyed.
class SpriteSource {
 public:
  virtual ~SpriteSource() = default;
  // Null when the atlas or the sprite is not there (the source reports that).
  // The pointer stays good for the source's life.
  virtual const SpriteImage* Find(const std::string& atlas, const std::string& sprite) = 0;
};

// Whether SDL's software renderer fills no pixel of a polygon with these output corners. It
// cuts the corners to whole pixels (toward zero) before it rasterises, so a polygon whose
// corners all lie in one pixel column or one pixel row (a side seen edge-on) covers nothing.
// Other renderers sample pixel centres and may well cover some.
bool SoftwareFillsNoPixel(const SDL_FPoint* corners, int n);

class WorldRenderer {
 public:
  struct Stats {
    int drawn = 0;   // renderers drawn
    int culled = 0;  // renderers outside the view
    int triangles = 0;
    int batches = 0;      // SDL_RenderGeometry calls
    int rects = 0;        // faces filled as upright rectangles
    int shadows = 0;      // ground shadows
    bool reused = false;  // the last frame's picture, copied: nothing had changed
  };

  WorldRenderer();
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // Clears to the camera's background and draws the world. Sets Screen's size to the output.
  // Renderers off the default layer are left out.
  //
  // The world's picture is kept in a texture: a frame that would draw exactly what the last
  // one drew (the same rectangles, triangles, colours and textures, in the same order) copies
  // it instead, which costs one opaque copy of the view (an idle restaurant is mostly still).
  void Draw(const RenderContext& ctx);
  // Off: every frame is drawn in full (to measure the drawing itself). On by default.
  void SetReuseUnchanged(bool on) { reuse_ = on; }

  // An orthographic view of a few objects into a rectangle of the output, as a screen
  // shows a model: where it looks from, how much it shows, and where on the output.
  struct View {
    Vec3 position;
    Quat rotation;               // forward (+Z) is the way it looks
    float orthographicSize = 1;  // half the viewport's height, in world units
    Rect viewport;               // output pixels, y down
  };
  // Draws the active renderers on `layer` at or below `root` through `view`, over what is
  // there (no clear, no ground shadows), clipped to the viewport and to `clip` when given.
  void DrawView(const RenderContext& ctx, const View& view, const GameObject& root, int layer,
                const SDL_Rect* clip = nullptr);
  const Stats& stats() const { return stats_; }

  // Adds a render hook that draws the world with a renderer owned by the hook; answers
  // the hook's id. Also registers Camera as a scene-file component.
  static int Install(RenderHost& host, int order = 0);

  // How each world renderer makes its sprite source (a plain pointer, so it can be set
  // while the program starts).
  using SpriteSourceMaker = std::unique_ptr<SpriteSource> (*)();
  static void SetSpriteSource(SpriteSourceMaker make);

 private:
  struct Item {
    const Renderer* r;
    int layer;
    long long depthKey;  // larger is farther
    int order;
    int seq;
  };
  struct Proj;

  void DrawItem(const Item& item, const Proj& p);
  // Sorts items_ and draws them, shadows after the flat ones when `shadows`.
  void DrawItems(const Proj& p, bool shadows);
  void UseRenderer(SDL_Renderer* renderer);
  void Shadows(const Proj& p);
  void Solid(const Renderer& r, const Proj& p);
  void SpriteQuad(const Renderer& r, const Proj& p);
  void Emoji(const Renderer& r, const Proj& p);
  void Text(const Renderer& r, const Proj& p);
  void Billboard(const Proj& p, Vec3 center, float w, float h, SDL_Texture* tex, SDL_Color c);
  void Polygon(const Proj& p, const Vec3* world, int n, SDL_Color c);
  void Quad(const SDL_FPoint pts[4], SDL_Texture* tex, SDL_Color c, const SDL_FPoint* uv = nullptr);
  void UseTexture(SDL_Texture* tex, bool opaque = false);
  void Flush();
  // What reaches the SDL renderer: drawn at once, or recorded while a frame is compared
  // with the last one.
  void FillRectOut(const SDL_Rect& r, SDL_Color c, SDL_BlendMode blend);
  void GeometryOut(SDL_BlendMode blend);
  // An opaque upright rectangle, cut where the software renderer fills it fastest.
  void FillOpaque(const SDL_Rect& r, SDL_Color c);
  bool software_ = false;  // SDL's own software renderer draws
  // A texture of the view's size to draw into; false when the renderer has none.
  bool PrepareCache(int w, int h);
  const SpriteImage* FindSprite(const std::string& atlas, const std::string& sprite);
  SDL_Texture* TextureOf(SDL_Surface* surface);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* batchTex_ = nullptr;
  bool batchOpaque_ = false;
  std::vector<SDL_Vertex> verts_;
  std::vector<int> indices_;
  std::vector<Item> items_;
  struct Shadow {
    float x, z, rx, rz;  // on the ground, world units
  };
  std::vector<Shadow> shadows_;
  // What the floor layer drew where, in order: shadows over opaque upright rectangles are
  // filled opaque in the darkened colour (far cheaper than blending in software).
  struct FloorPatch {
    SDL_Rect rect;
    SDL_Color color;
    bool plain;  // an opaque upright rectangle of one colour
  };
  std::vector<FloorPatch> floor_;
  bool recordFloor_ = false;
  std::vector<const FloorPatch*> under_;
  EmojiCache emoji_;
  std::unique_ptr<SpriteSource> sprites_;  // made on the first sprite drawn
  bool noSpriteSource_ = false;            // none installed (reported once)
  std::map<const SDL_Surface*, SDL_Texture*> textures_;
  struct TextTexture {
    SDL_Texture* tex = nullptr;  // null: could not be rendered (no fonts)
    float w = 0.0f, h = 0.0f;    // in glyph heights (the line box is taller than the glyphs)
  };
  // Rendered strings by colour and text; emptied when it grows past a bound, since price
  // tags show ever new amounts.
  std::map<std::pair<std::uint32_t, std::string>, TextTexture> texts_;
  void ClearTexts();
  Stats stats_;

  // One drawing call of a frame, as recorded.
  struct Cmd {
    bool geometry;
    int blend;
    std::uint32_t rgba;
    int x, y, w, h;
    SDL_Texture* tex;
    std::size_t v0, vn, i0, in;  // geometry: its vertices and indices in the frame's arrays
    bool operator==(const Cmd&) const = default;
  };
  struct Frame {
    int w = 0, h = 0;
    std::uint32_t background = 0;
    std::uint64_t textures = 0;  // texGen_ when drawn
    std::vector<Cmd> cmds;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    bool SameAs(const Frame& o) const;
    void Clear();
  };
  void Replay(const Frame& f);
  bool reuse_ = true;
  bool recording_ = false;
  Frame frame_, last_;
  bool lastValid_ = false;
  SDL_Texture* cache_ = nullptr;
  int cacheW_ = 0, cacheH_ = 0;
  bool noCache_ = false;  // the renderer cannot draw into a texture (reported once)
  // Counts the textures destroyed: a new one may take a destroyed one's address.
  std::uint64_t texGen_ = 0;
};

}  // namespace engine
