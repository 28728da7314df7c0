// Command line, the App's backends and test driver, and diner's exit codes.
#include "engine/app/App.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "engine/app/Options.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/loop/Time.h"
#include "support/RunDiner.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The vector is taken by value so that a test can pass a braced list; the span over it is valid
// only until this call returns.
ParseResult Parse(std::vector<std::string_view> args) {
  return ParseCommandLine(std::span<const std::string_view>(args));
}

// The process id keeps two test processes apart, and leftovers of an earlier run are deleted. The
// folder is not created: callers get a free path, which the symlink test below relies on. A name
// used twice in one process would wipe the first folder.
fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("diner-engine-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  return d;
}

// Declare this before the App in a test. Locals are destroyed in reverse order, so the App is gone
// before the preferences are unloaded and the paths put back.
struct PathsReset {
  ~PathsReset() {
    Prefs::Unload();
    Paths::Reset();
  }
};

}  // namespace

TEST(Options, ParsesEveryOption) {
  // Values after a space and after "=" are mixed on purpose, and the capitals in s.PNG show that
  // the extension check ignores case.
  auto r = Parse({"--offscreen", "--frames", "12", "--dt=0.05", "--seed", "42", "--data-dir", "/tmp/x",
                  "--assets", "a", "--window", "320x240", "--screenshot", "s.PNG"});
  ASSERT_TRUE(r.options) << r.error;
  const AppOptions& o = *r.options;
  EXPECT_EQ(o.backend, Backend::Offscreen);
  EXPECT_EQ(o.frames, 12);
  EXPECT_DOUBLE_EQ(o.dt, 0.05);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.assetsDir, "a");
  EXPECT_EQ(o.windowWidth, 320);
  EXPECT_EQ(o.windowHeight, 240);
  EXPECT_EQ(o.screenshot, "s.PNG");

  // The bounds themselves are steps a run can take.
  for (std::string_view dt : {"0.0001", "1"}) EXPECT_TRUE(Parse({"--dt", dt}).options) << dt;
  // A link to the root folder is the root folder.
  const fs::path link = TempDir("rootlink");
  fs::create_symlink("/", link);
  EXPECT_FALSE(Parse({"--data-dir", link.c_str()}).options);
  // Removes the link itself, not the folder it points to.
  fs::remove(link);

  auto d = Parse({});
  ASSERT_TRUE(d.options);
  EXPECT_EQ(d.options->backend, Backend::Window);
  EXPECT_DOUBLE_EQ(d.options->dt, 1.0 / 60.0);
  // These three are optionals, so "not given" stays distinct from a value of zero.
  EXPECT_FALSE(d.options->seconds || d.options->frames || d.options->seed);
}

TEST(Options, BadValuesGiveOneLineErrors) {
  struct Case {
    std::vector<std::string_view> args;
    const char* mentions;
  };
  // Each case pairs arguments with a piece of text the error must contain. The limits are probed
  // closely: 0.00009 lies just under the smallest step of 0.0001, "/tmp/.." is the root folder
  // only once the path is resolved, and the 23-digit seed is more than 64 bits can hold.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"stray"}, "unknown option 'stray'"},
      {{"--seconds"}, "--seconds needs a value"},
      {{"--seconds", "abc"}, "'abc'"},
      {{"--seconds", "0"}, "above 0"},
      {{"--seconds", "inf"}, "'inf'"},
      {{"--frames", "2.5"}, "whole number"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--dt", "2"}, "--dt needs seconds from 0.0001 to 1, not '2'"},
      {{"--dt", "1e-300"}, "--dt needs seconds from 0.0001 to 1, not '1e-300'"},
      {{"--dt", "0.00009"}, "not '0.00009'"},
      {{"--data-dir", "/"}, "not the root folder '/'"},
      {{"--data-dir", "//"}, "not the root folder"},
      {{"--data-dir", "/tmp/.."}, "not the root folder"},
      {{"--seed", "-1"}, "--seed"},
      {{"--seed", "99999999999999999999999"}, "--seed"},
      {{"--window", "640"}, "WIDTHxHEIGHT"},
      {{"--window", "0x100"}, "WIDTHxHEIGHT"},
      {{"--screenshot", "shot.jpg"}, ".png"},
      {{"--data-dir", ""}, "empty"},
      {{"--headless", "--offscreen"}, "cannot be used together"},
      {{"--seconds", "1", "--frames", "2"}, "cannot be used together"},
      {{"--headless", "--screenshot", "a.png"}, "--offscreen"},
      {{"--headless=yes"}, "takes no value"},
      {{"--level", "3"}, "unknown option '--level'"},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.args);
    EXPECT_FALSE(r.options) << c.mentions;
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    // A line break in the message would break the one-line promise even if the text matched.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
  }
}

