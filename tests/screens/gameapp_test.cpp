// Start-up on a headless app with the shipped tables and Level1: the order of the steps
// with a fresh and with an existing save, the offline-reward pending state holding the
// last-seen stamp, focus and quit, the loading bar's animations and label.
#include "game/screens/GameApp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameRun.h"
#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/WallClock.h"
#include "engine/loop/FrameLoop.h"
#include "engine/scene/World.h"
#include "engine/scenefile/Components.h"
#include "engine/ui/UISystem.h"
#include "game/config/ConfigManager.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/framework/ObjectPool.h"
#include "game/screens/Loading.h"
#include "game/shell/CameraManager.h"
#include "game/sim/BuildManager.h"
#include "game/sim/LevelManager.h"
#include "game/ui/UIManager.h"
#include "game/util/CountDown.h"
#include "screens/StartedGame.h"
#include "support/GameFolder.h"
#include "support/Require.h"

namespace fs = std::filesystem;
using Ostrel::EventSystem;
using Ostrel::GameEventCode;

namespace {

constexpr int64_t kNow = 1710504000;  // seconds, UTC; the zone offset is pinned to 0

using testsupport::ReadText;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    dir = fs::temp_directory_path() /
          ("diner-gameapp-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::WallClock::SetUtcMillis(kNow * 1000);
    engine::WallClock::SetZoneOffset(0);
    steps.clear();
  }
  void TearDown() override {
    run.reset();
    app = nullptr;
    fs::remove_all(dir);
  }

  // A save file as an earlier run left it, stamped `away` seconds before now.
  void WriteSave(int64_t away) {
    engine::Paths::SetDataDir(dir);
    engine::Paths::SetAssetsDir(fs::path(DINER_SOURCE_DIR) / "assets");
    engine::Log::SetStderr(false);
    ConfigManager::Init();
    engine::Log::SetStderr(true);
    engine::WallClock::SetUtcMillis((kNow - away) * 1000);
    GameData::Init();
    GameData::SaveLastLoginTime();
    GameData::SaveToDisk();
    GameData::Reset();
    ConfigManager::Clear();
    engine::WallClock::SetUtcMillis(kNow * 1000);
  }

  // The game's start-up, as the executable runs it, with screens that note when they are
  // asked for and what had happened by then.
  void Boot(const fs::path& assets = fs::path(DINER_SOURCE_DIR) / "assets") {
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.dataDir = dir.string();
    o.assetsDir = assets.string();
    run = std::make_unique<GameRun>(o, GameOptions{}, report);
    run->hooks = {};
    run->hooks.setConstPage = [this] {
      steps.push_back(std::string("const") + (BuildManager::I() ? " built" : "") +
                      (LoadingShown() ? " loading" : ""));
    };
    run->hooks.setTopPage = [this] { steps.push_back("top"); };
    run->hooks.openOfflinePage = [this] {
      steps.push_back("offline");
      offlineOpen = true;
    };
    run->hooks.offlinePageOpen = [this] { return offlineOpen; };
    DINER_REQUIRE(run->Init(), run->error());
    app = &run->app();
  }
  void Enter() {
    DINER_REQUIRE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30),
                  "start-up did not end within 30 seconds");
  }
  static bool LoadingShown() {
    Loading* l = Loading::I();
    return l && l->gameObject().activeSelf();
  }
  int64_t SavedStamp() const {
    const std::string s = ReadText(dir / "PlayerData.data");
    const std::string key = "\"lastOfflineTime\":";
    const size_t at = s.find(key);
    return at == std::string::npos ? -1 : std::stoll(s.substr(at + key.size()));
  }

  fs::path dir;
  std::ostringstream report;
  std::unique_ptr<GameRun> run;
  engine::App* app = nullptr;  // the run's
  std::vector<std::string> steps;
  bool offlineOpen = false;
};

TEST_F(StartupTest, AFreshStartBuildsTheLevelRunsTheBarAndOpensTheMainScreensWithoutAReward) {
  Boot();
  app->StepFrames(2);
  // The first frame loaded the tables and made the player; the next frame's fixed tick
  // stamped the new record at once, and the bar began to move.
  ASSERT_TRUE(GameData::IsInit);
  EXPECT_TRUE(GameData::isNewPlayer);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow);
  ASSERT_NE(Loading::I(), nullptr);
  EXPECT_GT(Loading::I()->curValue, 0.0f);
  EXPECT_TRUE(steps.empty());

  Enter();
  EXPECT_EQ(steps, (std::vector<std::string>{"const built", "top"}))
      << "the pages open after the level is built and the bar is gone";
  EXPECT_GE(Loading::I()->curValue, 1.0f);
  EXPECT_FALSE(LoadingShown());
  EXPECT_EQ(Loading::I()->perText->text.substr(0, 3), "100");
  EXPECT_FALSE(GameApp::I()->hasOfflineReward);
  app->StepFrame();
  EXPECT_EQ(SavedStamp(), kNow);
}

