// The services on the frame thread: recording one analytics event (the shipped super
// properties included), and a frame of restaurant 1 with the background music playing,
// counting the file writes such a frame makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/SimGame.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"
#include "game/services/AudioManager.h"
#include "game/services/SdkRecorder.h"

namespace {

void BM_AnalyticsEvent(benchmark::State& state) {
  engine::Log::SetStderr(false);
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("diner-bench-analytics-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::Paths::SetDataDir(dir);
  // As the shell supplies them.
  SdkRecorder::SetSuperPropertiesProvider([](std::vector<SdkProperty>& into) {
    into.push_back({"level_id", int32_t{3}});
    into.push_back({"IsNew", false});
    into.push_back({"game_version", std::string_view("KELPX")});
    into.push_back({"game_ver", std::string_view("1.0.4")});
  });
  int64_t n = 0;
  for (auto _ : state) {
    SdkRecorder::Ads_Over(AdsType::Get_Boost, true);
    // A frame's end writes what was recorded; not part of recording an event.
    if (++n % 4096 == 0) {
      state.PauseTiming();
      SdkRecorder::EndOfFrame();
      state.ResumeTiming();
    }
  }
  SdkRecorder::EndOfFrame();
  engine::RunState::EndRun();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AnalyticsEvent);

// Frames of restaurant 1 with the loop playing; "writes" counts the analytics and save
// file writes per frame (the restaurant's own gold credits save now and then).
void BM_FrameWithMusic(benchmark::State& state) {
  benchsim::SimGame game(1, 1.0 / 60.0, false);
  if (!game.StepToPlayable()) {
    state.SkipWithError("the game did not start");
    return;
  }
  if (!AudioManager::MusicAudible()) {
    state.SkipWithError("no music playing");
    return;
  }
  const int64_t analytics = SdkRecorder::WriteCount();
  const int64_t saves = GameData::WriteCount();
  int64_t frames = 0;
  for (auto _ : state) {
    game.app->StepFrame();
    ++frames;
  }
  state.counters["analytics_writes_per_frame"] = benchmark::Counter(
      double(SdkRecorder::WriteCount() - analytics) / double(std::max<int64_t>(1, frames)));
  state.counters["save_writes_per_frame"] =
      benchmark::Counter(double(GameData::WriteCount() - saves) / double(std::max<int64_t>(1, frames)));
}
BENCHMARK(BM_FrameWithMusic)->Unit(benchmark::kMicrosecond);

}  // namespace