// The game's options go through the hook, between the engine's, in one pass: the value
// taken from the next argument or after "=", the hook's errors and unknowns as the
// parser's own, and the hook's lines in the usage.
TEST(Options, OptionsTheEngineDoesNotKnowGoToTheHook) {
  std::vector<std::string> seen;
  OptionHook hook;
  hook.synopsis = {"[--speed N]", "[--calm]"};
  hook.details = {{"--speed N", "how fast\nand more"}, {"--calm", "no hurry"}};
  // An answer whose known flag stays false makes the parser report the option as unknown, as
  // "--fast" shows below. An error text in the answer becomes the error of the whole parse.
  hook.read = [&seen](ExtraOption& x) {
    OptionAnswer a;
    if (x.name == "--speed") {
      a.known = true;
      // Takes the text after "=" or else uses up the next argument: "--speed 3 --headless" yields
      // 3 and parsing goes on at --headless. With nothing left to take it is empty, which is the
      // bare "--speed" case.
      const std::optional<std::string_view> v = x.takeValue();
      if (!v || *v == "bad") a.error = "--speed needs a speed";
      if (v) seen.push_back(std::string(*v));
    } else if (x.name == "--calm") {
      // A flag must not call takeValue, or it would swallow the argument after it; looking at
      // inlineValue uses up nothing.
      a.known = true;
      seen.push_back(x.inlineValue ? "calm=" + std::string(*x.inlineValue) : "calm");
    }
    return a;
  };
  auto parse = [&hook](std::vector<std::string_view> args) {
    return ParseCommandLine(std::span<const std::string_view>(args), &hook);
  };
  auto ok = parse({"--speed", "3", "--headless", "--calm", "--speed=4", "--seed", "9"});
  ASSERT_TRUE(ok.options) << ok.error;
  EXPECT_EQ(ok.options->backend, Backend::Headless);
  EXPECT_EQ(ok.options->seed, 9u);
  // The hook was called in command line order, with the engine's own options handled in between.
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "calm", "4"}));

  EXPECT_EQ(parse({"--speed", "bad"}).error, "--speed needs a speed");
  EXPECT_EQ(parse({"--speed"}).error, "--speed needs a speed");
  EXPECT_EQ(parse({"--fast"}).error, "unknown option '--fast'");
  EXPECT_EQ(parse({"calm"}).error, "unknown option 'calm'") << "only --options reach the hook";

  const std::string usage = UsageText(&hook);
  EXPECT_NE(usage.find("[--screenshot FILE.png] [--safe-area T,B] [--speed N] [--calm]\n"), std::string::npos)
      << usage;
  // The hook's details stand just before --help. A line break inside a detail continues at column
  // 19, where the text of the first line starts: two spaces, nine characters of "--speed N", eight
  // spaces.
  EXPECT_NE(
      usage.find("\n  --speed N        how fast\n                   and more\n  --calm           no hurry\n"
                 "  --help           this text\n"),
      std::string::npos)
      << usage;
  EXPECT_EQ(UsageText().find("--speed"), std::string::npos);
}

TEST(AppDriver, HeadlessRunStepsTheVirtualClockAndSendsQuit) {
  PathsReset reset;
  AppOptions o;
  o.backend = Backend::Headless;
  o.frames = 30;
  o.dt = 0.1;
  o.dataDir = TempDir("headless").string();
  App app(o);
  // Counts updates and records the quit and focus notices it is sent.
  struct Probe : Component {
    int updates = 0;
    bool quit = false;
    std::vector<bool> focus;
    void Update() override { ++updates; }
    void OnApplicationQuit() override { quit = true; }
    void OnApplicationFocus(bool f) override { focus.push_back(f); }
  };
  Ref<Probe> probe;
  int64_t endFrames = 0;
  // The probe is made in the start hook so that it exists before the first of the 30 frames and
  // sees an update in each.
  app.SetStartHook([&](App&) { probe = GameObject::Create("Probe")->AddComponent<Probe>(); });
  app.SetEndHook([&](App& a, int code) {
    endFrames = a.framesRun();
    EXPECT_TRUE(probe->quit);  // quit came before the end hook
    // The value returned here becomes the result of Run: a clean run passes in 0, so Run gives 7.
    return code + 7;
  });
  EXPECT_EQ(app.Run(), 7);
  EXPECT_EQ(endFrames, 30);
  EXPECT_EQ(probe->updates, 30);
  // 30 frames of 0.1 make 3 seconds of virtual time, however long the run really took. The
  // tolerance is there because 0.1 has no exact binary form.
  EXPECT_NEAR(Time::time(), 3.0f, 1e-4f);
  // The scene is still alive after Run, so the probe can still be told. The app counts as focused
  // at the start, which is why the first false is already a change.
  app.SendFocus(false);
  app.SendFocus(false);  // no change, no second notice
  app.SendFocus(true);
  EXPECT_EQ(probe->focus, (std::vector<bool>{false, true}));
  EXPECT_TRUE(fs::exists(fs::path(o.dataDir) / "diner.log"));
}

