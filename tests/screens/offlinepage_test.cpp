// Offline earnings through the real start-up: a save left some time ago, the page the shell
// opens, what it shows and pays. The shipped cap is replaced by 8 hours in a copy of the
// tables. A claim pays once, whatever the clock did, and the stamp never stays frozen.
#include "game/screens/OfflinePage.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app/GameStart.h"
#include "engine/core/WallClock.h"
#include "game/config/GameConst.h"
#include "game/data/GameData.h"
#include "game/screens/GameApp.h"
#include "game/screens/TestAdPage.h"
#include "game/services/AdProvider.h"
#include "game/sim/GameCommon.h"
#include "game/sim/SimCounters.h"
#include "screens/MovingOn.h"

namespace fs = std::filesystem;
using movingtest::FindPage;
using movingtest::NodeOf;
using movingtest::PressNode;

namespace {

constexpr int64_t kNow = 1710504000;  // StartedGame's pinned clock
constexpr int64_t kHour = 3600;
constexpr int64_t kCap = 8 * kHour;

class OfflinePageTest : public StartedGame {
 protected:
  // Seconds away before the start (negative: a stamp in the future); the first station's
  // level (0: none unlocked).
  virtual int64_t Away() const { return 10 * kHour; }
  virtual int StationLevel() const { return 12; }

  void BeforeStart() override {
    assets =
        movingtest::CopyAssets(dir.parent_path() / (dir.filename().string() + "-assets"),
                               [](const std::string& name, std::string& text) {
                                 if (name == "config")
                                   movingtest::ReplaceIn(text, R"("Key":"Offline_Limit","value":"14400")",
                                                         R"("Key":"Offline_Limit","value":"28800")");
                               });
    PlayerData d = movingtest::ReturningPlayer(kNow, Away(), StationLevel());
    d.boostRemainTime = 100.0f;
    movingtest::WriteSave(dir, d);
    hooks = ShippedHooks(GameOptions{});
  }
  fs::path AssetsDir() const override { return assets; }
  void TearDown() override {
    StartedGame::TearDown();
    fs::remove_all(assets);
  }

  // The page the shell opened; ends the test when there is none.
  OfflinePage* Page() {
    app->StepUntil([] { return FindPage<OfflinePage>() != nullptr; }, 30);
    OfflinePage* p = FindPage<OfflinePage>();
    DINER_REQUIRE(p, "the offline page is open");
    return p;
  }
  static std::string TextAt(OfflinePage& p, const char* path) {
    return NodeOf(p, path)->GetComponent<engine::ui::Text>()->text;
  }
  // The save file as the disk has it.
  nlohmann::json Saved() const {
    return nlohmann::json::parse(testsupport::ReadText(dir / "PlayerData.data"), nullptr, false);
  }
  // The player's gold less what the restaurant's sales brought in meanwhile.
  static BigDecimal OtherGold() { return GameData::gold() - SimCounters::goldCredited; }
  // The local test advert is on screen.
  static bool AdvertShows() {
    for (auto& t : UIManager::tipPages)
      if (dynamic_cast<TestAdPage*>(t.Get())) return true;
    return false;
  }
  static BigDecimal PayoutFor(int64_t seconds) {
    return GameCommon::GetOfflineRewardPrice(float(seconds) / 60.0f, ModelType::None, 0);
  }

  fs::path assets;
};

// ---- what the page shows and pays for a time away ----

struct Away {
  const char* name;
  int64_t seconds;
  const char* text;  // the time over the cap
  int64_t counted;   // seconds paid for
};

class OfflineAwayTest : public OfflinePageTest, public ::testing::WithParamInterface<Away> {
 protected:
  int64_t Away() const override { return GetParam().seconds; }
};

TEST_P(OfflineAwayTest, TheTimeIsCappedAndTheClaimPaysItOnceWithTheNewStampInOneSave) {
  const auto& c = GetParam();
  OfflinePage* p = Page();
  EXPECT_TRUE(GameApp::I()->hasOfflineReward);
  EXPECT_EQ(TextAt(*p, "progressInfo/timeProgressText"), c.text);
  EXPECT_FLOAT_EQ(NodeOf(*p, "progressInfo/proBar")->GetComponent<engine::ui::Image>()->fillAmount,
                  float(c.counted) / float(kCap));
  const BigDecimal payout = PayoutFor(c.counted);
  ASSERT_GT(payout, BigDecimal(0));
  EXPECT_EQ(p->rewardGold, payout);
  EXPECT_EQ(TextAt(*p, "rewardText"), BasePage::GetGameGoldText(payout));
  EXPECT_EQ(TextAt(*p, "doubleRewardBtn/Layout/labelText"), "Collect X2");
  // While it waits, the stamp holds.
  app->StepSeconds(8.0);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow - c.seconds);

