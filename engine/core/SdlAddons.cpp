// SDL_ttf, SDL_image and SDL_mixer on desktop Linux, opened on first use instead of at
// exec: with the thirty-odd libraries behind them (codecs, font shaping, image formats)
// they are most of what the dynamic loader maps and resolves before main, and a headless
// run needs none of them. Each function the program calls is defined here and forwards
// to the library's own, looked up once. Shutting down a library that was never opened
// opens nothing. Elsewhere (Android) the libraries are linked as usual and this file is
// empty.
#ifdef DINER_LAZY_SDL_LIBS
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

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
Library g_mixer{"libSDL2_mixer-2.0.so.0"};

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

DINER_FORWARD(g_mixer, int, Mix_Init, (int flags), (flags))
DINER_FORWARD_IF_OPEN(g_mixer, void, Mix_Quit, (void), (), void())
DINER_FORWARD(g_mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
              (frequency, format, channels, chunksize))
DINER_FORWARD_IF_OPEN(g_mixer, void, Mix_CloseAudio, (void), (), void())
DINER_FORWARD(g_mixer, int, Mix_AllocateChannels, (int numchans), (numchans))
DINER_FORWARD(g_mixer, int, Mix_ReserveChannels, (int num), (num))
DINER_FORWARD(g_mixer, Mix_Chunk*, Mix_LoadWAV_RW, (SDL_RWops * src, int freesrc), (src, freesrc))
DINER_FORWARD(g_mixer, Mix_Music*, Mix_LoadMUS_RW, (SDL_RWops * src, int freesrc), (src, freesrc))
DINER_FORWARD_IF_OPEN(g_mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
DINER_FORWARD_IF_OPEN(g_mixer, void, Mix_FreeMusic, (Mix_Music * music), (music), void())
DINER_FORWARD(g_mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
              (channel, chunk, loops))
DINER_FORWARD(g_mixer, int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
              (channel, chunk, loops, ticks))
DINER_FORWARD(g_mixer, int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops))
DINER_FORWARD(g_mixer, int, Mix_PlayingMusic, (void), ())
DINER_FORWARD(g_mixer, int, Mix_HaltChannel, (int channel), (channel))
DINER_FORWARD(g_mixer, int, Mix_HaltMusic, (void), ())
DINER_FORWARD(g_mixer, void, Mix_Pause, (int channel), (channel))
DINER_FORWARD(g_mixer, int, Mix_Paused, (int channel), (channel))
DINER_FORWARD(g_mixer, void, Mix_Resume, (int channel), (channel))
DINER_FORWARD(g_mixer, void, Mix_PauseMusic, (void), ())
DINER_FORWARD(g_mixer, void, Mix_ResumeMusic, (void), ())
DINER_FORWARD(g_mixer, int, Mix_Volume, (int channel, int volume), (channel, volume))
DINER_FORWARD(g_mixer, int, Mix_VolumeMusic, (int volume), (volume))
#endif
