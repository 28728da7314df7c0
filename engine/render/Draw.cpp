/*
 * Draws at once through SDL or, between Begin and End of a recorder, stores the calls and draws at
 * End only what differs from the frame before. Each stored call carries a hash of what it draws
 * and the pixels it can touch. End pairs equal hashes of the two frames, marks the tiles under
 * everything unpaired or out of order, and replays the calls over those tiles into a kept picture
 * or straight onto the target. Textures are stored by pointer, so they must live until End;
 * vertices and indices are copied.
 */
#include "engine/render/Draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/RunState.h"

namespace engine::draw {
namespace {

using Cmd = FrameRecorder::Cmd;
using Frame = FrameRecorder::Frame;

FrameRecorder* g_recorder = nullptr;  // the one taking calls, between Begin and End
// Serials are never reused in the process, runs included: a texture of a later run must
// not pass for one of an earlier frame.
std::uint64_t g_serial = 0;
// Calls that never equal another (unknown textures, direct drawing).
std::uint64_t g_unique = 0;

const RunStateReset kForget{"draw", [] { g_recorder = nullptr; }};

// Marked tiles are this many pixels square; rectangles drawn again are made of them.
constexpr int kTile = 32;
// More rectangles than this are drawn as the one around them all.
constexpr std::size_t kMaxRects = 8;
// Above this share of the picture (in tenths) the whole of it is drawn again.
constexpr long long kWholeTenths = 6;

// Each step can be undone (the multiplier is odd), so for one `h` two different `v` never give the
// same result. The result also depends on the order in which values are mixed.
std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v;
  h *= 0xff51afd7ed558ccdull;
  return h ^ (h >> 32);
}

// Compares bits, not numbers: 0.0 and -0.0 hash differently, which costs a redraw but never leaves
// an old pixel standing.
std::uint64_t MixVertex(std::uint64_t h, const SDL_Vertex& v) {
  static_assert(sizeof(SDL_Vertex) == 20, "a vertex hashes as five words");
  std::uint32_t w[5];
  std::memcpy(w, &v, sizeof w);
  h = Mix(h, std::uint64_t(w[0]) | std::uint64_t(w[1]) << 32);
  h = Mix(h, std::uint64_t(w[2]) | std::uint64_t(w[3]) << 32);
  return Mix(h, w[4]);
}

std::uint64_t MixRect(std::uint64_t h, const SDL_Rect& r) {
  // Going through 32 bits unsigned first keeps a negative x from spreading its sign over the half
  // that holds y.
  h = Mix(h, std::uint64_t(std::uint32_t(r.x)) | std::uint64_t(std::uint32_t(r.y)) << 32);
  return Mix(h, std::uint64_t(std::uint32_t(r.w)) | std::uint64_t(std::uint32_t(r.h)) << 32);
}

std::uint64_t MixFRect(std::uint64_t h, const SDL_FRect& r) {
  std::uint32_t w[4];
  std::memcpy(w, &r, sizeof w);
  h = Mix(h, std::uint64_t(w[0]) | std::uint64_t(w[1]) << 32);
  return Mix(h, std::uint64_t(w[2]) | std::uint64_t(w[3]) << 32);
}

// A pixel column or row at or below f, kept in a range an int holds (NaN goes low).
int Floor(float f) {
  if (!(f > -1e6f)) return -1000000;
  if (!(f < 1e6f)) return 1000000;
  return int(std::floor(f));
}

bool Empty(const SDL_Rect& r) { return SDL_RectEmpty(&r); }

// The overlap of two rectangles, empty when there is none.
SDL_Rect Meet(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  return SDL_IntersectRect(&a, &b, &out) ? out : SDL_Rect{0, 0, 0, 0};
}

SDL_Rect Join(const SDL_Rect& a, const SDL_Rect& b) {
  SDL_Rect out;
  SDL_UnionRect(&a, &b, &out);
  return out;
}

// The pixels a shape within these edges can touch: one more all round, for rounding.
SDL_Rect Around(float x0, float y0, float x1, float y1, const Frame& f, const Cmd& c) {
  // Right and bottom are exclusive: edges from 10.2 to 20.7 give l = 9 and r = 22, the columns 9
  // to 21.
  const int l = Floor(x0) - 1, t = Floor(y0) - 1, r = Floor(x1) + 2, b = Floor(y1) + 2;
  SDL_Rect out = Meet({l, t, r - l, b - t}, {0, 0, f.w, f.h});
  if (c.clipped) out = Meet(out, c.clip);
  return out;
}

// Around the `n` vertices `at(0)` to `at(n - 1)`.
template <class At>
SDL_Rect AroundVertices(int n, At at, const Frame& f, const Cmd& c) {
  // Needs at least one vertex, since the first one starts the range.
  float x0 = at(0).position.x, x1 = x0, y0 = at(0).position.y, y1 = y0;
  for (int i = 1; i < n; ++i) {
    const SDL_FPoint p = at(i).position;
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Around(x0, y0, x1, y1, f, c);
}

std::uint64_t SerialOf(SDL_Texture* tex) {
  // A texture without a serial, such as one fresh from PictureTexture, gets a new number at each
  // call, so its area is drawn again every frame. The top bit keeps these numbers apart from real
  // serials.
  const auto s = reinterpret_cast<std::uintptr_t>(SDL_GetTextureUserData(tex));
  // Unknown: never the same twice.
  return s ? std::uint64_t(s) : (std::uint64_t(1) << 63) | ++g_unique;
}

// The texture's own state, which SDL draws it with. Geometry is tinted by its vertices
// alone (see Geometry).
void TakeTextureState(Cmd& c) {
  // Read when the call is recorded, because the drawing happens at End and the caller may have
  // given the texture another tint by then.
  SDL_BlendMode b = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(c.tex, &b);
  c.blend = std::uint8_t(b);
  if (c.kind == Cmd::Geometry) {
    c.color = {255, 255, 255, 255};
  } else {
    SDL_GetTextureColorMod(c.tex, &c.color.r, &c.color.g, &c.color.b);
    SDL_GetTextureAlphaMod(c.tex, &c.color.a);
  }
  c.serial = SerialOf(c.tex);
}

void Untinted(SDL_Texture* tex) {
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
}

// Needed before each textured call: a replay may skip the calls before it, and the texture holds
// only the state set last.
void PutTextureState(const Cmd& c) {
  SDL_SetTextureBlendMode(c.tex, SDL_BlendMode(c.blend));
  SDL_SetTextureColorMod(c.tex, c.color.r, c.color.g, c.color.b);
  SDL_SetTextureAlphaMod(c.tex, c.color.a);
}

// Pairs the entries of equal hash of two lists sorted by hash, in their order.
template <class T, class Pair>
void PairEqual(std::vector<T>& a, std::vector<T>& b, Pair pair) {
  // Each entry is paired at most once. With hashes 5, 5, 7 against 5, 7 the first 5 and the 7 find
  // partners and the second 5 is stepped over.
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i].hash < b[j].hash)
      ++i;
    else if (b[j].hash < a[i].hash)
      ++j;
    else
      pair(a[i++], b[j++]);
  }
}

