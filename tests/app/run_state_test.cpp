// A game run's end: every facade the run filled reads afterwards as in a new process, so
// the next run here (a test, a benchmark repetition) starts from nothing it left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/app/Application.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/ObjectPool.h"
#include "game/shell/GameAsset.h"
#include "game/sim/SimCounters.h"

namespace fs = std::filesystem;

namespace {

// A facade by its registered name, and how it reads when nothing has filled it.
struct Facade {
  const char* name;
  std::function<bool()> fresh;
};

bool BusForgotTopPage() {
  // A typed code without an entry is reported; one whose handlers came and went is not.
  engine::LogCapture log;
  Ostrel::EventSystem::CallEvent<bool>(Ostrel::GameEventCode::SetTopPageActive, true);
  return log.Contains(engine::LogLevel::Error, "找不到事件");
}

TEST(GameRunEnd, EveryFacadeTheRunFilledReadsAsInANewProcess) {
  const fs::path dir = fs::temp_directory_path() / ("diner-run-state-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  engine::AppOptions o;
  o.backend = engine::Backend::Headless;
  o.seed = 3;
  o.dataDir = dir.string();
  o.assetsDir = (fs::path(DINER_SOURCE_DIR) / "assets").string();
  GameOptions g;
  g.autoplay = true;
  std::ostringstream report;
  GameRun run(o, g, report);
  ASSERT_TRUE(run.Init()) << run.error();
  ASSERT_TRUE(run.app().StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30));
  run.app().StepSeconds(60);

  const Facade facades[] = {
      {"GameData", [] { return !GameData::playerData && !GameData::IsInit && GameData::WriteCount() == 0; }},
      {"ConfigManager", [] { return !ConfigManager::IsLoaded() && ConfigManager::levelConfigs.empty(); }},
      {"SimCounters", [] { return SimCounters::unitsDelivered == 0 && SimCounters::customersServed == 0; }},
      {"ObjectPool", [] { return Ostrel::ObjectPool::InUseCount() == 0; }},
      {"AssetSystem",
       [] { return engine::AssetSystem::LiveKeys() == 0 && engine::AssetSystem::FilesRead() == 0; }},
      {"GameAsset", [] { return GameAsset::curLevelKey.empty(); }},
      {"Time", [] { return engine::Time::frameCount() == 0 && engine::Time::timeAsDouble() == 0.0; }},
      {"Application", [] { return engine::Application::targetFrameRate() == -1; }},
      {"EventSystem", [] { return BusForgotTopPage(); }},
  };
  for (const Facade& f : facades)
    EXPECT_FALSE(f.fresh()) << f.name << ": the run left nothing to forget here";

  run.End();
  const std::vector<std::string> names = engine::RunState::Names();
  for (const Facade& f : facades) {
    EXPECT_TRUE(f.fresh()) << f.name;
    EXPECT_NE(std::find(names.begin(), names.end(), f.name), names.end()) << f.name << " is not registered";
  }
  fs::remove_all(dir);
}

}  // namespace
