// Rewarded adverts through the facade, the adapter and the local provider: the order of
// the analytics events, what each outcome hands the caller, the notice, the boost time
// given back for the advert's own length, and a request that replaces a pending one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/WallClock.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/services/AdMediationMono.h"
#include "game/services/AdsTools.h"
#include "game/services/SdkRecorder.h"
#include "support/GameFolder.h"

namespace {

// Sends rewarded and interstitial requests through AdsTools in a headless app and checks what
// reaches the caller, the notice hook and the event file. SetUp loads the tables and player data,
// starts the app and swaps in recording hooks. A test then sets LocalAdProvider::outcome, makes a
// request and, if an advert opens, ends it with LocalAdProvider::Finish, so the state in between
// can be checked. AdEvents flushes the recorder and reads back its file, which grows over a test.
class Ads : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigManager::Init(testsupport::ShippedTables());
    GameData::Init();
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.dataDir = folder.dir.string();
    app.emplace(o);
    ASSERT_TRUE(app->Init());
    AdsTools::commonTip = [this](const std::string& msg, float seconds) {
      notices.push_back({msg, seconds});
    };
    // Returning true without calling Finish leaves the advert open, so the test decides when and
    // how it ends.
    LocalAdProvider::presenter = [this](bool rewarded, AdOutcome) {
      shown.push_back(rewarded);
      return true;
    };
    engine::GameObject* sdk = engine::GameObject::Create("SDK");
    sdk->AddComponent<AdMediationMono>();
    removeEvent =
        Ostrel::EventSystem::RegistEvent(Ostrel::GameEventCode::OnMainPageAdDoubleReward,
                                         Ostrel::EventHandler<>::Tagged(this, 1, [this] { ++boostEvents; }));
    app->StepFrame();
    ASSERT_TRUE(AdMediationMono::IsInitialized());
  }
  void TearDown() override {
    // Empty if SetUp stopped at a failed assertion before registering, since TearDown still runs
    // then. The handler uses this fixture, so it is removed first.
    if (removeEvent) removeEvent();
    app.reset();
  }

  // The advert events recorded so far, as "name:outcome".
  std::vector<std::string> AdEvents() {
    SdkRecorder::Flush();
    std::vector<std::string> out;
    std::ifstream in(folder.dir / SdkRecorder::FileName);
    for (std::string line; std::getline(in, line);) {
      const auto j = nlohmann::json::parse(line);
      // Ads_Type is read without a check, so tests using this helper may record advert events
      // only. An Ads_Play of Get_Boost with Ads_Has false becomes "Ads_Play:Get_Boost:none".
      const auto& p = j["properties"];
      std::string e = j["name"].get<std::string>() + ":" + p["Ads_Type"].get<std::string>();
      if (p.contains("Ads_Has")) e += p["Ads_Has"].get<bool>() ? ":has" : ":none";
      if (p.contains("Ads_Reward")) e += p["Ads_Reward"].get<bool>() ? ":reward" : ":nothing";
      out.push_back(e);
    }
    return out;
  }

  struct Notice {
    std::string msg;
    float seconds;
  };
  // Stands before app because members are destroyed in reverse order, and the folder must outlast
  // the app using it.
  testsupport::GameFolder folder{"diner-ads", 1710504000};
  std::optional<engine::App> app;
  std::vector<Notice> notices;
  std::vector<bool> shown;
  int boostEvents = 0;
  Ostrel::RemoveAction removeEvent;
};

TEST_F(Ads, WithNoVideoTheCallerHearsFalseAtOnceAfterClickPlayAndOverAndSeesTheNotice) {
  LocalAdProvider::outcome = AdOutcome::nofill;
  std::vector<std::string> order;
  AdsTools::ShowReward(
      [&](bool ok) {
        order.push_back(ok ? "true" : "false");
        // Counted inside the callback: 3 means that click, play and over were all on record before
        // the caller heard its answer.
        order.insert(order.end(), {"events:" + std::to_string(AdEvents().size())});
      },
      AdsType::Get_Boost);
  EXPECT_EQ(order, (std::vector<std::string>{"false", "events:3"}));
  EXPECT_EQ(AdEvents(), (std::vector<std::string>{"Ads_Click:Get_Boost", "Ads_Play:Get_Boost:none",
                                                  "Ads_Over:Get_Boost:nothing"}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].msg, "Ad is loading...");
  EXPECT_EQ(notices[0].seconds, 3.0f);
  EXPECT_TRUE(shown.empty());
}