void DrawCmd(SDL_Renderer* r, const Frame& f, const Cmd& c) {
  switch (c.kind) {
    case Cmd::Fill:
      SDL_SetRenderDrawBlendMode(r, SDL_BlendMode(c.blend));
      SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
      SDL_RenderFillRectF(r, &c.rect);
      break;
    case Cmd::Geometry:
      if (c.tex)
        PutTextureState(c);
      else
        SDL_SetRenderDrawBlendMode(r, SDL_BlendMode(c.blend));
      // Indices count from the call's own first vertex, so they stay as given while `v0` moves the
      // start of the vertices. Without indices the vertices are taken in threes.
      if (SDL_RenderGeometry(r, c.tex, f.verts.data() + c.v0, int(c.vn),
                             c.in ? f.indices.data() + c.i0 : nullptr, int(c.in)) != 0)
        Log::Warning("draw: {}", SDL_GetError());
      break;
    case Cmd::Copy:
      PutTextureState(c);
      SDL_RenderCopyF(r, c.tex, c.hasSrc ? &c.src : nullptr, &c.rect);
      break;
    case Cmd::Direct:
      f.directs[c.direct]();
      break;
  }
}

}  // namespace

// ---- the calls

SDL_Texture* TextureFromSurface(SDL_Renderer* r, SDL_Surface* s) {
  SDL_Texture* tex = SDL_CreateTextureFromSurface(r, s);
  if (!tex) return nullptr;
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // Counting starts at 1, so a null user data can mean that there is no serial. The user data of
  // these textures is therefore taken: overwriting it would break the comparison of frames.
  SDL_SetTextureUserData(tex, reinterpret_cast<void*>(std::uintptr_t(++g_serial)));
  return tex;
}

