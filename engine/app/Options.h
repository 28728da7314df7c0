#pragma once
// The command line of diner. Parsing never exits or prints: it answers the options or a
// one-line error, and main prints it with the usage.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

enum class Backend { Window, Offscreen, Headless };

// The highest restaurant number --level accepts.
inline constexpr int kMaxLevel = 8;

struct AppOptions {
  Backend backend = Backend::Window;
  std::optional<double> seconds;  // --seconds S: stop after S seconds of game time
  std::optional<int64_t> frames;  // --frames N: stop after N frames
  double dt = 1.0 / 60.0;         // --dt: virtual clock step (headless and offscreen)
  bool dtGiven = false;
  std::optional<uint64_t> seed;               // --seed N
  std::string dataDir;                        // --data-dir DIR; empty: the per-user folder
  std::string assetsDir;                      // --assets DIR; empty: the build's assets folder
  int windowWidth = 540, windowHeight = 960;  // --window WxH
  std::string screenshot;                     // --screenshot FILE.png
  std::optional<int> level;                   // --level N: the restaurant to play, 1 to kMaxLevel
  // Options the engine only carries for the game's start-up.
  bool autoplay = false;
  bool report = false;
  bool checkConfig = false;
  bool help = false;  // --help / -h
};

struct ParseResult {
  std::optional<AppOptions> options;  // none on error
  std::string error;                  // one line, without the usage
};

// `args` excludes the program name.
ParseResult ParseCommandLine(std::span<const std::string_view> args);
ParseResult ParseCommandLine(int argc, const char* const* argv);
// The usage text (several lines, ending in a newline).
std::string UsageText();

}  // namespace engine
