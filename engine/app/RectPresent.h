#pragma once
// Shows rectangles of a window's back buffer without swapping it, where the GL draws in
// software: there a swap copies the whole window, and the frame recorder's kept picture
// would cost a full-screen textured copy per frame on top. With the back buffer never
// swapped, it keeps its pixels and is the picture itself; each frame's changed rectangles
// are copied to the window (GLX_MESA_copy_sub_buffer, on X11).
#include <SDL.h>

namespace engine {

class RectPresent {
 public:
  // Whether `renderer` (the window's, just made, its GL context current) can show
  // rectangles this way: SDL's OpenGL renderer on X11, a software rasteriser, and the
  // extension there. False leaves the presenter unusable.
  bool Open(SDL_Renderer* renderer);
  bool usable() const { return copy_ != nullptr; }
  // Draws what SDL has queued, then copies the rectangles (pixels, y down, moved by
  // `offset` into an output `outH` pixels high) of the back buffer to the window.
  void Show(SDL_Renderer* renderer, const SDL_Rect* rects, int n, SDL_Point offset, int outH) const;
  // The GL renderer's name as Open read it ("" before Open or without GL).
  const char* rendererName() const { return name_; }

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int w, int h);
  CopySubBuffer copy_ = nullptr;
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
  char name_[128] = {};
};

}  // namespace engine