bool Recording(const SDL_Renderer* r) { return g_recorder && r && r == g_recorder->renderer(); }

SDL_Texture* PictureTexture(SDL_Renderer* r, int w, int h) {
  if (!r || w <= 0 || h <= 0 || !SDL_RenderTargetSupported(r)) return nullptr;
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  // Without blending, copying the picture replaces the pixels below it, whatever its alpha.
  if (tex) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  return tex;
}

void Clear(SDL_Renderer* r, SDL_Color c) {
  if (Recording(r)) {
    Cmd cmd;
    cmd.kind = Cmd::Fill;
    cmd.blend = SDL_BLENDMODE_NONE;
    cmd.color = {c.r, c.g, c.b, 255};
    // Recorded as unclipped, because SDL_RenderClear ignores the clip rectangle as well.
    g_recorder->Record(cmd, false, nullptr, 0, nullptr, 0);
    return;
  }
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
  SDL_RenderClear(r);
}

void FillRect(SDL_Renderer* r, const SDL_FRect& rect, SDL_Color c, SDL_BlendMode blend) {
  if (Recording(r)) {
    Cmd cmd;
    cmd.kind = Cmd::Fill;
    cmd.blend = std::uint8_t(blend);
    cmd.color = c;
    cmd.rect = rect;
    g_recorder->Record(cmd, true, nullptr, 0, nullptr, 0);
    return;
  }
  SDL_SetRenderDrawBlendMode(r, blend);
  SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
  SDL_RenderFillRectF(r, &rect);
}

void Geometry(SDL_Renderer* r, SDL_Texture* tex, const SDL_Vertex* v, int nv, const int* idx, int ni,
              SDL_BlendMode blend) {
  if (Recording(r)) {
    Cmd cmd;
    cmd.kind = Cmd::Geometry;
    cmd.tex = tex;
    cmd.blend = std::uint8_t(blend);
    g_recorder->Record(cmd, true, v, nv, idx, idx ? ni : 0);
    return;
  }
  // The software renderer tints textured triangles by the texture's modulation too, and
  // leaves there the colour of the last rectangle it found among triangles: without this a
  // fan took the tint of whatever rectangle of its atlas came before it.
  if (tex) Untinted(tex);
  SDL_SetRenderDrawBlendMode(r, blend);
  if (SDL_RenderGeometry(r, tex, v, nv, idx, ni) != 0) Log::Warning("draw: {}", SDL_GetError());
}

void Copy(SDL_Renderer* r, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst) {
  if (!tex) return;
  if (Recording(r)) {
    Cmd cmd;
    cmd.kind = Cmd::Copy;
    cmd.tex = tex;
    cmd.rect = dst;
    cmd.hasSrc = src != nullptr;
    if (src) cmd.src = *src;
    g_recorder->Record(cmd, true, nullptr, 0, nullptr, 0);
    return;
  }
  SDL_RenderCopyF(r, tex, src, &dst);
}

// While recording, SDL's own clip stays untouched until the replay. Code that saves and restores a
// clip has to go through this and GetClip, or it would read a clip that no recorded call uses.
void SetClip(SDL_Renderer* r, const SDL_Rect* clip) {
  if (Recording(r)) {
    g_recorder->RecordClip(clip);
    return;
  }
  SDL_RenderSetClipRect(r, clip);
}

bool GetClip(SDL_Renderer* r, SDL_Rect& clip) {
  if (Recording(r)) return g_recorder->RecordedClip(clip);
  SDL_RenderGetClipRect(r, &clip);
  return SDL_RenderIsClipEnabled(r);
}

// While recording, `draw` runs only at End, so whatever it refers to must live until then. One
// such call makes this frame and the next be drawn whole.
void Direct(SDL_Renderer* r, std::function<void()> draw) {
  if (!draw) return;
  if (Recording(r)) {
    g_recorder->RecordDirect(std::move(draw));
    return;
  }
  draw();
}