  const BigDecimal gold = GameData::gold();
  ASSERT_TRUE(PressNode(*NodeOf(*p, "closeBtn")));
  EXPECT_EQ(FindPage<OfflinePage>(), nullptr);
  EXPECT_EQ(GameData::gold(), gold + p->rewardGold.GetIntPart());
  // The gold and the new stamp went to the disk together, at once.
  const nlohmann::json saved = Saved();
  EXPECT_EQ(saved["_gold"], GameData::gold().ToString());
  EXPECT_EQ(saved["lastOfflineTime"], kNow);
  app->StepSeconds(1.0);
  EXPECT_FALSE(GameApp::I()->hasOfflineReward);
  EXPECT_EQ(FindPage<OfflinePage>(), nullptr) << "no second page";
  EXPECT_EQ(GameData::gold(), gold + p->rewardGold.GetIntPart()) << "paid once";
}

INSTANTIATE_TEST_SUITE_P(Times, OfflineAwayTest,
                         ::testing::Values(Away{"TwoHours", 2 * kHour, "2h/8h", 2 * kHour},
                                           Away{"TenHoursOverAnEightHourCap", 10 * kHour, "8h/8h", kCap},
                                           Away{"ThreeWeeksForward", 21 * 24 * kHour, "8h/8h", kCap}),
                         [](const ::testing::TestParamInfo<Away>& i) { return std::string(i.param.name); });

class OfflineNoStationTest : public OfflinePageTest {
 protected:
  int StationLevel() const override { return 0; }
};

TEST_F(OfflineNoStationTest, WithoutAnUnlockedStationThePayoutIsNothing) {
  OfflinePage* p = Page();
  EXPECT_EQ(p->rewardGold, BigDecimal(0));
  EXPECT_EQ(TextAt(*p, "rewardText"), BasePage::GetGameGoldText(BigDecimal(0)));
  const BigDecimal gold = GameData::gold();
  ASSERT_TRUE(movingtest::PressCorner(*NodeOf(*p, "bg")));
  EXPECT_EQ(GameData::gold(), gold);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow) << "the count of time away restarts";
}

// ---- claim double ----

TEST_F(OfflinePageTest, IsOpenAnswersFromThePageListsWhileOtherCopiesComeAndGo) {
  OfflinePage* p = Page();
  EXPECT_TRUE(OfflinePage::IsOpen());
  // A copy outside every list does not count as open, before or after the page closes.
  engine::GameObject* copy = engine::GameObject::Instantiate(p->gameObject());
  ASSERT_NE(copy->GetComponent<OfflinePage>(), nullptr);
  EXPECT_TRUE(OfflinePage::IsOpen());
  ASSERT_TRUE(PressNode(*NodeOf(*p, "closeBtn")));
  app->StepFrames(2);
  EXPECT_EQ(FindPage<OfflinePage>(), nullptr);
  EXPECT_FALSE(OfflinePage::IsOpen());
  engine::GameObject::Destroy(copy);
  app->StepFrames(2);
  EXPECT_FALSE(OfflinePage::IsOpen());
  // Opened again, it counts again.
  UIManager::OpenPageAsync<OfflinePage>();
  EXPECT_TRUE(app->StepUntil([] { return FindPage<OfflinePage>() != nullptr; }, 60));
  EXPECT_TRUE(OfflinePage::IsOpen());
}