TEST_F(StartupTest, ComingBackAfterTheThresholdOpensTheOfflinePageAndHoldsTheStampUntilItCloses) {
  WriteSave(400);  // the shipped "Offline_Start" is 300 seconds
  Boot();
  Enter();
  EXPECT_FALSE(GameData::isNewPlayer);
  EXPECT_EQ(steps, (std::vector<std::string>{"const built", "top", "offline"}));
  EXPECT_TRUE(GameApp::I()->hasOfflineReward);

  // While the reward waits, neither the fixed tick nor a focus loss moves the stamp.
  engine::WallClock::AdvanceSeconds(30);
  app->StepSeconds(1);
  app->SendFocus(false);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow - 400);
  EXPECT_EQ(SavedStamp(), kNow - 400);

  // Focus back with the page still open: the page recomputes, no second page.
  int refreshes = 0;
  auto remove =
      EventSystem::RegistEvent(GameEventCode::UpdateOfflinePageInfo,
                               Ostrel::EventHandler<>::Tagged(&refreshes, 1, [&refreshes] { ++refreshes; }));
  app->SendFocus(true);
  remove();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(steps.size(), 3u);

  // The page pays and re-stamps as it closes; the pending state ends on the next tick and
  // the stamp moves with the clock again.
  offlineOpen = false;
  GameData::SaveLastLoginTime();
  app->StepFrames(3);
  EXPECT_FALSE(GameApp::I()->hasOfflineReward);
  engine::WallClock::AdvanceSeconds(6);
  app->StepFrames(3);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow + 30 + 6);
}

TEST_F(StartupTest, ComingBackBeforeTheThresholdReStampsAtOnceAndAtFocusLoss) {
  WriteSave(100);
  Boot();
  app->StepFrames(2);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow) << "100 s away is more than the 5 s re-stamp";
  Enter();
  EXPECT_EQ(steps, (std::vector<std::string>{"const built", "top"}));

  // Within 5 s nothing is re-stamped; past them the tick stamps again.
  engine::WallClock::AdvanceSeconds(5);
  app->StepFrames(2);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow);
  engine::WallClock::AdvanceSeconds(1);
  app->StepFrames(2);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow + 6);

  // Leaving writes the stamp through to the file at once.
  engine::WallClock::AdvanceSeconds(2);
  app->SendFocus(false);
  EXPECT_EQ(SavedStamp(), kNow + 8);
}

TEST_F(StartupTest, AMissingTableStopsStartUpBeforeAnyRecordIsMade) {
  const fs::path assets = dir / "assets";
  fs::create_directories(assets / "GameAssets");
  fs::copy(fs::path(DINER_SOURCE_DIR) / "assets/GameAssets/Config", assets / "GameAssets/Config",
           fs::copy_options::recursive);
  fs::remove(assets / "GameAssets/Config/level.json");
  Boot(assets);
  engine::LogCapture log;
  app->StepFrames(3);
  ASSERT_NE(GameApp::I(), nullptr);
  EXPECT_NE(GameApp::I()->startError.find("level.json"), std::string::npos) << GameApp::I()->startError;
  EXPECT_FALSE(GameData::IsInit);
  EXPECT_TRUE(steps.empty());
  app->SendFocus(false);
  EXPECT_FALSE(fs::exists(dir / "PlayerData.data"));
}

// ---- no app needed ----

TEST(GameAppProps, SuperPropertiesComeInTheirOrderWithLevelZeroWithoutARecord) {
  GameData::Reset();
  const nlohmann::ordered_json p = GameApp::GetDynamicSuperProperties();
  EXPECT_EQ(p.dump(), R"({"level_id":0,"IsNew":false,"game_version":"KELPX","game_ver":"1.0.4"})");
}

class OfflineThresholdTest : public ::testing::Test {
 protected:
  testsupport::GameFolder folder{"diner-gameapp-offline", kNow};
  const fs::path& dir = folder.dir;
};