// ---- the recorder

void FrameRecorder::Frame::Clear() {
  // The vectors keep their capacity, so frames of similar size soon record without growing them.
  cmds.clear();
  verts.clear();
  indices.clear();
  directs.clear();
}

// The renderer must still exist here if a picture is held, since SDL frees a renderer's textures
// along with it.
FrameRecorder::~FrameRecorder() {
  if (g_recorder == this) g_recorder = nullptr;
  ReleasePicture();
}

void FrameRecorder::ReleasePicture() {
  if (picture_) SDL_DestroyTexture(picture_);
  picture_ = nullptr;
  picW_ = picH_ = 0;
  // With nothing kept to build on, the next End draws everything.
  valid_ = false;
}

void FrameRecorder::SetInPlace(bool on) {
  if (on == inPlace_) return;
  inPlace_ = on;
  ReleasePicture();
}

bool FrameRecorder::Begin(SDL_Renderer* r, int w, int h) {
  if (r != renderer_) {
    // The old renderer's textures went with it.
    picture_ = nullptr;
    ReleasePicture();
    renderer_ = r;
    noPicture_ = false;
    SDL_RendererInfo info;
    software_ = r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  }
  if (!r || w <= 0 || h <= 0) return false;
  // In place there is no picture of our own: the target itself has to keep its pixels from frame
  // to frame, as End touches only the changed rectangles. A new size makes what it holds useless.
  if (inPlace_) {
    if (picW_ != w || picH_ != h) valid_ = false;
    picW_ = w;
    picH_ = h;
  } else if (noPicture_) {
    return false;
  } else if (!picture_ || picW_ != w || picH_ != h) {
    ReleasePicture();
    picture_ = PictureTexture(r, w, h);
    if (!picture_) {
      // Remembered until the renderer changes, so the attempt and the warning are not repeated
      // each frame. Returning before `g_recorder` is set lets the calls of the frame draw
      // directly.
      noPicture_ = true;
      Log::Warning("draw: no texture to keep the picture in ({}); every frame is drawn whole",
                   SDL_GetError());
      return false;
    }
    picW_ = w;
    picH_ = h;
  }
  frame_.Clear();
  frame_.w = w;
  frame_.h = h;
  clipOn_ = false;
  g_recorder = this;
  return true;
}

void FrameRecorder::RecordClip(const SDL_Rect* clip) {
  // As SDL takes it: an empty rectangle clips nothing.
  clipOn_ = clip && clip->w > 0 && clip->h > 0;
  clip_ = clipOn_ ? *clip : SDL_Rect{0, 0, 0, 0};
}

bool FrameRecorder::RecordedClip(SDL_Rect& clip) const {
  clip = clip_;
  return clipOn_;
}

void FrameRecorder::RecordDirect(std::function<void()> draw) {
  Cmd c;
  c.kind = Cmd::Direct;
  c.direct = std::uint32_t(frame_.directs.size());
  frame_.directs.push_back(std::move(draw));
  c.bounds = {0, 0, frame_.w, frame_.h};
  c.hash = c.state = (std::uint64_t(1) << 63) | ++g_unique;
  frame_.cmds.push_back(c);
}

