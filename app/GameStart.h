#pragma once
// Brings the game up inside the App: the config tables, the save record with its one
// write per frame, the level camera and the current restaurant. The full start-up screens
// (loading bar, main screen) are built on top of this.
#include <iosfwd>

#include "engine/app/App.h"

// Handles the options that end before the first frame (--check-config); otherwise installs
// the start and end hooks. Answers an exit code to stop at once, or -1 to run.
int RegisterGame(engine::App& app, std::ostream& out);

// --check-config needs no backend: run it before the App starts one.
int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out);