TEST_F(OfflinePageTest, ClaimDoublePaysTwiceTheShownAmountOnlyAfterACompletedAdvert) {
  OfflinePage* p = Page();
  const BigDecimal shown = p->rewardGold, other = OtherGold();
  ASSERT_GT(shown, BigDecimal(0));
  // Adverts that end without the reward: the page stays with nothing paid, the notice shows.
  for (const AdOutcome outcome : {AdOutcome::nofill, AdOutcome::fail, AdOutcome::skip}) {
    SCOPED_TRACE(std::string(AdOutcomeName(outcome)));
    LocalAdProvider::outcome = outcome;
    app->StepSeconds(3.5);  // the last notice goes
    ASSERT_EQ(Notice(), "");
    ASSERT_TRUE(PressNode(*NodeOf(*p, "doubleRewardBtn")));
    ASSERT_TRUE(app->StepUntil([] { return !AdvertShows() && !Notice().empty(); },
                               int64_t((TestAdPage::kSeconds + 2.0f) * 60)));
    EXPECT_EQ(Notice(), "Ad is loading...");
    ASSERT_EQ(FindPage<OfflinePage>(), p);
    EXPECT_EQ(OtherGold(), other);
    EXPECT_EQ(p->rewardGold, shown);
    EXPECT_EQ(GameData::lastOfflineTime(), kNow - Away());
  }

  // An advert watched to its end pays twice the shown amount, once.
  LocalAdProvider::outcome = AdOutcome::fill;
  ASSERT_TRUE(PressNode(*NodeOf(*p, "doubleRewardBtn")));
  ASSERT_TRUE(app->StepUntil([] { return AdvertShows(); }, 60));
  EXPECT_EQ(OtherGold(), other) << "nothing before the advert ends";
  ASSERT_TRUE(app->StepUntil([] { return !AdvertShows(); }, int64_t((TestAdPage::kSeconds + 2.0f) * 60)));
  EXPECT_EQ(FindPage<OfflinePage>(), nullptr);
  EXPECT_EQ(GameConst::Offline_RewardDouble(), 2.0f);
  EXPECT_EQ(OtherGold(), other + (shown * BigDecimal(2)).GetIntPart());
  EXPECT_EQ(GameData::lastOfflineTime(), kNow);
  EXPECT_EQ(Saved()["lastOfflineTime"], kNow);
  app->StepSeconds(2.0);
  EXPECT_EQ(OtherGold(), other + (shown * BigDecimal(2)).GetIntPart()) << "paid once";
}

// ---- the clock and the application's focus ----

class OfflineHourTest : public OfflinePageTest {
 protected:
  int64_t Away() const override { return kHour; }
};

TEST_F(OfflineHourTest, FocusLostAndRegainedRefreshesTheOpenPageWithTheLongerTime) {
  OfflinePage* p = Page();
  EXPECT_EQ(TextAt(*p, "progressInfo/timeProgressText"), "1h/8h");
  const BigDecimal before = p->rewardGold;
  engine::WallClock::AdvanceSeconds(30 * 60);
  app->SendFocus(false);
  EXPECT_EQ(Saved()["lastOfflineTime"], kNow - kHour) << "a pending reward keeps the stamp at focus loss";
  EXPECT_FLOAT_EQ(GameData::BoostRemainTime(), 0.0f) << "an hour away was more than the boost had";
  app->SendFocus(true);
  EXPECT_EQ(FindPage<OfflinePage>(), p) << "no second page";
  EXPECT_EQ(TextAt(*p, "progressInfo/timeProgressText"), "1.5h/8h");
  EXPECT_EQ(p->rewardGold, PayoutFor(kHour + 30 * 60));
  EXPECT_GT(p->rewardGold, before);
}

TEST_F(OfflineHourTest, TheBoostLosesEachStretchAwayOnceWhileTheRewardWaits) {
  // Start-up took the hour away off a boost of 100 s.
  EXPECT_FLOAT_EQ(GameData::BoostRemainTime(), 0.0f);
  GameData::SetBoostRemainTime(600.0f);
  Page();
  // Ten seconds away and back, twice: each stretch counts once, not the hour again.
  for (int i = 0; i < 2; ++i) {
    app->SendFocus(false);
    engine::WallClock::AdvanceSeconds(10);
    app->SendFocus(true);
  }
  EXPECT_NEAR(GameData::BoostRemainTime(), 580.0f, 1.0f);
}

class OfflineFutureStampTest : public OfflinePageTest {
 protected:
  int64_t Away() const override { return -kHour; }  // the clock went back an hour
};