// Completes a call with its clip, texture state, bounds and hashes and appends it to the frame.
// `clipped` tells whether the call obeys the current clip.
void FrameRecorder::Record(Cmd c, bool clipped, const SDL_Vertex* v, int nv, const int* idx, int ni) {
  Frame& f = frame_;
  if (clipped && clipOn_) {
    c.clipped = true;
    c.clip = clip_;
  }
  if (c.tex) TakeTextureState(c);
  if (c.kind == Cmd::Geometry) {
    // All checks come before anything is appended, so a refused call leaves no stray vertices or
    // indices in the frame.
    if (!v || nv <= 0 || (idx && ni <= 0)) return;
    // What SDL would refuse draws nothing.
    if (idx) {
      for (int i = 0; i < ni; ++i)
        if (idx[i] < 0 || idx[i] >= nv) return;
    }
    c.v0 = std::uint32_t(f.verts.size());
    c.vn = std::uint32_t(nv);
    c.i0 = std::uint32_t(f.indices.size());
    c.in = std::uint32_t(idx ? ni : 0);
    f.verts.insert(f.verts.end(), v, v + nv);
    if (idx) f.indices.insert(f.indices.end(), idx, idx + ni);
    c.bounds = AroundVertices(
        nv, [v](int i) -> const SDL_Vertex& { return v[i]; }, f, c);
  } else if (c.kind == Cmd::Fill && !clipped) {
    // An unclipped fill comes from Clear, which passes no rectangle: it covers the frame.
    c.rect = {0.0f, 0.0f, float(f.w), float(f.h)};
    c.bounds = {0, 0, f.w, f.h};
  } else {
    c.bounds = Around(c.rect.x, c.rect.y, c.rect.x + c.rect.w, c.rect.y + c.rect.h, f, c);
  }
  // The bounds are left out of the hash: they follow from the values in it and the size of the
  // frame, and End compares the sizes by itself.
  std::uint64_t h =
      Mix(0x9E3779B97F4A7C15ull, std::uint64_t(c.kind) | std::uint64_t(c.blend) << 8 |
                                     std::uint64_t(c.clipped) << 16 | std::uint64_t(c.hasSrc) << 17);
  std::uint32_t rgba;
  std::memcpy(&rgba, &c.color, sizeof rgba);
  h = Mix(h, rgba);
  h = Mix(h, reinterpret_cast<std::uintptr_t>(c.tex));
  // A new texture can get the address of a destroyed one; the serial tells them apart.
  h = Mix(h, c.serial);
  if (c.clipped) h = MixRect(h, c.clip);
  if (c.hasSrc) h = MixRect(h, c.src);
  // Everything but the vertices. FindChanges starts each triangle's hash from it, so triangles
  // pair only under the same texture, tint, blend and clip.
  c.state = MixFRect(h, c.rect);
  h = c.state;
  if (c.kind == Cmd::Geometry) {
    // The offsets `v0` and `i0` stay out, so a batch hashes alike wherever it lies in the frame's
    // arrays.
    for (std::uint32_t i = 0; i < c.vn; ++i) h = MixVertex(h, f.verts[c.v0 + i]);
    for (std::uint32_t i = 0; i < c.in; ++i) h = Mix(h, std::uint32_t(f.indices[c.i0 + i]));
  }
  c.hash = h;
  f.cmds.push_back(c);
}

void FrameRecorder::End() {
  // Must come before the replay: a Direct callback may use the functions above, and they have to
  // draw now instead of adding to the list being replayed.
  if (g_recorder == this) g_recorder = nullptr;
  stats_ = {};
  stats_.commands = int(frame_.cmds.size());
  rects_.clear();
  if (!picture_ && !inPlace_) return;
  // FindChanges compares with `last_`, which is of use only if the kept pixels show it at the same
  // size. It can still set `whole_` itself, hence the second test below.
  whole_ = !valid_ || last_.w != frame_.w || last_.h != frame_.h;
  if (!whole_) FindChanges();
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  if (!inPlace_) SDL_SetRenderTarget(renderer_, picture_);
  if (whole_) {
    rects_.assign(1, {0, 0, frame_.w, frame_.h});
    Replay(nullptr);
    // The software renderer takes the longer way so that textured calls are not cut at a region's
    // edge. If nothing changed, `rects_` is empty and no call is replayed at all.
    stats_.whole = true;
  } else if (software_ && !inPlace_) {
    for (const SDL_Rect& r : rects_) ReplayApart(r);
  } else {
    for (const SDL_Rect& r : rects_) Replay(&r);
  }
  for (const SDL_Rect& r : rects_) stats_.pixels += (long long)r.w * r.h;
  stats_.rects = int(rects_.size());
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!inPlace_) {
    SDL_SetRenderTarget(renderer_, target);
    const SDL_Rect all{0, 0, frame_.w, frame_.h};
    SDL_RenderCopy(renderer_, picture_, nullptr, &all);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  // `last_` now describes the pixels just kept. The older frame goes back to `frame_`, where the
  // next successful Begin empties it and reuses its memory.
  std::swap(frame_, last_);
  valid_ = true;
}