TEST_F(Ads, EachOutcomeOfAShownAdvertGivesTheCallerItsAnswer) {
  struct Case {
    AdOutcome outcome;
    bool completed;  // the page ran to its end
    bool opened, granted;
  };
  // Only an advert that opens and runs to its end grants the reward. A fill closed early and a
  // skip open without granting; a fail never opens.
  const Case cases[] = {
      {AdOutcome::fill, true, true, true},
      {AdOutcome::fill, false, true, false},  // closed early by the player
      {AdOutcome::skip, false, true, false},
      {AdOutcome::fail, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(AdOutcomeName(c.outcome)) + (c.completed ? " to its end" : ""));
    LocalAdProvider::outcome = c.outcome;
    shown.clear();
    notices.clear();
    std::vector<bool> answers;
    AdsTools::ShowReward([&](bool ok) { answers.push_back(ok); }, AdsType::Afk_Double);
    EXPECT_EQ(shown.size(), c.opened ? 1u : 0u);
    if (c.opened) {
      EXPECT_TRUE(answers.empty()) << "answered while the advert shows";
      LocalAdProvider::Finish(true, c.completed);
    }
    // Comparing with a one-element list also catches a second answer.
    EXPECT_EQ(answers, std::vector<bool>{c.granted});
    EXPECT_EQ(notices.size(), c.granted ? 0u : 1u);
    const std::vector<std::string> ev = AdEvents();
    // The file still holds the events of earlier cases, so only the last two are compared.
    // Ads_Play says has even for fail, where no advert opens.
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev[ev.size() - 2], "Ads_Play:Afk_Double:has");
    EXPECT_EQ(ev.back(), c.granted ? "Ads_Over:Afk_Double:reward" : "Ads_Over:Afk_Double:nothing");
  }
}

TEST_F(Ads, TimeInTheAdvertIsGivenBackToARunningBoostWhateverTheOutcome) {
  for (const bool completed : {true, false}) {
    SCOPED_TRACE(completed ? "rewarded" : "skipped");
    LocalAdProvider::outcome = AdOutcome::fill;
    GameData::SetBoostRemainTime(100.0f);
    boostEvents = 0;
    AdsTools::ShowReward([](bool) {}, AdsType::Get_Investor);
    // The advert takes 30 seconds of wall clock while no frame is stepped, so 100 + 30 = 130,
    // whether or not the reward was earned.
    engine::WallClock::AdvanceSeconds(30.0);
    LocalAdProvider::Finish(true, completed);
    EXPECT_FLOAT_EQ(GameData::BoostRemainTime(), 130.0f);
    EXPECT_EQ(boostEvents, 1);
  }
  // No boost running: nothing added, no event.
  GameData::SetBoostRemainTime(0.0f);
  // The loop left this at 1. A boost of zero must stay at zero instead of gaining the 30 seconds.
  boostEvents = 0;
  AdsTools::ShowReward([](bool) {}, AdsType::Get_Investor);
  engine::WallClock::AdvanceSeconds(30.0);
  LocalAdProvider::Finish(true, true);
  EXPECT_EQ(GameData::BoostRemainTime(), 0.0f);
  EXPECT_EQ(boostEvents, 0);
}

TEST_F(Ads, ANewRequestReplacesAPendingOneAndInterstitialsAnswerOnce) {
  LocalAdProvider::outcome = AdOutcome::fill;
  std::vector<std::string> answers;
  AdsTools::ShowReward([&](bool ok) { answers.push_back(std::string("first:") + (ok ? "1" : "0")); },
                       AdsType::Get_Gems);
  AdsTools::ShowReward([&](bool ok) { answers.push_back(std::string("second:") + (ok ? "1" : "0")); },
                       AdsType::Get_Gems);
  // One Finish gives one answer: the replaced callback hears nothing at all, not even false.
  LocalAdProvider::Finish(true, true);
  EXPECT_EQ(answers, std::vector<std::string>{"second:1"});

  std::vector<bool> shownInt;
  AdsTools::ShowInterstitial([&](bool ok) { shownInt.push_back(ok); }, InterstitialType::Win);
  // An interstitial answers as it opens, so true is here before Finish is called. With nofill the
  // answer is false, also at once.
  EXPECT_EQ(shownInt, std::vector<bool>{true});
  LocalAdProvider::Finish(false, true);  // closed by the player: nothing more
  EXPECT_EQ(shownInt, std::vector<bool>{true});
  LocalAdProvider::outcome = AdOutcome::nofill;
  AdsTools::ShowInterstitial([&](bool ok) { shownInt.push_back(ok); }, InterstitialType::Win);
  EXPECT_EQ(shownInt, (std::vector<bool>{true, false}));
}

}  // namespace