TEST_F(OfflineFutureStampTest, AClockSetBackPaysNothingAndRestartsTheCountFromNow) {
  app->StepFrames(3);
  EXPECT_EQ(FindPage<OfflinePage>(), nullptr);
  EXPECT_FALSE(GameApp::I()->hasOfflineReward);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow) << "a stamp in the future is replaced by now";
  EXPECT_NEAR(GameData::BoostRemainTime(), 100.0f, 1.0f) << "negative time away adds no boost";

  // An hour on, the reward comes due while the game runs: the page opens by itself.
  engine::WallClock::AdvanceSeconds(double(kHour));
  OfflinePage* p = Page();
  EXPECT_EQ(TextAt(*p, "progressInfo/timeProgressText"), "1h/8h");
  // The clock goes back two hours while it is open: no negative time, nothing to pay.
  engine::WallClock::AdvanceSeconds(-2.0 * double(kHour));
  app->SendFocus(false);
  app->SendFocus(true);
  EXPECT_EQ(TextAt(*p, "progressInfo/timeProgressText"), "0h/8h");
  EXPECT_EQ(p->lastTime, 0);
  EXPECT_FLOAT_EQ(NodeOf(*p, "progressInfo/proBar")->GetComponent<engine::ui::Image>()->fillAmount, 0.0f);
  EXPECT_EQ(p->rewardGold, BigDecimal(0));
  const BigDecimal gold = GameData::gold();
  ASSERT_TRUE(PressNode(*NodeOf(*p, "closeBtn")));
  EXPECT_EQ(GameData::gold(), gold);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow - kHour);
}

// ---- paid exactly once ----

TEST_F(OfflinePageTest, AProcessKilledRightAfterTheClaimNeitherPaysTwiceNorLosesThePayout) {
  OfflinePage* p = Page();
  // A second page over the first counts the same time away.
  UIManager::OpenTipPageAsync<OfflinePage>();
  app->StepFrames(2);
  ASSERT_EQ(UIManager::tipPages.size(), 1u);
  auto* second = dynamic_cast<OfflinePage*>(UIManager::tipPages[0].Get());
  ASSERT_NE(second, nullptr);
  const BigDecimal gold = GameData::gold(), payout = p->rewardGold;
  ASSERT_EQ(second->rewardGold, payout);

  second->Claim();
  const BigDecimal paid = GameData::gold();
  EXPECT_EQ(paid, gold + payout.GetIntPart());
  p->Claim();
  EXPECT_EQ(GameData::gold(), paid) << "the time away was paid already";

  // The process dies here: what is on the disk starts the next run.
  const fs::path copy = dir.parent_path() / (dir.filename().string() + "-after-kill");
  fs::remove_all(copy);
  fs::create_directories(copy);
  fs::copy_file(dir / "PlayerData.data", copy / "PlayerData.data");
  run.reset();
  engine::WallClock::SetUtcMillis((kNow + 5) * 1000);
  engine::AppOptions o;
  o.backend = engine::Backend::Headless;
  o.dataDir = copy.string();
  o.assetsDir = assets.string();
  run = std::make_unique<GameRun>(o, GameOptions{}, report);
  ASSERT_TRUE(run->Init());
  app = &run->app();
  ASSERT_TRUE(app->StepUntil([] { return GameApp::I() && GameApp::I()->IsEntered(); }, 60 * 30));
  app->StepFrames(3);
  EXPECT_EQ(GameData::gold(), paid);
  EXPECT_FALSE(GameApp::I()->hasOfflineReward);
  EXPECT_EQ(FindPage<OfflinePage>(), nullptr);
  run.reset();
  fs::remove_all(copy);
}

// ---- the pending state cannot hold the stamp ----

class OfflineNoPageTest : public OfflinePageTest {
 protected:
  void BeforeStart() override {
    OfflinePageTest::BeforeStart();
    hooks.openOfflinePage = [] {};  // the page never comes
  }
};

TEST_F(OfflineNoPageTest, APageThatCannotOpenPaysTheRewardDirectlyAndTheStampMovesOn) {
  engine::LogCapture log;
  app->StepFrames(3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "the offline page did not open"));
  EXPECT_FALSE(GameApp::I()->hasOfflineReward);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow);
  EXPECT_EQ(Saved()["lastOfflineTime"], kNow);
  // Later starts count their own day again, the stamp keeps moving.
  engine::WallClock::AdvanceSeconds(7);
  app->StepFrames(2);
  EXPECT_EQ(GameData::lastOfflineTime(), kNow + 7);
}

}  // namespace
