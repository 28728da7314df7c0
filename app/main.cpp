// Entry point of diner: parses the command line, sets up the App and runs it.
#include <cstdio>

#include "engine/app/App.h"
#include "engine/app/Options.h"

namespace {

// The game's start-up plugs in here: it may register a start hook (GameApp and the first
// scene), an end hook (the --report summary) and handle --check-config and --autoplay
// from app.options(). Answers an exit code to stop before the first frame, or -1 to run.
int RegisterGame(engine::App& /*app*/) { return -1; }

}  // namespace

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
  engine::App app(*parsed.options);
  if (!app.Init()) {
    std::fprintf(stderr, "diner: %s\n", app.error().c_str());
    return 1;
  }
  if (int code = RegisterGame(app); code >= 0) return code;
  return app.Run();
}
