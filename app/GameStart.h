#pragma once
// Brings the game up inside the App: the engine's pieces (renderer, user interface, camera
// rig, one save write per frame), the loading screen, the level controller and GameApp,
// whose start-up sequence loads the tables, the save record and the first restaurant.
#include <iosfwd>
#include <memory>

#include "engine/app/App.h"

// Handles the options that end before the first frame (--check-config); otherwise installs
// the start and end hooks. Answers an exit code to stop at once, or -1 to run.
int RegisterGame(engine::App& app, std::ostream& out);

// Ends a run started through RegisterGame in this process and forgets every process-wide
// state it left (engine::RunState), so a further App here starts as a new process would.
// For tests and benchmarks; `app` is reset.
void ForgetGameRun(std::unique_ptr<engine::App>& app);

// --check-config needs no backend: run it before the App starts one.
int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out);
