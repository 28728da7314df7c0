#include "engine/app/App.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/app/Application.h"
#include "engine/app/PhoneInsets.h"
#include "engine/assets/AssetIndex.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/loop/Time.h"

namespace engine {
namespace {

App* g_app = nullptr;

SDL_Vertex Vertex(float x, float y, SDL_Color c) { return SDL_Vertex{{x, y}, c, {0.0f, 0.0f}}; }

// Stands in for the world renderer: bands, a fan of triangles and a moving square.
void DrawTestPattern(const RenderContext& ctx) {
  SDL_Renderer* r = ctx.renderer;
  const float w = float(ctx.width), h = float(ctx.height);
  const SDL_Color bands[] = {
      {230, 90, 70, 255}, {245, 190, 60, 255}, {90, 190, 110, 255}, {70, 140, 220, 255}};
  for (int i = 0; i < 4; ++i) {
    const SDL_FRect band{0.0f, h * 0.75f + i * h * 0.0625f, w, h * 0.0625f};
    draw::FillRect(r, band, bands[i], SDL_BLENDMODE_BLEND);
  }
  std::vector<SDL_Vertex> fan;
  const float cx = w * 0.5f, cy = h * 0.4f, radius = std::min(w, h) * 0.3f;
  const int n = 12;
  for (int i = 0; i < n; ++i) {
    float a0 = 2.0f * kPi * float(i) / n, a1 = 2.0f * kPi * float(i + 1) / n;
    SDL_Color c{Uint8(60 + 15 * i), Uint8(200 - 12 * i), Uint8(120 + 10 * i), 255};
    fan.push_back(Vertex(cx, cy, {255, 255, 255, 255}));
    fan.push_back(Vertex(cx + radius * std::cos(a0), cy + radius * std::sin(a0), c));
    fan.push_back(Vertex(cx + radius * std::cos(a1), cy + radius * std::sin(a1), c));
  }
  draw::Geometry(r, nullptr, fan.data(), int(fan.size()), nullptr, 0, SDL_BLENDMODE_BLEND);
  float t = Time::time();
  const SDL_FRect box{w * 0.1f + (w * 0.6f) * (0.5f + 0.5f * std::sin(t)), h * 0.05f, w * 0.2f, w * 0.2f};
  draw::FillRect(r, box, {250, 250, 250, 255}, SDL_BLENDMODE_BLEND);
}

}  // namespace

SDL_Rect FitView(int width, int height, float tallest, float widest) {
  SDL_Rect v{0, 0, std::max(width, 0), std::max(height, 0)};
  if (width <= 0 || height <= 0) return v;
  const float aspect = float(width) / float(height);
  if (aspect > widest) {
    v.w = std::clamp(int(std::lround(float(height) * widest)), 1, width);
    v.x = (width - v.w) / 2;
  } else if (aspect < tallest) {
    v.h = std::clamp(int(std::lround(float(width) / tallest)), 1, height);
    v.y = (height - v.h) / 2;
  }
  return v;
}

App* App::Current() { return g_app; }

App::App(AppOptions options) : options_(std::move(options)), previous_(g_app) {
  partialRedraw_ = options_.backend == Backend::Window;
  g_app = this;
  SetCurrent(this);
  Time::Reset();
  Application::quitRequested_ = false;
  Application::focused_ = true;
  Application::headless_ = options_.backend == Backend::Headless;
  world_ = std::make_unique<World>();
  loop_ = std::make_unique<FrameLoop>(*world_);
}

App::~App() {
  Shutdown();
  if (g_app == this) {
    g_app = previous_;
    SetCurrent(previous_);
  }
}

void App::Shutdown() {
  if (world_) {
    world_.reset();
    Prefs::Save();
  }
  // Its picture is a texture of the renderer.
  recorder_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (surface_) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  sdlVideo_ = false;
  if (initialized_) Log::CloseFile();
  initialized_ = false;
  dataLock_.Release();
}

bool App::Init() {
  if (initialized_) return true;
  if (!options_.dataDir.empty()) Paths::SetDataDir(options_.dataDir);
  if (!options_.assetsDir.empty()) Paths::SetAssetsDir(options_.assetsDir);
  if (!Paths::EnsureDataDir()) {
    error_ = "cannot create the data folder " + Paths::DataDir().string();
    return false;
  }
  {
    // Held until Shutdown: a second game on this folder would overwrite this one's files.
    std::string why;
    switch (dataLock_.Acquire(Paths::DataDir(), &why)) {
      case FolderLock::Result::Locked:
        break;
      case FolderLock::Result::HeldElsewhere:
        error_ = "the game is already running with the data folder " + Paths::DataDir().string();
        return false;
      case FolderLock::Result::Unavailable:
        Log::Warning("cannot lock the data folder {} ({}); playing on without the lock",
                     Paths::DataDir().string(), why);
        break;
    }
  }
  Prefs::Unload();  // read again from this run's folder
  // The log appends across runs and steps aside past its size, so it cannot grow without
  // bound on a phone.
  Log::OpenFile(Paths::DataDir() / "diner.log");
  if (options_.seed) Random::InitState(*options_.seed);
  // A phone's assets are inside its APK, no folder of the file system: their index is.
  if (!std::filesystem::is_directory(Paths::AssetsDir()) &&
      !IsReadableFile(Paths::AssetsDir() / kAssetIndexFile))
    Log::Warning("the assets folder {} does not exist", Paths::AssetsDir().string());

  const int w = options_.windowWidth, h = options_.windowHeight;
  switch (options_.backend) {
    case Backend::Headless:
      break;
    case Backend::Offscreen:
      // A software renderer on a plain surface needs no video subsystem and no display. The
      // layout a desktop window's surface has: SDL blends and blits into it on fast paths
      // (into RGBA byte order it takes a pixel-by-pixel one, several times slower).
      surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
      if (!renderer_) {
        error_ = std::string("cannot make the offscreen surface: ") + SDL_GetError();
        return false;
      }
      break;
    case Backend::Window: {
#if defined(__linux__) && !defined(__ANDROID__)
      // Without any display to talk to, SDL's probes only print noise before failing.
      if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
        error_ =
            "no display for the window (DISPLAY and WAYLAND_DISPLAY are unset); run with --headless or "
            "--offscreen";
        return false;
      }
#endif
      // The phone's back button comes as a key the game answers, instead of closing the
      // activity behind its back; the game is portrait only.
      SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
      SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display for the window (") + SDL_GetError() +
                 "); run with --headless or --offscreen";
        return false;
      }
      sdlVideo_ = true;
      {
        // SDL falls back to its offscreen driver when no display answers; a window there
        // shows nothing, so count it as no display unless SDL_VIDEODRIVER asked for it.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        std::string d = driver ? driver : "";
        if ((d == "offscreen" || d == "dummy" || d == "evdev") && !(asked && d == asked)) {
          error_ = "no display for the window; run with --headless or --offscreen";
          return false;
        }
      }
      SDL_DisplayMode mode;
      if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
        Application::refreshRate_ = mode.refresh_rate;
#if defined(__ANDROID__)
      const Uint32 windowFlags = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALLOW_HIGHDPI;
#else
      const Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
      window_ = SDL_CreateWindow("diner", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, windowFlags);
      if (!window_) {
        error_ = std::string("no display for the window (") + SDL_GetError() +
                 "); run with --headless or --offscreen";
        return false;
      }
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (!renderer_) {
        error_ = std::string("cannot draw in the window: ") + SDL_GetError();
        return false;
      }
      if (SDL_RendererInfo info; SDL_GetRendererInfo(renderer_, &info) == 0) {
        Log::Info("window: renderer {}{}", info.name,
                  info.flags & SDL_RENDERER_PRESENTVSYNC ? " with vsync" : "");
        // SDL's software renderer samples a scaled picture differently once a clip cuts
        // it, so a frame drawn in parts would not be quite the frame drawn whole.
        if (info.flags & SDL_RENDERER_SOFTWARE) partialRedraw_ = false;
      }
      if (rectPresent_.Open(renderer_))
        Log::Info("window: {} draws on the CPU; changed rectangles are shown without a swap",
                  rectPresent_.rendererName());
      break;
    }
  }
  initialized_ = true;
  clockBase_ = SDL_GetPerformanceCounter();
  return true;
}

