#pragma once
// The application: backend (window, offscreen, headless), options, the frame loop and a
// test driver that steps frames on a virtual clock.
//
//   engine::App app(options);
//   app.SetStartHook([](engine::App& a) { /* make the game's first objects */ });
//   return app.Run();
//
// Headless: no SDL video at all, the clock advances by --dt per frame, no sleeping.
// Offscreen: an SDL software renderer draws into a surface (no display needed), on the
// same virtual clock. Window: an SDL window with vsync on the real clock, frames held to
// Application::targetFrameRate() by a FramePacer (also with --dt, which only fixes the step).
//
// The view: the game is drawn portrait. A window whose shape lies between kTallestAspect
// and kWidestAspect (width / height) is all view; a wider one (a landscape desktop window)
// shows the widest allowed shape in its middle with dark bars beside it, a taller one the
// tallest with bars above and below. Pointer events are mapped into the view before the
// input and the user interface see them; a press on a bar is dropped.
//
// A phone's life: SDL's will/did-enter-background become a focus loss (the game stamps and
// writes its save), after which the data folder is synced to storage, since the system may
// end a backgrounded app without a word; did-enter-foreground becomes a focus gain (the
// game's offline check); low memory syncs the data folder; terminating sends the quit
// notice at once and ends the run.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/FramePacer.h"
#include "engine/app/Options.h"
#include "engine/app/RectPresent.h"
#include "engine/core/FolderLock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Draw.h"
#include "engine/render/RenderHost.h"
#include "engine/scene/World.h"

namespace engine {

// Shapes (width / height) the game's view may take: 9:22 phones to 3:4 tablets.
inline constexpr float kTallestAspect = 9.0f / 22.0f, kWidestAspect = 3.0f / 4.0f;

// The view inside an output of `width` x `height` pixels: all of it when its shape is
// within [tallest, widest], else the largest centred rectangle of the nearest allowed shape.
SDL_Rect FitView(int width, int height, float tallest = kTallestAspect, float widest = kWidestAspect);

class App final : public RenderHost {
 public:
  explicit App(AppOptions options = {});
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Data folder and its lock, log file, random seed, assets folder, then the backend.
  // False when the data folder is taken by another running game or the backend cannot
  // start; error() is then one line for the user (no display, for example).
  bool Init();
  const std::string& error() const { return error_; }

  // Init (when not yet done), the start hook, frames until a limit or a quit, the quit
  // notice, the screenshot, the end hook. Answers the process exit code.
  int Run();

  // Test driver: frames with the clock's fixed step (options().dt), on any backend.
  // The start hook runs before the first stepped frame when Run did not run it.
  void StepFrame();
  void StepFrames(int64_t n);
  // Steps until `done()` holds after a frame, at most `maxFrames`; true when it held.
  bool StepUntil(const std::function<bool()>& done, int64_t maxFrames = 100000);
  // Steps frames until `seconds` of unscaled time have passed.
  void StepSeconds(double seconds);
  // Draws the current state as a frame does, with no tick (benchmarks of the drawing).
  void DrawFrame() { Render(); }

  // Focus change as the window backend reports it (tests call it directly).
  void SendFocus(bool hasFocus);
  // An SDL event handled at the next frame's input step, before the window's own, as if
  // the window had sent it (any backend): tests inject touches, keys and the phone's
  // lifecycle events this way. Window coordinates, as SDL gives them.
  void PushEvent(const SDL_Event& e);
  // The game's view in output pixels (see above), and the output's size.
  SDL_Rect view() const;
  // The cut-out's top and bottom pixels (--safe-area), changed while running: a phone
  // reports its insets once the window is laid out, and again after a rotation.
  void SetSafeArea(std::optional<std::pair<int, int>> topBottom) { options_.safeArea = topBottom; }
  // True between entering the background and coming back.
  bool inBackground() const { return background_; }

