#pragma once
// Brings the game up inside an App: the engine's pieces (renderer, user interface, camera
// rig, one save write per frame), the loading screen, the level controller, the autoplayer
// when asked for, and GameApp, whose start-up sequence loads the tables, the save record
// and the first restaurant and opens the screens its hooks name.
#include <iosfwd>

#include "app/GameOptions.h"
#include "engine/app/App.h"
#include "game/screens/GameApp.h"

// What the executable plugs into start-up: the main screen, the top bar, and the command
// line's choice of restaurant.
GameApp::Hooks ShippedHooks(const GameOptions& options);

// The start hook: makes the game's first objects in `app`.
void StartGame(engine::App& app, const GameOptions& options, GameApp::Hooks hooks);

// --check-config needs no backend: run it before any App starts one.
int RunConfigCheckOnly(const engine::AppOptions& options, std::ostream& out);
