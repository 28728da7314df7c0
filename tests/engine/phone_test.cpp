// What a phone sends the App: fingers (with the mouse events SDL makes from them), the
// back key, the lifecycle of an app that the system puts in the background, a display
// cut-out; and windows of shapes the portrait game must fit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/app/Options.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;
namespace fs = std::filesystem;

namespace {

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("diner-phone-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  return d;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1.0f;
  return e;
}

// The mouse event SDL makes from a touch (or a real one, with another `which`).
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = SDL_TOUCH_MOUSEID) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
  }
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Key(SDL_Keycode key, bool repeat = false, Uint32 type = SDL_KEYDOWN) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

SDL_Event AppEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// A headless or offscreen App of one window size with the user interface installed, and a
// canvas whose buttons count their clicks.
class PhoneApp : public ::testing::Test {
 protected:
  void Start(Backend backend, int w, int h, std::optional<std::pair<int, int>> safe = std::nullopt) {
    AppOptions o;
    o.backend = backend;
    o.windowWidth = w;
    o.windowHeight = h;
    o.safeArea = safe;
    o.dataDir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()).string();
    app = std::make_unique<App>(o);
    ASSERT_TRUE(app->Init()) << app->error();
    UISystem::Reset();
    Input::Reset();
    UISystem::Install(*app);
    canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<RectTransform>();
  }
  void TearDown() override {
    app.reset();
    UISystem::Reset();
    Input::Reset();
    Prefs::Unload();
    Paths::Reset();
  }
  // A button of `size` canvas units centred at `at` (canvas units from the centre).
  Button* AddButton(const char* name, Vec2 at, Vec2 size, int* clicks) {
    GameObject* go = GameObject::Create(name, canvas);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = at;
    rt->sizeDelta = size;
    go->AddComponent<Image>()->color = Color(1, 0, 0, 1);
    auto* b = go->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  void Push(const SDL_Event& e) { app->PushEvent(e); }
  void Frame() { app->StepFrame(); }

  std::unique_ptr<App> app;
  GameObject* canvas = nullptr;
};

TEST_F(PhoneApp, TouchInputAFingerTapIsOnePressEvenWithTheMouseEventsSdlMakesFromIt) {
  Start(Backend::Headless, 540, 960);
  int clicks = 0;
  AddButton("Button", {0, 0}, {300, 300}, &clicks);
  Frame();  // laid out

  // SDL sends the finger and, after it, a mouse press of its own at the same place.
  Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.45f));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 270, 432));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vec3{270, 528, 0})) << "y counts from the bottom";
  EXPECT_EQ(Input::touchCount(), 1);
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "the edge lasts one frame";

  // A finger never lies quite still; a small slide is still a tap.
  Push(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.46f));
  Push(Mouse(SDL_MOUSEMOTION, 270, 442));
  Frame();
  EXPECT_NEAR(Input::mousePosition().y, 960 - 0.46f * 960, 0.01f);
  Push(Finger(SDL_FINGERUP, 7, 0.5f, 0.46f));
  Push(Mouse(SDL_MOUSEBUTTONUP, 270, 442));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(clicks, 1);

  // The other way round: touches SDL makes from a real mouse count once too, as the mouse.
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 270, 480, 0));
  Push(Finger(SDL_FINGERDOWN, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 0);
  Push(Finger(SDL_FINGERUP, 0, 0.5f, 0.5f, SDL_MOUSE_TOUCHID));
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0)) << "the mouse's own release has not come yet";
  Push(Mouse(SDL_MOUSEBUTTONUP, 270, 480, 0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(clicks, 2);
}

TEST_F(PhoneApp, TouchInputASecondFingerNeitherMovesNorEndsTheFirst) {
  Start(Backend::Headless, 540, 960);
  int first = 0, second = 0;
  AddButton("First", {0, 400}, {300, 300}, &first);     // upper half
  AddButton("Second", {0, -400}, {300, 300}, &second);  // lower half

  Push(Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f));  // on First
  Frame();
  Push(Finger(SDL_FINGERDOWN, 2, 0.5f, 0.75f));  // on Second
  Push(Finger(SDL_FINGERMOTION, 2, 0.2f, 0.8f));
  Frame();
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "the second finger is no second press";
  EXPECT_EQ(Input::mousePosition(), (Vec3{270, 720, 0}));
  Push(Finger(SDL_FINGERUP, 2, 0.2f, 0.8f));
  Frame();
  EXPECT_TRUE(Input::GetMouseButton(0)) << "lifting the second finger does not end the first";
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(second, 0);

  Push(Finger(SDL_FINGERUP, 1, 0.5f, 0.25f));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  // Once the first has lifted, a new finger is the pointer.
  Push(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.75f));
  Push(Finger(SDL_FINGERUP, 3, 0.5f, 0.75f));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(second, 1);
}