double App::ClockSeconds() const {
  return double(SDL_GetPerformanceCounter() - clockBase_) / double(SDL_GetPerformanceFrequency());
}

void App::OutputSize(int& w, int& h) const {
  w = options_.windowWidth;
  h = options_.windowHeight;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
}

void App::WindowSize(int& w, int& h) const {
  if (window_) {
    SDL_GetWindowSize(window_, &w, &h);
  } else {
    OutputSize(w, h);
  }
}

SDL_Rect App::view() const {
  int w = 0, h = 0;
  OutputSize(w, h);
  return FitView(w, h);
}

RenderContext App::renderContext() const {
  int w = 0, h = 0;
  OutputSize(w, h);
  KeptContext& kept = keptContext_;
  if (kept.known && kept.renderer == renderer_ && kept.width == w && kept.height == h &&
      kept.safeArea == options_.safeArea)
    return kept.ctx;
  RenderContext ctx;
  ctx.renderer = renderer_;
  const SDL_Rect v = FitView(w, h);
  ctx.width = v.w;
  ctx.height = v.h;
  if (options_.safeArea) {
    // A cut-out that lies in a bar above or below the view covers nothing of it. Each
    // inset leaves at least half of the view.
    const int below = h - v.y - v.h;
    ctx.safeTop = std::clamp(options_.safeArea->first - v.y, 0, v.h / 4);
    ctx.safeBottom = std::clamp(options_.safeArea->second - below, 0, v.h / 4);
  }
  kept = {true, renderer_, w, h, options_.safeArea, ctx};
  return ctx;
}

