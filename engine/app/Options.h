#pragma once
// The engine's part of the command line of diner. Parsing never exits or prints: it
// answers the options or a one-line error, and main prints it with the usage. Options the
// engine does not know go to the game's OptionHook, which reads them in the same pass and
// adds them to the usage.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class Backend { Window, Offscreen, Headless };

// The bounds of --dt, in seconds.
inline constexpr double kMinDt = 0.0001;
inline constexpr double kMaxDt = 1.0;

struct AppOptions {
  Backend backend = Backend::Window;
  std::optional<double> seconds;  // --seconds S: stop after S seconds of game time
  std::optional<int64_t> frames;  // --frames N: stop after N frames
  double dt = 1.0 / 60.0;         // --dt: virtual clock step (headless and offscreen), kMinDt to kMaxDt
  bool dtGiven = false;
  std::optional<uint64_t> seed;               // --seed N
  std::string dataDir;                        // --data-dir DIR; empty: the per-user folder
  std::string assetsDir;                      // --assets DIR; empty: the build's assets folder
  int windowWidth = 540, windowHeight = 960;  // --window WxH
  std::string screenshot;                     // --screenshot FILE.png
  // --safe-area T,B: pixels at the top and bottom of the window that a display cut-out or
  // the system's bars cover; the user interface keeps its bars clear of them. Without it,
  // what the platform reports (nothing on a desktop).
  std::optional<std::pair<int, int>> safeArea;
  bool help = false;  // --help / -h
};

// A "--name" option the engine does not know, as the hook sees it.
struct ExtraOption {
  std::string_view name;                        // without any "=value"
  std::optional<std::string_view> inlineValue;  // from "--name=value"
  // The value: inlineValue, else the next argument (consumed); none at the end of the line.
  std::function<std::optional<std::string_view>()> takeValue;
};

// What the hook made of an option: not one of its own (the parser then fails with
// "unknown option"), read, or read with a one-line error.
struct OptionAnswer {
  bool known = false;
  std::string error;
};

// The game's options.
struct OptionHook {
  std::function<OptionAnswer(ExtraOption&)> read;
  // Usage: items of the synopsis ("[--speed N]"), then entries of the list below it, each
  // the option as written and its text ("\n" in the text goes on under it).
  std::vector<std::string> synopsis;
  std::vector<std::pair<std::string, std::string>> details;
};

struct ParseResult {
  std::optional<AppOptions> options;  // none on error
  std::string error;                  // one line, without the usage
};

// `args` excludes the program name. Without a hook every option the engine does not
// know is an error.
ParseResult ParseCommandLine(std::span<const std::string_view> args, const OptionHook* hook = nullptr);
ParseResult ParseCommandLine(int argc, const char* const* argv, const OptionHook* hook = nullptr);
// The usage text with the hook's options (several lines, ending in a newline).
std::string UsageText(const OptionHook* hook = nullptr);

}  // namespace engine