TEST_F(PhoneApp, BackKeyEscapeAndThePhonesBackButtonAreOneEdgePerPress) {
  Start(Backend::Headless, 540, 960);
  struct Case {
    SDL_Event key;
    bool back;
  };
  const Case cases[] = {
      {Key(SDLK_ESCAPE), true},
      {Key(SDLK_AC_BACK), true},
      {Key(SDLK_ESCAPE, true), false},  // held: the key repeats
      {Key(SDLK_ESCAPE, false, SDL_KEYUP), false},
      {Key(SDLK_BACKSPACE), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key.key.keysym.sym));
    Push(c.key);
    Frame();
    EXPECT_EQ(Input::GetBackKeyDown(), c.back);
    Frame();
    EXPECT_FALSE(Input::GetBackKeyDown());
  }
  Input::QueueBack();
  Frame();
  EXPECT_TRUE(Input::GetBackKeyDown());
}

TEST(ScreenShape, FitViewKeepsPhoneAndTabletShapesWholeAndCentresTheRest) {
  struct Case {
    int w, h;
    SDL_Rect view;
  };
  const Case cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}},   // 9:16
      {1080, 2340, {0, 0, 1080, 2340}},   // 9:19.5
      {1080, 2400, {0, 0, 1080, 2400}},   // 9:20
      {1536, 2048, {0, 0, 1536, 2048}},   // 3:4 tablet
      {1920, 1080, {555, 0, 810, 1080}},  // landscape: bars left and right
      {1000, 1000, {125, 0, 750, 1000}},  // square
      {540, 1400, {0, 40, 540, 1320}},    // taller than 9:22: bars above and below
      {0, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const SDL_Rect v = FitView(c.w, c.h);
    EXPECT_EQ(v.x, c.view.x);
    EXPECT_EQ(v.y, c.view.y);
    EXPECT_EQ(v.w, c.view.w);
    EXPECT_EQ(v.h, c.view.h);
  }
}

TEST_F(PhoneApp, LetterboxALandscapeWindowDrawsThePortraitGameBetweenBarsAndTakesTouchesInIt) {
  Start(Backend::Offscreen, 1600, 900);
  app->SetTestPattern(false);
  // The world clears as SDL does, the whole output whatever the viewport.
  app->AddRenderHook(-100, [](const RenderContext& ctx) {
    SDL_SetRenderDrawColor(ctx.renderer, 0, 0, 255, 255);
    SDL_RenderClear(ctx.renderer);
  });
  const SDL_Rect v = app->view();
  ASSERT_EQ(v.x, 462);
  ASSERT_EQ(v.w, 675);
  EXPECT_EQ(app->renderContext().width, 675);
  EXPECT_EQ(app->renderContext().height, 900);
  int clicks = 0;
  // The right edge of the reference layout, which a cut-off landscape layout would lose.
  auto* canvasOf = canvas->GetComponent<Canvas>();
  canvasOf->screenMatchMode = Canvas::ScreenMatchMode::Expand;
  GameObject* corner = &AddButton("Corner", {0, 0}, {200, 200}, &clicks)->gameObject();
  auto* rt = corner->GetComponent<RectTransform>();
  rt->anchorMin = rt->anchorMax = {1, 1};
  rt->pivot = {1, 1};
  Frame();

  std::vector<uint8_t> px(size_t(1600) * 900 * 4);
  ASSERT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 1600 * 4), 0);
  auto at = [&](int x, int y) { return &px[(size_t(y) * 1600 + size_t(x)) * 4]; };
  for (int x : {5, 400, 1200, 1595}) {
    const uint8_t* p = at(x, 450);
    EXPECT_EQ(p[0] + p[1] + p[2], 0) << "a bar is black at x " << x;
  }
  EXPECT_EQ(at(800, 450)[2], 255) << "the game's own colour in the middle";
  const Rect r = UISystem::ScreenRect(*corner);
  EXPECT_NEAR(r.xMax(), 675.0f, 1.0f) << "the corner button sits at the view's own edge";
  EXPECT_EQ(at(v.x + int(r.center().x), int(r.center().y))[0], 255) << "and is drawn there";

  // A finger on the drawn button reaches it; one on a bar reaches nothing.
  const float fx = (float(v.x) + r.center().x) / 1600.0f, fy = r.center().y / 900.0f;
  Push(Finger(SDL_FINGERDOWN, 1, fx, fy));
  Push(Finger(SDL_FINGERUP, 1, fx, fy));
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(Input::mousePosition().x, r.center().x, 1.0f);
  Push(Finger(SDL_FINGERDOWN, 2, 0.1f, 0.5f));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 1500, 450, 0));
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0)) << "presses on the bars are dropped";
  // The mouse is mapped the same way.
  Push(Mouse(SDL_MOUSEMOTION, 800, 300, 0));
  Frame();
  EXPECT_EQ(Input::mousePosition(), (Vec3{800 - 462, 600, 0}));
}