void FrameRecorder::ReplayApart(const SDL_Rect& region) {
  // The scratch picture ends where the picture does and begins at or before every textured
  // call that reaches into the region, so a copy crosses its edges where it crosses the
  // picture's (there SDL scales it whole first) and nowhere else.
  int ox = region.x, oy = region.y;
  for (const Cmd& c : frame_.cmds)
    if (c.tex && !Empty(Meet(c.bounds, region))) {
      ox = std::min(ox, c.bounds.x);
      oy = std::min(oy, c.bounds.y);
    }
  SDL_Texture* scratch = PictureTexture(renderer_, picW_ - ox, picH_ - oy);
  if (!scratch) {
    // Without a scratch texture the region is still redrawn, but textured calls are cut at its
    // edge.
    Replay(&region);
    return;
  }
  SDL_SetRenderTarget(renderer_, scratch);
  // Shifting the viewport lets the calls keep their frame coordinates. For a region at 64, 32 and
  // a textured call starting at x = 50, y = 40, the origin is 50, 32, so the region lies at 14, 0
  // in the scratch picture.
  const SDL_Rect shifted{-ox, -oy, picW_, picH_};
  SDL_RenderSetViewport(renderer_, &shifted);
  // Textured calls may spill past the region here; that does no harm, as only the region is copied
  // back.
  Replay(&region, false);
  SDL_SetRenderTarget(renderer_, picture_);
  const SDL_Rect from{region.x - ox, region.y - oy, region.w, region.h};
  SDL_RenderCopy(renderer_, scratch, &from, &region);
  SDL_DestroyTexture(scratch);
}

// Draws the recorded calls again, over the whole target or only inside `region`. With
// `cutTextured` off, textured calls keep their own clip and are not limited to the region.
void FrameRecorder::Replay(const SDL_Rect* region, bool cutTextured) {
  const Frame& f = frame_;
  SDL_Renderer* r = renderer_;
  // What no call reaches is black, as after a clear.
  SDL_RenderSetClipRect(r, nullptr);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  if (region)
    SDL_RenderFillRect(r, region);
  else
    SDL_RenderClear(r);
  bool known = true, on = false;
  SDL_Rect current{0, 0, 0, 0};
  // Unchanged calls are replayed too where they reach into the region: it has just been painted
  // black, and blending needs everything below in the recorded order.
  for (const Cmd& c : f.cmds) {
    if (c.kind != Cmd::Direct && Empty(c.bounds)) continue;
    SDL_Rect clip = c.clip;
    bool clipped = c.clipped;
    if (region) {
      if (Empty(Meet(c.bounds, *region))) continue;
      if (cutTextured || !c.tex) {
        clip = c.clipped ? Meet(c.clip, *region) : *region;
        if (Empty(clip)) continue;
        clipped = true;
      }
    }
    // The clip is set only when it differs from the one in force, as neighbouring calls often
    // share it.
    if (!known || clipped != on || (clipped && std::memcmp(&clip, &current, sizeof clip) != 0)) {
      SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
      on = clipped;
      current = clip;
      known = true;
    }
    DrawCmd(r, f, c);
    // Direct drawing sets its own clips.
    if (c.kind == Cmd::Direct) known = false;
  }
}

// Expects bounds already cut to the frame, so no tile index is negative. The last pixel decides
// the last tile: x = 32 with a width of 32 ends at pixel 63 and marks column 1 alone.
void FrameRecorder::Mark(const SDL_Rect& b) {
  if (Empty(b)) return;
  const int tx0 = b.x / kTile, ty0 = b.y / kTile;
  const int tx1 = std::min(tilesW_ - 1, (b.x + b.w - 1) / kTile),
            ty1 = std::min(tilesH_ - 1, (b.y + b.h - 1) / kTile);
  for (int y = ty0; y <= ty1; ++y)
    std::fill(tiles_.begin() + y * tilesW_ + tx0, tiles_.begin() + y * tilesW_ + tx1 + 1, std::uint8_t(1));
}

