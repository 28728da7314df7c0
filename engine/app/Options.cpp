#include "engine/app/Options.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace engine {
namespace {

std::optional<double> ParseDouble(std::string_view s) {
  double v = 0.0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

template <class T>
std::optional<T> ParseInt(std::string_view s) {
  T v{};
  if (s.empty() || s.front() == '+') return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

bool EndsWithPng(std::string_view s) {
  if (s.size() < 5) return false;
  std::string ext(s.substr(s.size() - 4));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png";
}

}  // namespace

std::string UsageText() {
  return "usage: diner [--headless | --offscreen] [--seconds S | --frames N] [--dt SECONDS]\n"
         "             [--seed N] [--data-dir DIR] [--assets DIR] [--window WxH]\n"
         "             [--screenshot FILE.png] [--level N] [--autoplay] [--report]\n"
         "             [--check-config]\n"
         "  --headless       no drawing; a virtual clock steps --dt per frame, no waiting\n"
         "  --offscreen      software drawing into a surface; no display needed (1 second\n"
         "                   of frames unless --seconds or --frames says otherwise)\n"
         "  --seconds S      stop after S seconds of game time (S > 0)\n"
         "  --frames N       stop after N frames (N > 0)\n"
         "  --dt SECONDS     virtual clock step, 0 < SECONDS <= 1 (default 1/60)\n"
         "  --seed N         seed of the random generator, for a reproducible run\n"
         "  --data-dir DIR   where the save file, preferences and log go\n"
         "  --assets DIR     the assets folder\n"
         "  --window WxH     window or surface size in pixels\n"
         "  --screenshot F   write the last drawn frame to F (.png) when the run ends\n"
         "  --level N        play restaurant N (1 to 8): a new player starts there, a saved\n"
         "                   game is moved there\n"
         "  --autoplay       a player policy plays the game\n"
         "  --report         print one JSON summary at the end\n"
         "  --check-config   load the config tables, print the report and exit\n"
         "  --help           this text\n";
}

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseCommandLine(std::span<const std::string_view>(args));
}

ParseResult ParseCommandLine(std::span<const std::string_view> args) {
  AppOptions o;
  bool headless = false, offscreen = false;
  auto fail = [](std::string msg) { return ParseResult{std::nullopt, std::move(msg)}; };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg, inlineValue;
    bool hasInline = false;
    if (arg.starts_with("--")) {
      if (size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
        hasInline = true;
      }
    }
    // Fetches the option's value: "--opt=value" or the next argument.
    std::string_view value;
    auto takeValue = [&]() -> bool {
      if (hasInline) {
        value = inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    auto flag = [&](bool& target) -> std::optional<ParseResult> {
      if (hasInline) return fail(fmt::format("{} takes no value", name));
      target = true;
      return std::nullopt;
    };
    std::optional<ParseResult> err;

    if (name == "--headless") {
      err = flag(headless);
    } else if (name == "--offscreen") {
      err = flag(offscreen);
    } else if (name == "--autoplay") {
      err = flag(o.autoplay);
    } else if (name == "--report") {
      err = flag(o.report);
    } else if (name == "--check-config") {
      err = flag(o.checkConfig);
    } else if (name == "--help" || name == "-h") {
      o.help = true;
    } else if (name == "--seconds") {
      if (!takeValue()) return fail("--seconds needs a value");
      auto v = ParseDouble(value);
      if (!v || *v <= 0.0)
        return fail(fmt::format("--seconds needs a number of seconds above 0, not '{}'", value));
      o.seconds = *v;
    } else if (name == "--frames") {
      if (!takeValue()) return fail("--frames needs a value");
      auto v = ParseInt<int64_t>(value);
      if (!v || *v <= 0) return fail(fmt::format("--frames needs a whole number above 0, not '{}'", value));
      o.frames = *v;
    } else if (name == "--dt") {
      if (!takeValue()) return fail("--dt needs a value");
      auto v = ParseDouble(value);
      if (!v || *v <= 0.0 || *v > 1.0)
        return fail(fmt::format("--dt needs seconds above 0 and at most 1, not '{}'", value));
      o.dt = *v;
      o.dtGiven = true;
    } else if (name == "--seed") {
      if (!takeValue()) return fail("--seed needs a value");
      auto v = ParseInt<uint64_t>(value);
      if (!v) return fail(fmt::format("--seed needs a whole number from 0 up, not '{}'", value));
      o.seed = *v;
    } else if (name == "--data-dir" || name == "--assets") {
      if (!takeValue()) return fail(fmt::format("{} needs a folder", name));
      if (value.empty()) return fail(fmt::format("{} needs a folder, not an empty name", name));
      (name == "--data-dir" ? o.dataDir : o.assetsDir) = std::string(value);
    } else if (name == "--window") {
      if (!takeValue()) return fail("--window needs a size such as 540x960");
      size_t x = value.find_first_of("xX");
      std::optional<int> w, h;
      if (x != std::string_view::npos) {
        w = ParseInt<int>(value.substr(0, x));
        h = ParseInt<int>(value.substr(x + 1));
      }
      if (!w || !h || *w < 16 || *h < 16 || *w > 8192 || *h > 8192)
        return fail(fmt::format("--window needs WIDTHxHEIGHT, each 16 to 8192, not '{}'", value));
      o.windowWidth = *w;
      o.windowHeight = *h;
    } else if (name == "--level") {
      if (!takeValue()) return fail("--level needs a restaurant number");
      auto v = ParseInt<int>(value);
      if (!v || *v < 1 || *v > kMaxLevel)
        return fail(
            fmt::format("--level needs a restaurant number from 1 to {}, not '{}'", kMaxLevel, value));
      o.level = *v;
    } else if (name == "--screenshot") {
      if (!takeValue()) return fail("--screenshot needs a file name");
      if (!EndsWithPng(value))
        return fail(fmt::format("--screenshot needs a file name ending in .png, not '{}'", value));
      o.screenshot = std::string(value);
    } else {
      return fail(fmt::format("unknown option '{}'", arg));
    }
    if (err) return *err;
  }

  if (headless && offscreen) return fail("--headless and --offscreen cannot be used together");
  if (o.seconds && o.frames) return fail("--seconds and --frames cannot be used together");
  if (headless) o.backend = Backend::Headless;
  if (offscreen) o.backend = Backend::Offscreen;
  if (headless && !o.screenshot.empty())
    return fail("--screenshot needs drawing: use it with --offscreen or the window, not --headless");
  return ParseResult{o, {}};
}

}  // namespace engine
