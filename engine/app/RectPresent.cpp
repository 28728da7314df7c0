/*
 * Shows parts of a frame on an X11 window by copying rectangles from the back buffer to the front.
 * Open accepts only SDL's OpenGL renderer with a CPU rasteriser and the copy extension, and keeps
 * the display, drawable and copy function. Show relies on these and does nothing until Open has
 * succeeded.
 */
#include "engine/app/RectPresent.h"

#include <cstring>
#include <string_view>

namespace engine {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

// Rasterisers that run on the CPU, by the names their GL drivers report.
bool InSoftware(std::string_view name) {
  for (std::string_view s : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (name.find(s) != std::string_view::npos) return true;
  return false;
}

bool HasExtension(const char* list, std::string_view ext) {
  if (!list) return false;
  for (std::string_view rest(list); !rest.empty();) {
    const std::size_t end = rest.find(' ');
    // Compares whole names, because a plain search would also match a longer extension name that
    // contains this one.
    if (rest.substr(0, end) == ext) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

bool RectPresent::Open(SDL_Renderer* renderer) {
  // Cleared first, so that after a failed reopen Show does not use the earlier display and
  // drawable.
  copy_ = nullptr;
  name_[0] = '\0';
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0)
    return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  using GetDisplay = void* (*)();
  using GetDrawable = unsigned long (*)();
  using QueryExtensions = const char* (*)(void*, int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  auto getDisplay = reinterpret_cast<GetDisplay>(SDL_GL_GetProcAddress("glXGetCurrentDisplay"));
  auto getDrawable = reinterpret_cast<GetDrawable>(SDL_GL_GetProcAddress("glXGetCurrentDrawable"));
  auto queryExtensions = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!getString || !getDisplay || !getDrawable || !queryExtensions || !copy) return false;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  std::strncpy(name_, name, sizeof name_ - 1);
  void* display = getDisplay();
  const unsigned long drawable = getDrawable();
  if (!display || !drawable || !InSoftware(name_)) return false;
  // GLX may return an address even for a function it does not support, so the extension string
  // decides.
  if (!HasExtension(queryExtensions(display, 0), "GLX_MESA_copy_sub_buffer")) return false;
  display_ = display;
  drawable_ = drawable;
  copy_ = copy;
  return true;
}

// With outH 960, offset.y 0 and a rectangle at y 100 of height 50, the copy starts at GL row 960 -
// 100 - 50 = 810, its lower edge.
void RectPresent::Show(SDL_Renderer* renderer, const SDL_Rect* rects, int n, SDL_Point offset,
                       int outH) const {
  if (!copy_) return;
  // SDL batches its drawing, so queued commands must reach GL before the copy reads the buffer.
  SDL_RenderFlush(renderer);
  // GL counts rows from the bottom.
  for (int i = 0; i < n; ++i)
    if (rects[i].w > 0 && rects[i].h > 0)
      copy_(display_, drawable_, offset.x + rects[i].x, outH - offset.y - rects[i].y - rects[i].h, rects[i].w,
            rects[i].h);
}

}  // namespace engine
