// SDL_ttf, SDL_image and the Ogg Vorbis decoder on desktop Linux, opened on first use instead
// of at exec: with the libraries behind them (codecs, font shaping, image formats)
// they are most of what the dynamic loader maps and resolves before main, and a headless
// run needs none of them. Each function the program calls is defined here and forwards
// to the library's own, looked up once. Shutting down a library that was never opened
// opens nothing. Elsewhere (Android) the libraries are linked as usual and this file is
// empty.
#ifdef DINER_LAZY_SDL_LIBS
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
// The header's ready-made stdio callbacks are unused statics here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

struct Library {
  const char* file;
  std::atomic<void*> handle{nullptr};
};

Library g_ttf{"libSDL2_ttf-2.0.so.0"};
Library g_image{"libSDL2_image-2.0.so.0"};
Library g_vorbisfile{"libvorbisfile.so.3"};

bool Opened(const Library& lib) { return lib.handle.load(std::memory_order_acquire) != nullptr; }

// A library the program was built against and cannot find is a broken install, as the
// dynamic loader would have said at start: the same words and exit code.
[[noreturn]] void Missing(const char* what) {
  std::fprintf(stderr, "diner: error while loading shared libraries: %s\n", what);
  std::fflush(stderr);
  std::_Exit(127);
}

void* Symbol(Library& lib, const char* name) {
  void* h = lib.handle.load(std::memory_order_acquire);
  if (!h) {
    // Opened twice by two threads at once is harmless: dlopen counts references.
    h = dlopen(lib.file, RTLD_NOW | RTLD_LOCAL);
    if (!h) Missing(dlerror());
    lib.handle.store(h, std::memory_order_release);
  }
  void* fn = dlsym(h, name);
  if (!fn) Missing(dlerror());
  return fn;
}

}  // namespace

// Defines `name` to call the library's own, found on the first call.
#define DINER_FORWARD(lib, ret, name, params, args)                               \
  extern "C" ret SDLCALL name params {                                            \
    static const auto fn = reinterpret_cast<decltype(&name)>(Symbol(lib, #name)); \
    return fn args;                                                               \
  }
// The same for a shutdown call, which does nothing while the library is not open.
#define DINER_FORWARD_IF_OPEN(lib, ret, name, params, args, otherwise)            \
  extern "C" ret SDLCALL name params {                                            \
    if (!Opened(lib)) return otherwise;                                           \
    static const auto fn = reinterpret_cast<decltype(&name)>(Symbol(lib, #name)); \
    return fn args;                                                               \
  }

DINER_FORWARD(g_image, SDL_Surface*, IMG_Load, (const char* file), (file))
DINER_FORWARD(g_image, int, IMG_SavePNG, (SDL_Surface * surface, const char* file), (surface, file))

DINER_FORWARD(g_ttf, int, TTF_Init, (void), ())
DINER_FORWARD_IF_OPEN(g_ttf, int, TTF_WasInit, (void), (), 0)
DINER_FORWARD_IF_OPEN(g_ttf, void, TTF_Quit, (void), (), void())
DINER_FORWARD(g_ttf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize))
DINER_FORWARD(g_ttf, TTF_Font*, TTF_OpenFontIndex, (const char* file, int ptsize, long index),
              (file, ptsize, index))
DINER_FORWARD(g_ttf, TTF_Font*, TTF_OpenFontIndexRW, (SDL_RWops * src, int freesrc, int ptsize, long index),
              (src, freesrc, ptsize, index))
DINER_FORWARD(g_ttf, int, TTF_SetFontSize, (TTF_Font * font, int ptsize), (font, ptsize))
DINER_FORWARD(g_ttf, int, TTF_FontHeight, (const TTF_Font* font), (font))
DINER_FORWARD_IF_OPEN(g_ttf, void, TTF_CloseFont, (TTF_Font * font), (font), void())
DINER_FORWARD(g_ttf, int, TTF_FontLineSkip, (const TTF_Font* font), (font))
DINER_FORWARD(g_ttf, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h),
              (font, text, w, h))
DINER_FORWARD(g_ttf, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
              (font, text, fg))

// The sound mixer's Ogg Vorbis decoder.
DINER_FORWARD(g_vorbisfile, int, ov_open_callbacks,
              (void* datasource, OggVorbis_File* vf, const char* initial, long ibytes,
               ov_callbacks callbacks),
              (datasource, vf, initial, ibytes, callbacks))
DINER_FORWARD_IF_OPEN(g_vorbisfile, int, ov_clear, (OggVorbis_File * vf), (vf), 0)
DINER_FORWARD(g_vorbisfile, vorbis_info*, ov_info, (OggVorbis_File * vf, int link), (vf, link))
DINER_FORWARD(g_vorbisfile, long, ov_streams, (OggVorbis_File * vf), (vf))
DINER_FORWARD(g_vorbisfile, ogg_int64_t, ov_pcm_total, (OggVorbis_File * vf, int i), (vf, i))
DINER_FORWARD(g_vorbisfile, long, ov_read,
              (OggVorbis_File * vf, char* buffer, int length, int bigendianp, int word, int sgned,
               int* bitstream),
              (vf, buffer, length, bigendianp, word, sgned, bitstream))
DINER_FORWARD(g_vorbisfile, int, ov_pcm_seek, (OggVorbis_File * vf, ogg_int64_t pos), (vf, pos))
#endif