int App::AddRenderHook(int order, std::function<void(const RenderContext&)> draw) {
  return AddHook(order, std::move(draw), false);
}

int App::AddBackgroundHook(int order, std::function<void(const RenderContext&)> draw) {
  return AddHook(order, std::move(draw), true);
}

int App::AddHook(int order, std::function<void(const RenderContext&)> draw, bool paintsView) {
  int id = nextHookId_++;
  Hook hook{id, order, std::move(draw), paintsView};
  auto pos =
      std::upper_bound(hooks_.begin(), hooks_.end(), order, [](int o, const Hook& x) { return o < x.order; });
  hooks_.insert(pos, std::move(hook));
  return id;
}

void App::RemoveRenderHook(int id) {
  std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void App::SendFocus(bool hasFocus) {
  if (Application::focused_ == hasFocus) return;
  Application::focused_ = hasFocus;
  world_->SendApplicationFocus(hasFocus);
}

void App::PushEvent(const SDL_Event& e) { injected_.push_back(e); }

void App::PollInput() {
  Input::BeginFrame();
  // Handlers may push more: take this frame's first.
  std::vector<SDL_Event> injected = std::move(injected_);
  injected_.clear();
  for (const SDL_Event& e : injected) Dispatch(e);
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Dispatch(e);
}

bool App::MapPointer(SDL_Event& e) const {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  OutputSize(ow, oh);
  WindowSize(ww, wh);
  const SDL_Rect v = FitView(ow, oh);
  // Window coordinates to output pixels (they differ on high-density screens), then into
  // the view.
  const float kx = ww > 0 ? float(ow) / float(ww) : 1.0f, ky = wh > 0 ? float(oh) / float(wh) : 1.0f;
  auto inside = [&](float px, float py) { return px >= 0 && py >= 0 && px < float(v.w) && py < float(v.h); };
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      e.motion.x = int(std::lround(float(e.motion.x) * kx)) - v.x;
      e.motion.y = int(std::lround(float(e.motion.y) * ky)) - v.y;
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      e.button.x = int(std::lround(float(e.button.x) * kx)) - v.x;
      e.button.y = int(std::lround(float(e.button.y) * ky)) - v.y;
      return e.type == SDL_MOUSEBUTTONUP || inside(float(e.button.x), float(e.button.y));
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Fractions of the window become fractions of the view.
      const float px = e.tfinger.x * float(ow) - float(v.x), py = e.tfinger.y * float(oh) - float(v.y);
      e.tfinger.x = v.w > 0 ? px / float(v.w) : 0.0f;
      e.tfinger.y = v.h > 0 ? py / float(v.h) : 0.0f;
      e.tfinger.dx *= v.w > 0 ? float(ow) / float(v.w) : 1.0f;
      e.tfinger.dy *= v.h > 0 ? float(oh) / float(v.h) : 1.0f;
      return e.type != SDL_FINGERDOWN || inside(px, py);
    }
    default:
      return true;
  }
}