// The context is kept between calls: a new safe area shows at once, and clearing it too.
TEST_F(PhoneApp, RenderContextFollowsEverySafeAreaChange) {
  Start(Backend::Headless, 540, 960, std::make_pair(90, 40));
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(app->renderContext().safeTop, 90);
    EXPECT_EQ(app->renderContext().safeBottom, 40);
  }
  app->SetSafeArea(std::make_pair(200, 300));  // a quarter of the view at most
  EXPECT_EQ(app->renderContext().safeTop, 200);
  EXPECT_EQ(app->renderContext().safeBottom, 240);
  app->SetSafeArea(std::nullopt);
  EXPECT_EQ(app->renderContext().safeTop, 0);
  EXPECT_EQ(app->renderContext().safeBottom, 0);
  EXPECT_EQ(app->renderContext().width, 540);
  EXPECT_EQ(app->renderContext().height, 960);
}

TEST_F(PhoneApp, SafeAreaKeepsSafeCanvasesClearOfTheCutOut) {
  Start(Backend::Headless, 540, 960, std::make_pair(90, 40));
  EXPECT_EQ(app->renderContext().safeTop, 90);
  EXPECT_EQ(app->renderContext().safeBottom, 40);
  auto topAnchored = [](GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 1};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 1};
    rt->sizeDelta = {0, 100};
    return go;
  };
  auto bottomAnchored = [](GameObject* parent, const char* name) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    rt->pivot = {0.5f, 0};
    rt->sizeDelta = {0, 100};
    return go;
  };
  canvas->GetComponent<Canvas>()->safeArea = true;
  GameObject* bar = topAnchored(canvas, "Bar");
  GameObject* foot = bottomAnchored(canvas, "Foot");
  GameObject* plain = GameObject::Create("Plain");
  plain->AddComponent<Canvas>();
  plain->AddComponent<RectTransform>();
  GameObject* backdrop = topAnchored(plain, "Backdrop");
  UISystem::Layout();
  EXPECT_NEAR(UISystem::ScreenRect(*bar).y, 90.0f, 0.5f);
  EXPECT_NEAR(UISystem::ScreenRect(*foot).yMax(), 960.0f - 40.0f, 0.5f);
  EXPECT_NEAR(UISystem::ScreenRect(*backdrop).y, 0.0f, 0.5f) << "a canvas without safeArea draws under it";

  // Changed while running, as a phone reports it once laid out.
  app->SetSafeArea(std::make_pair(0, 0));
  UISystem::Layout();
  EXPECT_NEAR(UISystem::ScreenRect(*bar).y, 0.0f, 0.5f);
}

