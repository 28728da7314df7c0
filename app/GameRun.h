#pragma once
// One run of the game in this process, from the App's making to its end, and the one owner
// of what the run leaves behind: when the run ends (End, or going out of scope) the App
// goes and every process-wide state the facades registered is forgotten
// (engine::RunState), so a further run here starts as a new process would.
//
//   GameRun run(appOptions, gameOptions, std::cout);
//   if (!run.Init()) ...run.error()...
//   return run.Run();
//
// The executable makes one; tests and benchmarks make one per run and step its App.
#include <iosfwd>
#include <memory>
#include <string>

#include "app/GameOptions.h"
#include "engine/app/App.h"
#include "game/screens/GameApp.h"

class GameRun {
 public:
  // `report` receives the --report object when Run ends.
  GameRun(engine::AppOptions app, GameOptions game, std::ostream& report);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // What GameApp gets at the first frame; ShippedHooks until changed before it.
  GameApp::Hooks hooks;

  // The backend and the --timeline file; false with error() saying why for the user.
  bool Init();
  const std::string& error() const { return error_.empty() ? app_->error() : error_; }
  // Frames until a limit or a quit, then the report and the exit code: 1 when start-up
  // stopped on a table that cannot be read.
  int Run();
  // The App, to step frames (tests, benchmarks). Valid until End.
  engine::App& app() { return *app_; }
  const GameOptions& options() const { return game_; }

  // Closes the screens, destroys the App and forgets the run's process-wide state. Once.
  void End();

 private:
  std::unique_ptr<engine::App> app_;
  GameOptions game_;
  std::string error_;
};