void App::Dispatch(const SDL_Event& event) {
  if (HandleAppEvent(event)) return;
  SDL_Event e = event;
  if (!MapPointer(e)) return;
  if (eventHook_) eventHook_(e);
  const SDL_Rect v = view();
  Input::HandleEvent(e, v.w, v.h);
  if (e.type == SDL_QUIT) Application::Quit();
  if (e.type == SDL_WINDOWEVENT) {
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SendFocus(true);
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SendFocus(false);
  }
  // A reset device (a phone's lost GL context) loses what textures held; a new size, what
  // the back buffer held.
  const bool lost = e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET ||
                    (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED);
  if (lost && recorder_) recorder_->Invalidate();
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
}

bool App::HandleAppEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      // Either may come first or alone; the first of them does the work.
      EnterBackground();
      return true;
    case SDL_APP_WILLENTERFOREGROUND:
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      if (!background_) return true;
      background_ = false;
      // The time away is no frame: the next frame steps as after a start.
      pacer_.Reset();
      Log::Info("back in the foreground");
      SendFocus(true);
      return true;
    case SDL_APP_LOWMEMORY:
      // A phone short of memory ends backgrounded apps first: have everything on storage.
      Log::Warning("the system is low on memory");
      SyncData();
      return true;
    case SDL_APP_TERMINATING:
      Log::Info("the system ends the app");
      SendQuit();
      SyncData();
      Application::Quit();
      return true;
    default:
      return false;
  }
}

void App::EnterBackground() {
  if (background_) return;
  background_ = true;
  Log::Info("entering the background");
  SendFocus(false);
  SyncData();
}

void App::SyncData() {
  if (!initialized_) return;
  Prefs::Save();
  Log::Flush();
  const int files = Paths::SyncDataDir();
  Log::Info("data folder synced ({} files)", files);
}

void App::SendQuit() {
  if (quitSent_ || !world_) return;
  quitSent_ = true;
  world_->SendApplicationQuit();
}