// Leaves in `rects_` the areas to draw again, or sets `whole_`. Calls are paired first, then
// single triangles of the batches left over; whatever has no partner, or changed its place in the
// order, marks tiles.
void FrameRecorder::FindChanges() {
  const Frame& nf = frame_;
  const Frame& of = last_;
  // What a callback draws cannot be compared. The old frame counts as well, since its callbacks
  // may have left pixels anywhere.
  if (!nf.directs.empty() || !of.directs.empty()) {
    whole_ = true;
    return;
  }
  tilesW_ = (nf.w + kTile - 1) / kTile;
  tilesH_ = (nf.h + kTile - 1) / kTile;
  tiles_.assign(std::size_t(tilesW_) * tilesH_, 0);

  // Whole calls first: the same call in both frames, paired in order.
  const std::size_t n = nf.cmds.size(), o = of.cmds.size();
  match_.assign(n, -1);
  oldMatched_.assign(o, 0);
  // The common start and end of both lists pair without sorting. For old A B C and new A X B C,
  // `p` is 1 and `s` is 2, so only X is left. Bounding `s` by what `p` left over keeps a call from
  // being paired twice.
  std::size_t p = 0;
  while (p < n && p < o && nf.cmds[p].hash == of.cmds[p].hash) {
    match_[p] = std::int32_t(p);
    oldMatched_[p] = 1;
    ++p;
  }
  std::size_t s = 0;
  while (s < n - p && s < o - p && nf.cmds[n - 1 - s].hash == of.cmds[o - 1 - s].hash) {
    match_[n - 1 - s] = std::int32_t(o - 1 - s);
    oldMatched_[o - 1 - s] = 1;
    ++s;
  }
  // Equal hashes sort by index, so repeated calls pair first with first and second with second and
  // do not look reordered.
  auto byHash = [](const Key& a, const Key& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
  };
  newKeys_.clear();
  oldKeys_.clear();
  for (std::size_t j = p; j < n - s; ++j) newKeys_.push_back({nf.cmds[j].hash, std::uint32_t(j)});
  for (std::size_t i = p; i < o - s; ++i) oldKeys_.push_back({of.cmds[i].hash, std::uint32_t(i)});
  std::sort(newKeys_.begin(), newKeys_.end(), byHash);
  std::sort(oldKeys_.begin(), oldKeys_.end(), byHash);
  PairEqual(newKeys_, oldKeys_, [&](Key& a, Key& b) {
    match_[a.index] = std::int32_t(b.index);
    oldMatched_[b.index] = 1;
  });

  // Then the triangles of batches that changed: a figure walking through a batch changes
  // its own triangles only.
  auto split = [](const Frame& f, std::uint32_t ci, std::vector<Tri>& out) {
    const Cmd& c = f.cmds[ci];
    // One or two vertices left over make no triangle: 7 give 2.
    const std::uint32_t count = (c.in ? c.in : c.vn) / 3;
    for (std::uint32_t t = 0; t < count; ++t) {
      const SDL_Vertex* v[3];
      for (int k = 0; k < 3; ++k)
        v[k] = &f.verts[c.v0 + (c.in ? std::uint32_t(f.indices[c.i0 + 3 * t + k]) : 3 * t + k)];
      std::uint64_t h = c.state;
      for (const SDL_Vertex* x : v) h = MixVertex(h, *x);
      // The -1 stands for no partner yet; the bounds are those of the triangle, cut to the call's
      // clip.
      out.push_back({h, ci, t, -1,
                     AroundVertices(
                         3, [&v](int k) -> const SDL_Vertex& { return *v[k]; }, f, c)});
    }
  };
  newTris_.clear();
  oldTris_.clear();
  for (std::size_t j = p; j < n - s; ++j)
    if (match_[j] < 0 && nf.cmds[j].kind == Cmd::Geometry) split(nf, std::uint32_t(j), newTris_);
  for (std::size_t i = p; i < o - s; ++i)
    if (!oldMatched_[i] && of.cmds[i].kind == Cmd::Geometry) split(of, std::uint32_t(i), oldTris_);
  auto triByHash = [](const Tri& a, const Tri& b) {
    if (a.hash != b.hash) return a.hash < b.hash;
    return a.cmd != b.cmd ? a.cmd < b.cmd : a.index < b.index;
  };
  auto triInOrder = [](const Tri& a, const Tri& b) {
    return a.cmd != b.cmd ? a.cmd < b.cmd : a.index < b.index;
  };
  std::sort(newTris_.begin(), newTris_.end(), triByHash);
  std::sort(oldTris_.begin(), oldTris_.end(), triByHash);
  PairEqual(newTris_, oldTris_, [](Tri& a, Tri& b) {
    // The partner's place in the old frame as one number, call above triangle, so that it compares
    // with whole calls too. Adding 1 puts even the first triangle of call 0 above the starting
    // `last` of 0. The old side only needs to stop being negative.
    a.match = std::int64_t(b.cmd + 1) << 32 | b.index;
    b.match = 0;
  });
  // Back to drawing order, which the walk below relies on.
  std::sort(newTris_.begin(), newTris_.end(), triInOrder);

  // What kept its place among the others keeps its pixels; the rest marks them, in the
  // old frame and the new.
  std::int64_t last = 0;
  std::size_t t = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const Cmd& c = nf.cmds[j];
    if (match_[j] >= 0) {
      const std::int64_t at = std::int64_t(match_[j] + 1) << 32;
      if (at > last)
        last = at;
      else
        Mark(c.bounds);
      continue;
    }
    if (c.kind == Cmd::Geometry) {
      // `newTris_` holds only the triangles of unpaired batches, in call order, so one cursor
      // running along with `j` meets them all.
      for (; t < newTris_.size() && newTris_[t].cmd == j; ++t) {
        if (newTris_[t].match > last)
          last = newTris_[t].match;
        else
          Mark(newTris_[t].bounds);
      }
      continue;
    }
    Mark(c.bounds);
  }
  // What vanished leaves its old pixels behind, so its old place is marked as well. Batches are
  // left to the loop over their triangles.
  for (std::size_t i = 0; i < o; ++i)
    if (!oldMatched_[i] && of.cmds[i].kind != Cmd::Geometry) Mark(of.cmds[i].bounds);
  for (const Tri& tr : oldTris_)
    if (tr.match < 0) Mark(tr.bounds);

  // The marked tiles, as the rectangles around each patch of them.
  rects_.clear();
  // Flood fill over the eight neighbours with an explicit stack. A tile is 0 when unchanged, 1
  // when marked and 2 once taken; it becomes 2 when pushed, so it is never pushed twice.
  for (int start = 0; start < int(tiles_.size()); ++start) {
    if (tiles_[start] != 1) continue;
    int x0 = start % tilesW_, x1 = x0, y0 = start / tilesW_, y1 = y0;
    stack_.assign(1, start);
    tiles_[start] = 2;
    while (!stack_.empty()) {
      const int at = stack_.back();
      stack_.pop_back();
      const int x = at % tilesW_, y = at / tilesW_;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= tilesW_ || ny >= tilesH_) continue;
          std::uint8_t& tile = tiles_[std::size_t(ny) * tilesW_ + nx];
          if (tile != 1) continue;
          tile = 2;
          stack_.push_back(ny * tilesW_ + nx);
        }
    }
    // Tiles at the right and bottom edge can stick out: in a frame 100 wide, column 3 covers 96 to
    // 128 and is cut at 100.
    rects_.push_back(
        Meet({x0 * kTile, y0 * kTile, (x1 - x0 + 1) * kTile, (y1 - y0 + 1) * kTile}, {0, 0, nf.w, nf.h}));
  }
  // Overlapping rectangles become one (a rectangle drawn twice costs twice).
  for (bool merged = true; merged;) {
    // Separate patches can still have overlapping rectangles, for example when one lies in the
    // corner of an L. A joined rectangle may reach others already checked, so the search starts
    // over after each join; it ends because every join removes one.
    merged = false;
    for (std::size_t a = 0; a < rects_.size() && !merged; ++a)
      for (std::size_t b = a + 1; b < rects_.size(); ++b)
        if (!Empty(Meet(rects_[a], rects_[b]))) {
          rects_[a] = Join(rects_[a], rects_[b]);
          rects_.erase(rects_.begin() + std::ptrdiff_t(b));
          merged = true;
          break;
        }
  }
  if (rects_.size() > kMaxRects) {
    SDL_Rect all = rects_[0];
    for (const SDL_Rect& r : rects_) all = Join(all, r);
    rects_.assign(1, all);
  }
  // The rectangles no longer overlap, so their areas add up exactly. In a frame of 640 by 480 more
  // than 184320 pixels make it whole, and End then replaces `rects_`.
  long long area = 0;
  for (const SDL_Rect& r : rects_) area += (long long)r.w * r.h;
  if (area * 10 > (long long)nf.w * nf.h * kWholeTenths) whole_ = true;
}

}  // namespace engine::draw
