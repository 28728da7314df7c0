/*
 * Runs the game through an engine App: the constructor sets the start and end hooks, Init opens
 * the timeline file before the App's own start-up, and End takes the run down. Both hooks hold
 * `this`, so they rely on the GameRun staying alive while the App runs.
 */
#include "app/GameRun.h"

#include <cstdio>
#include <ostream>

#include "app/GameStart.h"
#include "engine/core/RunState.h"
#include "game/screens/PlayRecorder.h"
#include "game/screens/RunReport.h"
#include "game/ui/UIManager.h"

GameRun::GameRun(engine::AppOptions app, GameOptions game, std::ostream& report)
    : hooks(ShippedHooks(game)), app_(std::make_unique<engine::App>(std::move(app))), game_(game) {
  app_->SetStartHook([this](engine::App& a) { StartGame(a, game_, hooks); });
  app_->SetEndHook([this, &report](engine::App&, int exitCode) {
    if (game_.report) report << RunReport::Build().dump() << '\n' << std::flush;
    // The game cannot run without its tables: say which file and fail.
    const GameApp* gameApp = GameApp::I();
    if (!gameApp || gameApp->startError.empty()) return exitCode;
    std::fprintf(stderr, "diner: %s\n", gameApp->startError.c_str());
    return 1;
  });
}

GameRun::~GameRun() { End(); }

bool GameRun::Init() {
  if (!game_.timeline.empty() && !PlayRecorder::OpenTimeline(game_.timeline, &error_)) return false;
  return app_->Init();
}

int GameRun::Run() { return app_->Run(); }

void GameRun::End() {
  // A null app_ means the run has ended, so the destructor does nothing after an explicit End.
  if (!app_) return;
  // The pages go while their world is still there.
  UIManager::CloseAllPage();
  app_.reset();
  engine::RunState::EndRun();
}