TEST_F(OfflineThresholdTest, TheConstRowDecidesAndABrokenOrMissingRowNeverPays) {
  const std::map<std::string, std::string> shipped = testsupport::ShippedTables();
  const std::string row = R"({"Id":19,"Key":"Offline_Start","value":"300"})";
  ASSERT_NE(shipped.at("config").find(row), std::string::npos);

  struct Case {
    const char* replacement;  // the row's text, or "" to drop it
    int64_t away;
    bool pending;
    bool logged;
  };
  const Case cases[] = {
      {R"({"Id":19,"Key":"Offline_Start","value":"300"})", 299, false, false},
      {R"({"Id":19,"Key":"Offline_Start","value":"300"})", 300, true, false},
      {R"({"Id":19,"Key":"Offline_Start","value":"300"})", 0, false, false},  // no stamp yet
      {R"({"Id":19,"Key":"Offline_Start","value":"ten"})", 100000, false, true},
      {R"({"Id":19,"Key":"Offline_Start_Off","value":"300"})", 100000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.replacement) + " away " + std::to_string(c.away));
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::Paths::SetDataDir(dir);
    auto tables = shipped;
    tables["config"].replace(tables["config"].find(row), row.size(), c.replacement);
    engine::Log::SetStderr(false);
    ConfigManager::Init(tables);
    engine::Log::SetStderr(true);
    GameData::Reset();
    engine::WallClock::SetUtcMillis(kNow * 1000);
    GameData::Init();
    if (c.away > 0) {
      engine::WallClock::SetUtcMillis((kNow - c.away) * 1000);
      GameData::SaveLastLoginTime();
      engine::WallClock::SetUtcMillis(kNow * 1000);
    }
    engine::LogCapture log;
    EXPECT_EQ(GameApp::checkHasOfflineReward(), c.pending);
    EXPECT_EQ(log.Contains(engine::LogLevel::Error, "Offline_Start"), c.logged);
  }
}

// ---- the loading bar ----

class LoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetAssetsDir(fs::path(DINER_SOURCE_DIR) / "assets");
    engine::AssetSystem::Reset();
    Ostrel::AssetManager::UnloadAllAsset(true);
  }
  void TearDown() override {
    Ostrel::AssetManager::UnloadAllAsset(true);
    engine::AssetSystem::Reset();
    engine::Paths::Reset();
  }
  void Frame() { loop.Tick(0.1); }

  engine::World world;
  engine::FrameLoop loop{world};
};

TEST_F(LoadingTest, PreloadStopsPastItsTargetAndTheCompletionTakesOverFromThere) {
  Loading* l = Loading::Create();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(l->progressValue && l->perText) << "the prefab names both children";
  EXPECT_FLOAT_EQ(l->progressValue->fillAmount, 0.0f);
  Frame();
  l->PreLoad(0.12f, 1.0f);  // steps of 0.1: the first at once, then 0.2 ends it
  EXPECT_NEAR(l->curValue, 0.1f, 1e-5);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_NEAR(l->curValue, 0.2f, 1e-5) << "ends in the first frame at or past the target";
  EXPECT_FLOAT_EQ(l->progressValue->fillAmount, l->curValue);
  EXPECT_EQ(l->perText->text, "20%");

  l->PreLoad(1.5f, 1.0f);  // clamped to 1; Load ends it wherever it stands
  EXPECT_FLOAT_EQ(l->preloadValue, 1.0f);
  Frame();
  engine::SequenceHandle done = l->Load();
  const float start = l->curValue;
  EXPECT_NEAR(start, 0.4f + 0.05f, 1e-5) << "the completion's first step is at once";
  int frames = 0;
  while (!done.IsDone() && frames < 100) {
    Frame();
    ++frames;
    EXPECT_LE(l->curValue - start, 0.05f * float(frames) + 1e-4f) << "only one sequence moves the bar";
  }
  EXPECT_GE(frames, 11);  // 0.45 + 11 * 0.05 = 1.0, give or take the float sum
  EXPECT_LE(frames, 12);
  EXPECT_GE(l->curValue, 1.0f);
  l->DestroySelf();
  EXPECT_FALSE(l->gameObject().activeSelf());
}

TEST(LoadingLabel, WholePercentTruncated) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0%"}, {0.57f, "57%"}, {0.999f, "99%"}, {1.0f, "100%"}, {1.0125f, "101%"}};
  for (auto [v, text] : cases) EXPECT_EQ(Loading::PercentText(v), text) << v;
}

}  // namespace
