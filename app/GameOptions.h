#pragma once
// The game's options on diner's command line, read in the same pass as the engine's: the
// engine's parser hands every "--name" it does not know to the game. Adding an option is a
// field here and a row in GameOptions.cpp.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/app/Options.h"
#include "game/services/AdProvider.h"

// The restaurants of the shipped level table, the range of --level.
inline constexpr int kLevelCount = 8;

struct GameOptions {
  std::optional<int> level;         // --level N: the restaurant to play, 1 to kLevelCount
  bool autoplay = false;            // --autoplay
  bool report = false;              // --report
  bool checkConfig = false;         // --check-config
  std::string timeline;             // --timeline FILE.jsonl: one line per simulated minute; empty: none
  AdOutcome ads = AdOutcome::fill;  // --ads fill|nofill|fail|skip: how the local adverts end
  bool batterySaver = false;        // --battery-saver: 30 frames a second, whatever the settings say
  bool fullRedraw = false;          // --full-redraw: every frame drawn whole in the window
};

// The whole command line.
struct CommandLine {
  engine::AppOptions app;
  GameOptions game;
};

struct CommandLineResult {
  std::optional<CommandLine> options;  // none on error
  std::string error;                   // one line, without the usage
};

// `args` excludes the program name.
CommandLineResult ParseGameCommandLine(std::span<const std::string_view> args);
CommandLineResult ParseGameCommandLine(int argc, const char* const* argv);
// The usage text of diner, the engine's options and the game's.
std::string GameUsageText();
