#pragma once
// The one long-lived object that starts the game and watches the application's life: the
// frame rate, the start-up sequence (tables, save record, loading bar, first level, the
// main screens, the offline reward), the last-seen stamp of the save record while the game
// runs, focus, quit, and the super properties every analytics event carries.
//
// Lives on the persistent object "GameApp" (Create). Screens that come later plug into the
// start-up through the Hooks given to Create; a hook left empty is a step with nothing to
// open.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/loop/Sequence.h"
#include "game/framework/MonoSingleton.h"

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

    // Screens. Each opener starts a page load through UIManager; start-up then waits for
    // the page manager to finish loading.
    std::function<void()> setConstPage;    // the main screen
    std::function<void()> setTopPage;      // the top bar
    std::function<void()> openSignInPage;  // the seven-day page
    std::function<bool()> signInOpened;    // the sign-in page opened already in this run
    std::function<void()> openOfflinePage;
    std::function<bool()> offlinePageOpen;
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
  // Opens the offline page when a reward is due, or asks the open page to recompute.
  void checkOfflineReward();

  engine::Sequence EnterGame();
  // Done once EnterGame has run to its end.
  bool IsEntered() const { return entered; }

 private:
  bool entered = false;
};