void App::BeginView(const RenderContext&) {
  const SDL_Rect v = view();
  SDL_RenderSetViewport(renderer_, &v);
  if (hooks_.empty() || !hooks_.front().paintsView) {
    // Opaque: the software renderer blends a fill pixel by pixel even at full alpha.
    const SDL_FRect all{0.0f, 0.0f, float(v.w), float(v.h)};
    draw::FillRect(renderer_, all, {clearColor_.R8(), clearColor_.G8(), clearColor_.B8(), 255},
                   SDL_BLENDMODE_NONE);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void App::EndView() {
  SDL_RenderSetViewport(renderer_, nullptr);
  const SDL_Rect v = view();
  int w = 0, h = 0;
  OutputSize(w, h);
  if (v.w == w && v.h == h) return;
  // The bars last: a hook's clear (SDL's ignores the viewport) must not show in them.
  const SDL_Rect bars[] = {
      {0, 0, v.x, h}, {v.x + v.w, 0, w - v.x - v.w, h}, {0, 0, w, v.y}, {0, v.y + v.h, w, h - v.y - v.h}};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  for (const SDL_Rect& r : bars)
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void App::Render() {
  if (!renderer_) return;
  RenderContext ctx = renderContext();
  if (partialRedraw_ && !recorder_) {
    recorder_ = std::make_unique<draw::FrameRecorder>();
    recorder_->SetInPlace(rectPresent_.usable());
  }
  // Recorded, the frame's drawing reaches the output when the recorder ends.
  const bool recording = partialRedraw_ && recorder_->Begin(renderer_, ctx.width, ctx.height);
  BeginView(ctx);
  if (hooks_.empty() && testPattern_) DrawTestPattern(ctx);
  // Hooks may add or remove hooks: draw from a copy.
  auto hooks = hooks_;
  for (auto& h : hooks) {
    try {
      h.draw(ctx);
    } catch (const std::exception& ex) {
      Log::Error("a render hook threw: {}", ex.what());
    }
  }
  if (recording) {
    recorder_->End();
    const draw::FrameRecorder::Stats& st = recorder_->stats();
    ++redraws_.frames;
    redraws_.whole += st.whole ? 1 : 0;
    redraws_.share += double(st.pixels) / std::max(1.0, double(ctx.width) * ctx.height);
  }
  // Reads of the frame (screenshots, tests) see the whole output, bars included.
  EndView();
  if (window_ && recording && rectPresent_.usable()) {
    ShowChanged();
    presentedInPlace_ = true;
  } else if (window_) {
    SDL_RenderPresent(renderer_);
    presentedInPlace_ = false;
  } else {
    SDL_RenderFlush(renderer_);
  }
}

void App::ShowChanged() {
  int w = 0, h = 0;
  OutputSize(w, h);
  if (recorder_->stats().whole || exposed_) {
    const SDL_Rect all{0, 0, w, h};
    rectPresent_.Show(renderer_, &all, 1, {0, 0}, h);
  } else {
    const SDL_Rect v = view();
    const std::vector<SDL_Rect>& rects = recorder_->changed();
    rectPresent_.Show(renderer_, rects.data(), int(rects.size()), {v.x, v.y}, h);
  }
  exposed_ = false;
}

void App::RunStartHook() {
  if (started_) return;
  started_ = true;
  if (startHook_) startHook_(*this);
}

void App::Frame(double dt) {
  App* keep = g_app;
  g_app = this;
  if (window_ && appliedVSync_ != Application::vSyncCount()) {
    appliedVSync_ = Application::vSyncCount();
    SDL_RenderSetVSync(renderer_, appliedVSync_ > 0 ? 1 : 0);
  }
  // The phone's newest cut-out insets, reported from its own thread.
  if (auto insets = TakePhoneInsets()) SetSafeArea(insets);
  PollInput();
  loop_->Tick(dt);
  // Nobody sees a backgrounded app: the game goes on, the drawing waits.
  if (!background_) Render();
  ++framesRun_;
  g_app = keep;
}

void App::StepFrame() {
  if (!initialized_ && !Init()) {
    Assert(false, "App::StepFrame: the backend did not start: " + error_);
    return;
  }
  RunStartHook();
  Frame(options_.dt);
}

void App::StepFrames(int64_t n) {
  for (int64_t i = 0; i < n; ++i) StepFrame();
}

bool App::StepUntil(const std::function<bool()>& done, int64_t maxFrames) {
  for (int64_t i = 0; i < maxFrames; ++i) {
    StepFrame();
    if (done()) return true;
  }
  return false;
}

void App::StepSeconds(double seconds) {
  const double end = Time::unscaledTimeAsDouble() + seconds - 1e-9;
  while (Time::unscaledTimeAsDouble() < end) StepFrame();
}

bool App::LimitReached() const {
  if (options_.frames) return framesRun_ >= *options_.frames;
  if (options_.seconds) return Time::unscaledTimeAsDouble() + 1e-9 >= *options_.seconds;
  // Offscreen runs are for pictures: a second of frames unless told otherwise.
  if (options_.backend == Backend::Offscreen) return Time::unscaledTimeAsDouble() + 1e-9 >= 1.0;
  return false;
}

int App::Run() {
  if (!Init()) return 1;
  RunStartHook();
  const bool realClock = options_.backend == Backend::Window;
  pacer_.Reset();
  const std::optional<double> fixedDt = options_.dtGiven ? std::optional<double>(options_.dt) : std::nullopt;
  auto clock = [this] { return ClockSeconds(); };
  auto sleepMs = [](uint32_t ms) { SDL_Delay(ms); };
  // Counts for the rate logged at the end; "steady" counts from the last frame that overran.
  int64_t paced = 0, slow = 0, steady = 0;
  double firstStart = 0.0, steadyStart = 0.0, lastStart = 0.0;
  constexpr double kReleaseMemoryEvery = 10.0;  // seconds
  double lastRelease = ClockSeconds();
  while (!LimitReached() && !Application::quitRequested()) {
    if (!realClock) {
      Frame(options_.dt);
      continue;
    }
    const double start = ClockSeconds();
    if (paced == 0) firstStart = start;
    if (steady == 0) steadyStart = start;
    lastStart = start;
    ++paced;
    ++steady;
    Frame(pacer_.BeginFrame(start, fixedDt));
    const double end = ClockSeconds();
    int fps = Application::frameRateCap();
    // Nothing is presented in the background, so no vsync holds the loop back; nor where
    // the changed rectangles are shown without a swap.
    if ((background_ || presentedInPlace_) && fps <= 0) fps = Application::screenRefreshRate();
    if (fps > 0 && end - start > 1.0 / fps) {
      ++slow;
      steady = 0;
    }
    // Pages freed since (closed pages, surfaces of text turned into textures, a level's
    // prefabs) go back to the system from time to time, between frames.
    if (end - lastRelease >= kReleaseMemoryEvery) {
      ReleaseFreeMemory();
      lastRelease = end;
    }
    // Vsync usually paces the loop; the deadline caps it where vsync is off or faster, and
    // holds it to the battery saver's rate. Where vsync paces, the wait sleeps through.
    const bool sleeps = appliedVSync_ > 0 || background_ || presentedInPlace_;
    FramePacer::WaitUntil(pacer_.EndFrame(end, fps), clock, sleepMs,
                          sleeps ? FramePacer::Wait::Sleep : FramePacer::Wait::Spin);
  }
  // The measured rate, to check the pacing by hand.
  if (paced > 1)
    Log::Info("window: {} frames at {:.2f} fps, {} of them longer than a frame; {:.3f} fps over the last {}",
              paced, double(paced - 1) / (lastStart - firstStart), slow,
              steady > 1 ? double(steady - 1) / (lastStart - steadyStart) : 0.0, steady);
  if (redraws_.frames > 0)
    Log::Info("window: {} frames recorded, {} drawn whole; {:.1f} % of the picture drawn again on average",
              redraws_.frames, redraws_.whole, 100.0 * redraws_.share / double(redraws_.frames));
  SendQuit();
  Prefs::Save();
  int code = 0;
  if (!options_.screenshot.empty() && !SaveScreenshot(options_.screenshot)) code = 1;
  if (endHook_) code = endHook_(*this, code);
  Log::Flush();
  return code;
}

bool App::SaveScreenshot(const std::filesystem::path& file) {
  if (!renderer_) {
    Log::Error("no screenshot in a headless run");
    return false;
  }
  SDL_Surface* shot = surface_;
  SDL_Surface* owned = nullptr;
  if (window_) {
    // The window's back buffer is gone after present: draw the frame again and read it.
    RenderContext ctx = renderContext();
    int outW = 0, outH = 0;
    OutputSize(outW, outH);
    owned = SDL_CreateRGBSurfaceWithFormat(0, outW, outH, 32, SDL_PIXELFORMAT_RGBA32);
    if (!owned) {
      Log::Error("cannot make the screenshot surface: {}", SDL_GetError());
      return false;
    }
    BeginView(ctx);
    if (hooks_.empty() && testPattern_) DrawTestPattern(ctx);
    for (auto& h : hooks_) h.draw(ctx);
    EndView();
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, owned->pixels, owned->pitch);
    SDL_RenderPresent(renderer_);
    // The swap took the back buffer, which may have been the kept picture.
    if (recorder_) recorder_->Invalidate();
    shot = owned;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
  if (!ok) Log::Error("cannot write the screenshot {}: {}", file.string(), IMG_GetError());
  if (owned) SDL_FreeSurface(owned);
  return ok;
}

}  // namespace engine
