#pragma once
// Every drawing call of the render hooks goes through here, so that a frame can be
// recorded rather than drawn. The app records each frame, compares it with the last one
// and draws only the rectangles that changed into a picture it keeps (FrameRecorder): an
// idle restaurant changes in a few small places, and a phone need not fill the whole
// screen again sixty times a second. With no recorder running the calls go straight to SDL.
//
//   engine::draw::FillRect(r, rect, colour, SDL_BLENDMODE_BLEND);
//   engine::draw::Copy(r, texture, nullptr, dst);
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine::draw {

// A texture made from a surface, blended, with a serial number the recorder knows it by
// (an address comes back for a new texture once the old one is destroyed). Textures made
// otherwise count as changed in every frame they are drawn.
SDL_Texture* TextureFromSurface(SDL_Renderer* r, SDL_Surface* s);

// Fills the whole target in an opaque colour, clip or not (SDL_RenderClear).
void Clear(SDL_Renderer* r, SDL_Color c);
void FillRect(SDL_Renderer* r, const SDL_FRect& rect, SDL_Color c, SDL_BlendMode blend);
// `blend` is for untextured geometry; textured geometry blends by its texture's mode, as
// SDL draws it. Null indices: the vertices are taken three at a time.
void Geometry(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni,
              SDL_BlendMode blend);
// With the texture's blend mode and colour and alpha modulation as they are at the call.
void Copy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst);
void SetClip(SDL_Renderer* r, const SDL_Rect* clip);
// False when nothing clips.
bool GetClip(SDL_Renderer* r, SDL_Rect& clip);
// Drawing that cannot be recorded (a library drawing with the renderer itself): it runs in
// its place in the frame, which then counts as changed everywhere.
void Direct(SDL_Renderer* r, std::function<void()> draw);
// Whether a recorder is taking this renderer's calls.
bool Recording(const SDL_Renderer* r);
// A texture to keep a picture in: drawn into, copied out opaque. Null when the renderer
// cannot draw into textures.
SDL_Texture* PictureTexture(SDL_Renderer* r, int w, int h);

// Records the drawing calls made for one renderer between Begin and End, then brings a
// kept picture up to date and copies it to the renderer's target. What differs from the
// last frame (a call added, gone, moved, recoloured, or drawn in another order against its
// neighbours; a triangle within a batch counts alone) marks its pixels; only the marked
// rectangles are drawn again, each with every call that reaches into it, clipped to it.
// The picture equals what drawing the frame whole gives.
class FrameRecorder {
 public:
  struct Stats {
    int commands = 0;      // drawing calls recorded
    int rects = 0;         // rectangles drawn again
    long long pixels = 0;  // their area
    bool whole = false;    // the whole picture was drawn again
  };

  FrameRecorder() = default;
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Takes the renderer's drawing calls, for a picture of w x h pixels, until End. False
  // when it cannot keep a picture (no texture to draw into); the calls then draw at once.
  bool Begin(SDL_Renderer* r, int w, int h);
  // Draws the changes into the picture and copies it to the renderer's current target at
  // (0, 0), opaque.
  void End();
  // The next frame is drawn whole: the picture was lost (a reset device) or is unknown.
  void Invalidate() { valid_ = false; }
  // On: the renderer's own target keeps its pixels from one frame to the next (a back
  // buffer that is never swapped), so it is the picture: the changes are drawn straight
  // into it and nothing is copied.
  void SetInPlace(bool on);
  const Stats& stats() const { return stats_; }
  // The renderer of the last Begin.
  const SDL_Renderer* renderer() const { return renderer_; }
  // The rectangles drawn again in the last frame, in the picture's pixels (the whole of it
  // when it was drawn whole).
  const std::vector<SDL_Rect>& changed() const { return rects_; }

  // One drawing call, as recorded.
  struct Cmd {
    enum Kind : std::uint8_t { Fill, Geometry, Copy, Direct } kind = Fill;
    std::uint8_t blend = 0;
    bool clipped = false, hasSrc = false;
    SDL_Color color{};  // Fill: its colour; textured: the texture's colour and alpha mods
    SDL_Texture* tex = nullptr;
    std::uint64_t serial = 0;
    SDL_FRect rect{};  // Fill: the rectangle; Copy: where to
    SDL_Rect src{}, clip{};
    std::uint32_t v0 = 0, vn = 0, i0 = 0, in = 0;  // Geometry: in the frame's arrays
    std::uint32_t direct = 0;                      // Direct: in the frame's list
    SDL_Rect bounds{};                             // the pixels it can reach
    std::uint64_t state = 0;                       // all but the vertices, hashed
    std::uint64_t hash = 0;                        // everything, hashed
  };
  struct Frame {
    int w = 0, h = 0;
    std::vector<Cmd> cmds;
    std::vector<SDL_Vertex> verts;
    std::vector<int> indices;
    std::vector<std::function<void()>> directs;
    void Clear();
  };

  // The draw calls above record through these while this recorder runs.
  void Record(Cmd c, bool clipped, const SDL_Vertex* v, int nv, const int* idx, int ni);
  void RecordClip(const SDL_Rect* clip);
  bool RecordedClip(SDL_Rect& clip) const;
  void RecordDirect(std::function<void()> draw);

 private:
  void Mark(const SDL_Rect& bounds);
  void FindChanges();
  // Region null: the whole picture. `cutTextured` false: textured calls are not cut to the
  // region (they are drawn in a scratch picture, see ReplayApart).
  void Replay(const SDL_Rect* region, bool cutTextured = true);
  void ReplayApart(const SDL_Rect& region);
  void ReleasePicture();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;
  // SDL's software renderer samples a scaled copy differently once a clip cuts it (and
  // again differently where it crosses the picture's edge): there each rectangle is drawn
  // in a scratch picture that cuts no copy the whole picture does not (ReplayApart).
  bool software_ = false;
  int picW_ = 0, picH_ = 0;
  bool valid_ = false;
  bool inPlace_ = false;
  bool noPicture_ = false;  // the renderer cannot draw into a texture (reported once)
  Frame frame_, last_;
  // The current clip while recording.
  bool clipOn_ = false;
  SDL_Rect clip_{};
  // Marked tiles of the picture, and the rectangles made of them.
  int tilesW_ = 0, tilesH_ = 0;
  std::vector<std::uint8_t> tiles_;
  std::vector<SDL_Rect> rects_;
  bool whole_ = false;
  // Scratch of the comparison, kept to spare allocations.
  struct Key {
    std::uint64_t hash;
    std::uint32_t index;
  };
  std::vector<Key> newKeys_, oldKeys_;
  std::vector<std::int32_t> match_;       // per new call: the old call it is, or -1
  std::vector<std::uint8_t> oldMatched_;  // per old call
  struct Tri {
    std::uint64_t hash;
    std::uint32_t cmd, index;  // its call and its place in the call
    std::int64_t match;        // new: the old one's place; old: 0 once paired; else -1
    SDL_Rect bounds;
  };
  std::vector<Tri> newTris_, oldTris_;
  std::vector<int> stack_;
  Stats stats_;
};

}  // namespace engine::draw