TEST(AppDriver, StepUntilStopsWhenTheConditionHolds) {
  PathsReset reset;
  AppOptions o;
  o.backend = Backend::Headless;
  o.dataDir = TempDir("step").string();
  App app(o);
  EXPECT_TRUE(app.StepUntil([] { return Time::frameCount() == 5; }, 100));
  EXPECT_EQ(app.framesRun(), 5);
  // A condition that never holds uses up the limit and gives false: 5 frames so far plus 3 make 8.
  EXPECT_FALSE(app.StepUntil([] { return false; }, 3));
  EXPECT_EQ(app.framesRun(), 8);
  // At the default step of 1/60 one second is 60 frames, and 8 + 60 = 68.
  app.StepSeconds(1.0);
  EXPECT_EQ(app.framesRun(), 68);
}

TEST(AppDriver, OffscreenScreenshotHasTheTestPattern) {
  PathsReset reset;
  fs::path dir = TempDir("shot");
  AppOptions o;
  o.backend = Backend::Offscreen;
  o.frames = 3;
  o.windowWidth = 120;
  o.windowHeight = 200;
  o.dataDir = dir.string();
  // Nothing has made the "sub" folder, so saving the picture has to create it.
  o.screenshot = (dir / "sub" / "out.png").string();
  App app(o);
  ASSERT_EQ(app.Run(), 0) << app.error();
  SDL_Surface* img = IMG_Load(o.screenshot.c_str());
  ASSERT_NE(img, nullptr) << IMG_GetError();
  EXPECT_EQ(img->w, 120);
  EXPECT_EQ(img->h, 200);
  // RGBA32 fixes the byte order in memory as red, green, blue, alpha on every platform, which the
  // byte reads below depend on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
  std::set<uint32_t> colours;
  const auto* px = static_cast<const uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; y += 4)
    for (int x = 0; x < rgba->w; x += 4) {
      // Rows are stepped by pitch because a surface may pad them beyond width times 4 bytes.
      const uint8_t* p = px + y * rgba->pitch + x * 4;
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  // A frame that was only cleared would give a single colour, so more than eight means something
  // was drawn.
  EXPECT_GT(colours.size(), 8u);
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(img);
}

TEST(AppDriver, RenderHooksReplaceThePatternInOrder) {
  PathsReset reset;
  AppOptions o;
  o.backend = Backend::Offscreen;
  // Portrait: another shape would be letterboxed to a narrower view.
  o.windowWidth = 18;
  o.windowHeight = 32;
  o.dataDir = TempDir("hooks").string();
  App app(o);
  std::vector<int> order;
  // The hooks are added in the reverse of their numbers, so the expected order can only come from
  // the number and not from the order of adding.
  app.AddRenderHook(2, [&](const RenderContext&) { order.push_back(2); });
  int id = app.AddRenderHook(1, [&](const RenderContext& ctx) {
    order.push_back(1);
    EXPECT_EQ(ctx.width, 18);
  });
  app.StepFrame();
  app.RemoveRenderHook(id);
  app.StepFrame();
  // The first frame runs 1 and then 2; after the removal the second frame runs 2 alone.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST(AppDriver, HeadlessHasNoScreenshot) {
  PathsReset reset;
  AppOptions o;
  o.backend = Backend::Headless;
  o.dataDir = TempDir("noshot").string();
  App app(o);
  // Init without Run is enough here: the refusal must come from the backend, not from an app that
  // was never set up.
  ASSERT_TRUE(app.Init());
  EXPECT_FALSE(app.SaveScreenshot(fs::path(o.dataDir) / "x.png"));
}

// The diner executable itself: exit codes and messages.
using testsupport::RunDiner;

// Three exit codes are told apart: 0 for a finished run, 1 when the program cannot start its
// display, 2 for a refused command line.
TEST(DinerExecutable, ExitCodes) {
  if (!testsupport::DinerBuilt()) GTEST_SKIP() << "diner is not built";
  fs::path dir = TempDir("exe");
  std::string data = " --data-dir " + dir.string();

  auto bad = RunDiner("--frames x");
  EXPECT_EQ(bad.code, 2);
  EXPECT_NE(bad.out.find("diner: --frames needs a whole number"), std::string::npos) << bad.out;
  EXPECT_NE(bad.out.find("usage: diner"), std::string::npos);

  // A step too small to ever reach the end, and the root folder as the data folder.
  for (const char* refused : {"--headless --seconds 1 --dt 1e-300", "--headless --frames 1 --data-dir /"}) {
    auto r = RunDiner(refused);
    EXPECT_EQ(r.code, 2) << refused << "\n" << r.out;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the error.
    EXPECT_EQ(r.out.rfind("diner: --", 0), 0u) << r.out;
  }

  auto headless = RunDiner("--headless --seconds 2" + data);
  EXPECT_EQ(headless.code, 0) << headless.out;

  // The env command drops the display variables and any chosen video driver for this one run, so
  // the default window backend finds nothing to open.
  auto noDisplay = RunDiner(data, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(noDisplay.code, 1);
  EXPECT_NE(noDisplay.out.find("--headless or --offscreen"), std::string::npos) << noDisplay.out;
  // Exactly one line break: the hint stands alone, without the usage text that a bad option
  // brings.
  EXPECT_EQ(std::count(noDisplay.out.begin(), noDisplay.out.end(), '\n'), 1) << noDisplay.out;
}