  // Called once before the first frame.
  void SetStartHook(std::function<void(App&)> hook) { startHook_ = std::move(hook); }
  // Called once when Run ends, after the quit notice; may print a report. Its answer
  // replaces the exit code.
  void SetEndHook(std::function<int(App&, int exitCode)> hook) { endHook_ = std::move(hook); }
  // Sees every SDL event of the window backend before the engine handles it (input, UI).
  void SetEventHook(std::function<void(const SDL_Event&)> hook) override { eventHook_ = std::move(hook); }
  // Draw callbacks, lowest order first, after LateUpdate. Answers an id for removal.
  int AddRenderHook(int order, std::function<void(const RenderContext&)> draw) override;
  int AddBackgroundHook(int order, std::function<void(const RenderContext&)> draw) override;
  void RemoveRenderHook(int id) override;
  // The clear colour of each frame.
  void SetClearColor(Color c) { clearColor_ = c; }
  // Draws a test pattern when no render hook is installed (until the world renderer).
  void SetTestPattern(bool on) { testPattern_ = on; }
  // On: each frame's drawing is recorded and only what changed since the last frame is
  // drawn again, into a kept picture copied to the output (draw::FrameRecorder). On by
  // default in a window with a GL renderer; off offscreen (a picture of one frame gains
  // nothing) and with SDL's software renderer (its clipped scaled copies differ slightly).
  void SetPartialRedraw(bool on) { partialRedraw_ = on; }
  bool partialRedraw() const { return partialRedraw_; }
  // The last frame's recording; null before one was recorded.
  const draw::FrameRecorder* recorder() const { return recorder_.get(); }

  // Writes the last drawn frame as PNG. False (and logged) in headless runs or on failure.
  bool SaveScreenshot(const std::filesystem::path& file);

  World& world() { return *world_; }
  // The frame loop of this App; its end-of-frame actions go with the App.
  FrameLoop& loop() { return *loop_; }
  const AppOptions& options() const { return options_; }
  int64_t framesRun() const { return framesRun_; }
  SDL_Renderer* renderer() const { return renderer_; }
  RenderContext renderContext() const override;
  int windowWidth() const override { return options_.windowWidth; }
  int windowHeight() const override { return options_.windowHeight; }

  // The App that is running (or being stepped); null when none.
  static App* Current();

 private:
  void RunStartHook();
  void PollInput();
  void Dispatch(const SDL_Event& e);
  // The phone's lifecycle events; true when `e` was one.
  bool HandleAppEvent(const SDL_Event& e);
  void EnterBackground();
  // Writes what is pending and syncs the data folder to storage.
  void SyncData();
  // The quit notice, once per run.
  void SendQuit();
  // Mouse and finger coordinates from the window into the view; false for a press that
  // lands outside the view.
  bool MapPointer(SDL_Event& e) const;
  // Output size in pixels (the options' window size without a renderer), and the
  // window's size in SDL's window coordinates.
  void OutputSize(int& w, int& h) const;
  void WindowSize(int& w, int& h) const;
  void Render();
  // Shows the recorder's changed rectangles (all of the output after a whole frame or an
  // expose) without a swap.
  void ShowChanged();
  // Sets the viewport to the view and clears it; EndView puts the whole output back as the
  // viewport and paints the bars around the view black.
  void BeginView(const RenderContext& ctx);
  void EndView();
  void Frame(double dt);
  bool LimitReached() const;
  void Shutdown();
  // Seconds of the real clock since Init.
  double ClockSeconds() const;

  AppOptions options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<FrameLoop> loop_;
  std::function<void(App&)> startHook_;
  std::function<int(App&, int)> endHook_;
  std::function<void(const SDL_Event&)> eventHook_;
  struct Hook {
    int id, order;
    std::function<void(const RenderContext&)> draw;
    bool paintsView = false;
  };
  int AddHook(int order, std::function<void(const RenderContext&)> draw, bool paintsView);
  std::vector<Hook> hooks_;
  int nextHookId_ = 1;
  Color clearColor_{0.16f, 0.18f, 0.22f, 1.0f};
  bool testPattern_ = true;
  bool partialRedraw_ = false;
  std::unique_ptr<draw::FrameRecorder> recorder_;
  RectPresent rectPresent_;
  bool exposed_ = false;           // the window lost what it showed: show it all again
  bool presentedInPlace_ = false;  // the last frame was shown without a swap (no vsync)
  struct {
    int64_t frames = 0, whole = 0;
    double share = 0.0;  // of the picture drawn again, summed over the frames
  } redraws_;
  bool initialized_ = false, started_ = false, sdlVideo_ = false;
  std::string error_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int64_t framesRun_ = 0;
  int appliedVSync_ = 1;  // the window's renderer starts with vsync on
  uint64_t clockBase_ = 0;
  FramePacer pacer_;
  // The last renderContext and what it was worked out from: the user interface asks for it
  // many times a frame, and it only changes with the output size or the safe area.
  struct KeptContext {
    bool known = false;
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;
    std::optional<std::pair<int, int>> safeArea;
    RenderContext ctx;
  };
  mutable KeptContext keptContext_;
  std::vector<SDL_Event> injected_;
  bool background_ = false, quitSent_ = false;
  FolderLock dataLock_;
  App* previous_ = nullptr;
};

}  // namespace engine
