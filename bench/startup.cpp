// Start-up as a player waits for it, headless: from the App's construction to the frame in
// which restaurant 1 is playable (the main screen and the top bar open), through the
// executable's own start hook: config tables, the save record, the level scene with its
// navigation mesh, the pool warm-up, the managers, the loading bar and the opening wait
// (on the virtual clock, one frame of 1/60 s at a time), then the two screens.
//
// Counters (milliseconds, per start): init = App and backend; first = the first frame
// (tables, save record, the level's scene load begun); level = until the managers have
// started; pages = from the main screen's request to playable; frames = frames stepped;
// longest_frame_ms = the longest of them (the hitch the loading bar would show); clock_s =
// the game time at playable, which a player on a real clock waits whatever the CPU does.
//
// BM_ProcessToFirstHeadlessFrame starts the executable itself (exec, the dynamic loader,
// one headless frame, exit), beside BM_ProcessTrue, the floor of any process.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "game/data/GameData.h"
#include "game/screens/GameApp.h"
#include "game/sim/NPCManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The game as the executable starts it, one run on a headless App over `data`; on
// destruction the run ends and forgets every process-wide state it left, so the next
// start costs what a new process pays.
class GameBoot {
 public:
  // `onMainScreen` runs when start-up asks for the main screen, before it opens.
  GameBoot(const fs::path& data, std::function<void()> onMainScreen) {
    engine::Log::SetStderr(false);
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.seed = 7;
    o.dataDir = data.string();
    o.assetsDir = (fs::path(DINER_SOURCE_DIR) / "assets").string();
    run_ = std::make_unique<GameRun>(o, GameOptions{}, report_);
    run_->hooks.setConstPage = [onMainScreen = std::move(onMainScreen), open = run_->hooks.setConstPage] {
      if (onMainScreen) onMainScreen();
      if (open) open();
    };
    ok_ = run_->Init();
    app = &run_->app();
  }
  GameBoot(const GameBoot&) = delete;
  GameBoot& operator=(const GameBoot&) = delete;

  bool ok() const { return ok_; }
  static bool Entered() { return GameApp::I() && GameApp::I()->IsEntered(); }

  engine::App* app = nullptr;  // valid while this lives

 private:
  std::ostringstream report_;
  std::unique_ptr<GameRun> run_;
  bool ok_ = false;
};

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Times {
  double init = 0, first = 0, level = 0, pages = 0, total = 0, longest = 0, clock = 0;
  int64_t frames = 0;
  bool ok = false;
};

// One start in `data`; leaves the save file there as a quitting player would.
Times StartOnce(const fs::path& data) {
  Times t;
  Clock::time_point pagesAt{};
  const Clock::time_point t0 = Clock::now();
  {
    GameBoot game(data, [&pagesAt] { pagesAt = Clock::now(); });
    if (!game.ok()) return t;
    const Clock::time_point t1 = Clock::now();
    t.init = Ms(t0, t1);
    game.app->StepFrame();
    t.first = t.longest = Ms(t1, Clock::now());
    bool built = false;
    for (t.frames = 1; t.frames < 60 * 30; ++t.frames) {
      if (!built && NPCManager::I()) {
        built = true;
        t.level = Ms(t1, Clock::now());
      }
      if (game.Entered()) break;
      const Clock::time_point before = Clock::now();
      game.app->StepFrame();
      t.longest = std::max(t.longest, Ms(before, Clock::now()));
    }
    t.clock = engine::Time::unscaledTimeAsDouble();
    const Clock::time_point end = Clock::now();
    t.total = Ms(t0, end);
    t.pages = pagesAt == Clock::time_point{} ? 0.0 : Ms(pagesAt, end);
    t.ok = game.Entered() && built;
    if (GameData::IsInit) GameData::SaveToDisk();
  }
  return t;
}

// range(0): 0 a first launch (no save file), 1 a returning player (the save of a start).
void BM_StartupToPlayable(benchmark::State& state) {
  const bool returning = state.range(0) == 1;
  const fs::path data = fs::temp_directory_path() / ("diner-bench-startup-" + std::to_string(state.range(0)));
  fs::remove_all(data);
  if (returning && !StartOnce(data).ok) {
    state.SkipWithError("start-up did not reach the main screen");
    return;
  }
  Times sum;
  for (auto _ : state) {
    if (!returning) fs::remove_all(data);
    const Times t = StartOnce(data);
    if (!t.ok) {
      state.SkipWithError("start-up did not reach the main screen");
      break;
    }
    state.SetIterationTime(t.total / 1000.0);
    sum.init += t.init;
    sum.first += t.first;
    sum.level += t.level;
    sum.pages += t.pages;
    sum.frames += t.frames;
    sum.longest += t.longest;
    sum.clock += t.clock;
  }
  using benchmark::Counter;
  state.counters["init_ms"] = Counter(sum.init, Counter::kAvgIterations);
  state.counters["first_ms"] = Counter(sum.first, Counter::kAvgIterations);
  state.counters["level_ms"] = Counter(sum.level, Counter::kAvgIterations);
  state.counters["pages_ms"] = Counter(sum.pages, Counter::kAvgIterations);
  state.counters["frames"] = Counter(double(sum.frames), Counter::kAvgIterations);
  state.counters["longest_frame_ms"] = Counter(sum.longest, Counter::kAvgIterations);
  state.counters["clock_s"] = Counter(sum.clock, Counter::kAvgIterations);
  fs::remove_all(data);
}
BENCHMARK(BM_StartupToPlayable)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A new process to its exit, wall time: the program and its arguments.
bool RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), ::environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimeProcess(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    if (!RunProcess(args)) {
      state.SkipWithError(("could not run " + args[0]).c_str());
      break;
    }
    state.SetIterationTime(Ms(t0, Clock::now()) / 1000.0);
  }
}

#ifdef DINER_EXECUTABLE
// The executable from exec to the exit after its first headless frame, a returning
// player's save in its folder. DINER_EXECUTABLE in the environment names another build's
// executable, to measure it beside this one.
void BM_ProcessToFirstHeadlessFrame(benchmark::State& state) {
  const fs::path data = fs::temp_directory_path() / "diner-bench-process";
  fs::remove_all(data);
  const char* other = std::getenv("DINER_EXECUTABLE");
  const std::vector<std::string> args = {other && *other ? other : DINER_EXECUTABLE,
                                         "--headless",
                                         "--frames",
                                         "1",
                                         "--seed",
                                         "7",
                                         "--data-dir",
                                         data.string(),
                                         "--assets",
                                         (fs::path(DINER_SOURCE_DIR) / "assets").string()};
  if (!RunProcess(args)) {
    state.SkipWithError("diner did not run");
    return;
  }
  TimeProcess(state, args);
  fs::remove_all(data);
}
BENCHMARK(BM_ProcessToFirstHeadlessFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

// The floor beside it: the cheapest process there is.
void BM_ProcessTrue(benchmark::State& state) { TimeProcess(state, {"/bin/true"}); }
BENCHMARK(BM_ProcessTrue)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
