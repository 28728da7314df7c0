// The floor of an idle window: an SDL window of the given size with the renderer the game
// asks for (accelerated with vsync, software as the fallback), cleared and presented every
// frame and nothing else, until closed or for the given seconds.
//
//   empty_window [WIDTH HEIGHT [SECONDS]]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const int w = argc > 2 ? std::atoi(argv[1]) : 720, h = argc > 2 ? std::atoi(argv[2]) : 1280;
  const double seconds = argc > 3 ? std::atof(argv[3]) : 0.0;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("empty", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "empty_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    std::printf("empty_window: renderer %s%s\n", info.name,
                info.flags & SDL_RENDERER_PRESENTVSYNC ? " with vsync" : "");
  std::fflush(stdout);
  const Uint64 start = SDL_GetPerformanceCounter(), freq = SDL_GetPerformanceFrequency();
  for (bool running = true; running;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    SDL_SetRenderDrawColor(renderer, 40, 46, 56, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (seconds > 0 && double(SDL_GetPerformanceCounter() - start) / double(freq) >= seconds) running = false;
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
