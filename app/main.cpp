// Entry point of diner: parses the command line and runs the game once.
#include <SDL.h>  // on Android, names main SDL_main for SDL's activity

#include <cstdio>
#include <iostream>

#include "app/GameOptions.h"
#include "app/GameRun.h"
#include "app/GameStart.h"

int main(int argc, char** argv) {
  const CommandLineResult parsed = ParseGameCommandLine(argc - 1, argv + 1);
  if (!parsed.options) {
    std::fprintf(stderr, "diner: %s\n%s", parsed.error.c_str(), GameUsageText().c_str());
    return 2;
  }
  const CommandLine& line = *parsed.options;
  if (line.app.help) {
    std::fputs(GameUsageText().c_str(), stdout);
    return 0;
  }
  if (line.game.checkConfig) return RunConfigCheckOnly(line.app, std::cout);
  GameRun run(line.app, line.game, std::cout);
  if (!run.Init()) {
    std::fprintf(stderr, "diner: %s\n", run.error().c_str());
    return 1;
  }
  return run.Run();
}
