// Entry point of diner: parses the command line, sets up the App and runs it.
#include <cstdio>
#include <iostream>

#include "app/GameStart.h"
#include "engine/app/App.h"
#include "engine/app/Options.h"

int main(int argc, char** argv) {
  engine::ParseResult parsed = engine::ParseCommandLine(argc - 1, argv + 1);
  if (!parsed.options) {
    std::fprintf(stderr, "diner: %s\n%s", parsed.error.c_str(), engine::UsageText().c_str());
    return 2;
  }
  if (parsed.options->help) {
    std::fputs(engine::UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options->checkConfig) return RunConfigCheckOnly(*parsed.options, std::cout);
  engine::App app(*parsed.options);
  if (!app.Init()) {
    std::fprintf(stderr, "diner: %s\n", app.error().c_str());
    return 1;
  }
  if (int code = RegisterGame(app, std::cout); code >= 0) return code;
  return app.Run();
}