TEST(SafeArea, TheOptionTakesTopAndBottomPixels) {
  auto parse = [](std::vector<std::string_view> args) {
    return ParseCommandLine(std::span<const std::string_view>(args));
  };
  const ParseResult ok = parse({"--safe-area", "120,48"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_EQ(ok.options->safeArea, std::make_pair(120, 48));
  EXPECT_FALSE(parse({}).options->safeArea);
  for (std::string_view bad : {"120", "120,", ",4", "-1,4", "1,9999", "a,b", "1,2,3"}) {
    const ParseResult r = parse({"--safe-area", bad});
    EXPECT_FALSE(r.options) << bad;
    EXPECT_NE(r.error.find("--safe-area"), std::string::npos) << r.error;
  }
  EXPECT_FALSE(parse({"--safe-area"}).options);
}

TEST_F(PhoneApp, NothingIsDrawnInTheBackgroundAndTheLastPictureStays) {
  Start(Backend::Offscreen, 200, 400);
  app->SetTestPattern(false);
  int draws = 0;
  uint8_t blue = 10;
  app->AddBackgroundHook(0, [&](const RenderContext& ctx) {
    ++draws;
    SDL_SetRenderDrawColor(ctx.renderer, 0, 0, blue, 255);
    SDL_RenderClear(ctx.renderer);
  });
  auto blueAt = [&] {
    uint8_t px[4] = {};
    const SDL_Rect one{100, 200, 1, 1};
    EXPECT_EQ(SDL_RenderReadPixels(app->renderer(), &one, SDL_PIXELFORMAT_RGBA32, px, 4), 0);
    return px[2];
  };
  Frame();
  EXPECT_EQ(draws, 1);
  Push(AppEvent(SDL_APP_DIDENTERBACKGROUND));
  blue = 200;
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(draws, 1) << "drawn in the background";
  EXPECT_EQ(blueAt(), 10) << "the frame before going away is what is there";
  EXPECT_EQ(app->framesRun(), 6) << "the game goes on";
  Push(AppEvent(SDL_APP_DIDENTERFOREGROUND));
  Frame();
  EXPECT_EQ(draws, 2);
  EXPECT_EQ(blueAt(), 200);
}

TEST_F(PhoneApp, LifecycleBackgroundIsOneFocusLossAndTheDataFolderIsSyncedBeforeItReturns) {
  Start(Backend::Headless, 540, 960);
  struct Probe : Component {
    std::vector<std::string> seen;
    fs::path dir;
    void OnApplicationFocus(bool f) override {
      seen.push_back(f ? "focus" : "blur");
      // What the game does on a focus loss: its save goes to the data folder.
      if (!f) WriteTextFile(dir / "PlayerData.data", "{}");
    }
    void OnApplicationQuit() override { seen.push_back("quit"); }
  };
  Ref<Probe> probe(GameObject::Create("Probe")->AddComponent<Probe>());
  probe->dir = Paths::DataDir();
  Frame();

  // Android sends both at once; iOS may send the first alone.
  Push(AppEvent(SDL_APP_WILLENTERBACKGROUND));
  Push(AppEvent(SDL_APP_DIDENTERBACKGROUND));
  Frame();
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"blur"}));
  EXPECT_TRUE(app->inBackground());
  const std::optional<std::string> log = ReadTextFile(Paths::DataDir() / "diner.log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->find("entering the background"), std::string::npos) << "the log is flushed before the sync";
  int files = 0;
  for (const auto& f : fs::directory_iterator(Paths::DataDir())) files += f.is_regular_file();
  EXPECT_GE(files, 2) << "the save and the log";
  EXPECT_EQ(Paths::SyncDataDir(), files) << "every file of the folder is synced";

  Push(AppEvent(SDL_APP_WILLENTERFOREGROUND));
  Frame();
  EXPECT_EQ(probe->seen.size(), 1u) << "not visible yet";
  Push(AppEvent(SDL_APP_DIDENTERFOREGROUND));
  Push(AppEvent(SDL_APP_DIDENTERFOREGROUND));
  Frame();
  EXPECT_EQ(probe->seen, (std::vector<std::string>{"blur", "focus"}));
  EXPECT_FALSE(app->inBackground());

  // Low memory only syncs; terminating sends the quit notice at once and ends the run,
  // whose end sends no second one.
  Push(AppEvent(SDL_APP_LOWMEMORY));
  Frame();
  EXPECT_EQ(probe->seen.size(), 2u);
  Push(AppEvent(SDL_APP_TERMINATING));
  Frame();
  EXPECT_EQ(probe->seen.back(), "quit");
  EXPECT_TRUE(Application::quitRequested());
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(std::count(probe->seen.begin(), probe->seen.end(), "quit"), 1);
}

}  // namespace
