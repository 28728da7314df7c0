#pragma once
// What draws the frames (the App), as the modules below it see it: render hooks called in
// order after LateUpdate, the size of the output, and the window's events. The world
// renderer and the user interface install themselves through it.
#include <SDL.h>

#include <functional>

namespace engine {

// What a render hook draws with. Null renderer in headless runs (hooks are not called).
// The game's view may be a part of the window (a landscape window shows the portrait game
// in its middle); the renderer's viewport is set to it while the hooks draw, so they draw
// from (0, 0) to (width, height) and never see the bars.
struct RenderContext {
  SDL_Renderer* renderer = nullptr;
  int width = 0, height = 0;  // the view's size in pixels
  // Pixels at the view's top and bottom edges that a display cut-out or the system's bars
  // cover: the user interface keeps its bars clear of them; the world draws on under them.
  int safeTop = 0, safeBottom = 0;
};

class RenderHost {
 public:
  virtual ~RenderHost() = default;

  // Draw callbacks, lowest order first, after LateUpdate. Answers an id for removal.
  virtual int AddRenderHook(int order, std::function<void(const RenderContext&)> draw) = 0;
  // The same for a hook that paints the whole view before anything else it draws: while it
  // is the first hook, the host leaves its own clear out (it would be painted over).
  virtual int AddBackgroundHook(int order, std::function<void(const RenderContext&)> draw) = 0;
  virtual void RemoveRenderHook(int id) = 0;
  // This frame's renderer and output size.
  virtual RenderContext renderContext() const = 0;
  // The window size the run was started with, in pixels (also in headless runs).
  virtual int windowWidth() const = 0;
  virtual int windowHeight() const = 0;
  // Sees every SDL event of the window before the engine handles it (input, UI).
  virtual void SetEventHook(std::function<void(const SDL_Event&)> hook) = 0;

  // The host that is running (or being stepped); null when none.
  static RenderHost* Current() { return current_; }

 protected:
  static void SetCurrent(RenderHost* host) { current_ = host; }

 private:
  static inline RenderHost* current_ = nullptr;
};

}  // namespace engine
