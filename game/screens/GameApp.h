#pragma once
// The one long-lived object that starts the game and watches the application's life: the
// frame rate, the start-up sequence (tables, save record, loading bar, first level, the
// main screens, the offline reward), the last-seen stamp of the save record while the game
// runs, focus, quit, and the super properties every analytics event carries.
//
// Lives on the persistent object "GameApp" (Create). The subsystems that come later
// (analytics, audio, the sign-in and offline pages) plug in through the Hooks given to
// Create; a hook left empty is a step with nothing to do yet.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/loop/Sequence.h"
#include "game/framework/MonoSingleton.h"
#include "game/shell/GameAsset.h"

class GameApp : public Ostrel::MonoSingleton<GameApp> {
 public:
  engine::ObjectRef sdkGo;           // activated during start-up
  float sceneOpenFxShowTime = 1.5f;  // the opening effect's life, and the wait after it
  const float duration = 5.0f;       // seconds between re-stamps of the save record
  int64_t nowSeconds = 0;
  bool hasOfflineReward = false;  // while true the last-seen stamp stays where it is
  int64_t dur = 0;
  bool isLoadNextLevel = false;

  // What start-up and the application's life call in other subsystems.
  struct Hooks {
    // Once the save record is loaded, before the level is built (the command line's
    // choice of restaurant).
    std::function<void()> onSaveLoaded;

    // The tutorial: installed once the save record is loaded, before the level is built
    // (a station's card box asks for its hint while the level builds).
    std::function<void()> startGuide;

    // Analytics: the device's id to the attribution service, then the analytics
    // service's automatic tracking with this object as its super-properties provider.
    std::function<void()> startAnalytics;
    std::function<void(bool firstLogin)> recordLogin;                 // "Login"
    std::function<void(bool firstLogin)> recordHome;                  // "Home", main screens up
    std::function<void(int64_t seconds, int level)> recordLeaveGame;  // "Leave_Game", at quit
    // Audio: starts a looping music track ("BGM").
    std::function<void(const std::string& clip)> playLoopMusic;

    // Screens. Each opener starts a page load through UIManager; start-up then waits for
    // the page manager to finish loading.
    std::function<void()> setConstPage;    // the main screen
    std::function<void()> setTopPage;      // the top bar
    std::function<void()> openSignInPage;  // the seven-day page
    std::function<bool()> signInOpened;    // the sign-in page opened already in this run
    std::function<void()> openOfflinePage;
    std::function<bool()> offlinePageOpen;
    // The debug panel's visibility flag, cleared as a level change starts.
    std::function<void()> hideDebugPanel;
  };
  Hooks hooks;
  // Why start-up stopped (a config table that cannot be read); empty while all is well.
  // The run is asked to quit when it is set.
  std::string startError;

  // Makes the persistent object "GameApp" with this component (kept across scene changes).
  static GameApp* Create(Hooks hooks = {});

  void Start() override;
  void FixedUpdate() override;
  void OnApplicationFocus(bool hasFocus) override;
  void OnApplicationQuit() override;

  // vsync count = refresh rate / 60 (integer), target frame rate 60.
  static void SetFrame();
  // "level_id", "IsNew", "game_version", "game_ver", in that order.
  static nlohmann::ordered_json GetDynamicSuperProperties();

  // An offline reward is due: offline seconds at least the "Offline_Start" row's value.
  static bool checkHasOfflineReward();
  // The "Offline_Start" row's seconds; none (logged when the value is broken) pays nothing.
  static std::optional<uint32_t> ReadOfflineStart();
  // Opens the offline page when a reward is due, or asks the open page to recompute.
  void checkOfflineReward();

  // The start-up sequence, step by step below.
  engine::Sequence EnterGame();
  // Done once EnterGame has run to its end.
  bool IsEntered() const { return entered; }

  // The level change to the level the save record names (callers change the level first,
  // GameData::AddLevel): the loading page for at least LevelLoadTime, the old scene out and
  // the new one in, the opening effect, the new-level page until the player confirms, then
  // the level's second half and the main screens. A second call while one runs does nothing.
  void LoadCurLevel();
  // Seconds (unscaled) a waiting step of the level change may take. Past them the step's
  // key is logged and the loading page shows what failed with a button that runs the step
  // again; the save record already names the new level, so a restart resumes there.
  static constexpr double StepTimeOut = 15.0;
  // The step (1 to 10) the running level change is at; 0 when none runs.
  int transitionStep = 0;
  // What the stopped step waited for; empty while the change goes well.
  std::string transitionError;
  // The loading page's retry button: the stopped step runs again.
  void RetryTransition() { retryRequested = true; }

 private:
  // False, with startError set and the run asked to quit, when a table cannot be read.
  bool LoadTables();
  void LoadSave();
  void StartGuide();
  void StartAnalytics();
  void StartLoadingBar();
  engine::SequenceHandle BuildLevel();
  engine::SequenceHandle FillLoadingBar();
  void HideLoadingBar();
  // None when the level has no opening effect.
  GameAsset::ObjectHandle PlayOpeningEffect();
  void OpenMainScreen();
  void OpenTopBar();
  // Raises RefreshBuildTip and opens the sign-in page when it is due.
  void OfferSignIn();
  void EndStartUp();

  // The steps of LoadCurLevel.
  engine::Sequence LevelTransition();
  void ShowLevelLoadPage(float time);
  // Logs what the stopped step waited for, puts it on the loading page with the retry
  // button and waits for the button.
  engine::Sequence StepFailed(std::string what);
  // Offers the offline page (or, without one, pays the reward directly).
  void OfferOfflinePage();
  // Pays the offline reward at once, for when the page cannot show it.
  void PayOfflineWithoutPage(const char* why);
  bool OfflinePageOpen() const;

  bool entered = false;
  bool retryRequested = false;
  bool newLevelConfirmed = false;
  // The offline page was asked for and has not shown yet.
  bool offlineAsked = false;
  // checkHasOfflineReward for the fixed tick: the row read once a run, the clock given.
  bool OfflineRewardDueAt(int64_t nowLocalSeconds);
  std::optional<uint32_t> offlineStart_;
  bool offlineStartRead_ = false;
  // The wall clock's second as the fixed tick read it, and the frame it was read in.
  int64_t clockFrame_ = -1;
  int64_t clockSeconds_ = 0;
};
