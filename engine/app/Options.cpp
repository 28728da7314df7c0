/*
 * Turns the command line into an AppOptions or a one-line error, and builds the usage text. One
 * pass walks the arguments: an engine option checks and stores its value, a "--" name the engine
 * lacks goes to the hook, and the first error ends the parse. Conflicts between options are
 * checked after the loop, so their order on the line does not matter; a repeated option keeps its
 * last value. The usage tables are separate from the parser's branches, so a new engine option has
 * to be added to kSynopsis, kDetails and ParseCommandLine.
 */
#include "engine/app/Options.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

namespace engine {
namespace {

// The whole text must be a finite number: "1.5s" stops before the end and fails, and so do "inf"
// and "nan", which from_chars itself accepts.
std::optional<double> ParseDouble(std::string_view s) {
  double v = 0.0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The whole text must be a decimal number that fits T, so overflow gives none. A minus sign is
// read only for signed types: "-1" fails for the uint64_t of --seed, but parses for the others and
// is left to their range checks.
template <class T>
std::optional<T> ParseInt(std::string_view s) {
  T v{};
  if (s.empty() || s.front() == '+') return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// The root folder however it is written ("/", "//", "/tmp/..", a link to it): the game
// would put its files, and its damaged ones moved aside, at the top of the file system.
bool IsRootFolder(std::string_view dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path written(dir);
  // Works on the text alone, so "/tmp/.." becomes "/" without following links.
  const fs::path lexical = fs::absolute(written, ec).lexically_normal();
  if (!ec && lexical == lexical.root_path()) return true;
  // Follows links in the part of the path that exists, so a folder not created yet raises no
  // error. If this fails, the path does not count as the root.
  const fs::path resolved = fs::weakly_canonical(written, ec);
  return !ec && resolved == resolved.root_path();
}

// Ignores case and needs at least one character before the extension: "a.PNG" passes, ".png" alone
// does not.
bool EndsWithPng(std::string_view s) {
  if (s.size() < 5) return false;
  std::string ext(s.substr(s.size() - 4));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".png";
}

// The engine's part of the usage, in its place before the game's.
const std::vector<std::string> kSynopsis = {"[--headless | --offscreen]",
                                            "[--seconds S | --frames N]",
                                            "[--dt SECONDS]",
                                            "[--seed N]",
                                            "[--data-dir DIR]",
                                            "[--assets DIR]",
                                            "[--window WxH]",
                                            "[--screenshot FILE.png]",
                                            "[--safe-area T,B]"};
const std::vector<std::pair<std::string, std::string>> kDetails = {
    {"--headless", "no drawing; a virtual clock steps --dt per frame, no waiting"},
    {"--offscreen",
     "software drawing into a surface; no display needed (1 second\n"
     "of frames unless --seconds or --frames says otherwise)"},
    {"--seconds S", "stop after S seconds of game time (S > 0)"},
    {"--frames N", "stop after N frames (N > 0)"},
    {"--dt SECONDS", "virtual clock step, 0.0001 <= SECONDS <= 1 (default 1/60)"},
    {"--seed N", "seed of the random generator, for a reproducible run"},
    {"--data-dir DIR", "where the save file, preferences and log go (not the root folder)"},
    {"--assets DIR", "the assets folder"},
    {"--window WxH", "window or surface size in pixels"},
    {"--screenshot F", "write the last drawn frame to F (.png) when the run ends"},
    {"--safe-area T,B",
     "pixels at the top and bottom that a display cut-out covers\n(the bars stay clear of them)"},
};

// Writes one entry with its text starting at column 19; each further line of the text is indented
// to the same column.
void AppendDetail(std::string& out, const std::string& option, const std::string& text) {
  constexpr size_t kTextColumn = 19;
  std::string line = "  " + option;
  // "--seed N" with its two leading spaces is 10 characters and is padded to 19; an option too
  // long for the column still gets one space before its text.
  line.resize(std::max(kTextColumn, line.size() + 1), ' ');
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    // On the last line `end` is npos, and substr cuts the oversized length to what remains.
    out += line + text.substr(start, end - start) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
    line.assign(kTextColumn, ' ');
  }
}

}  // namespace

std::string UsageText(const OptionHook* hook) {
  // The synopsis wraps under the program name.
  const std::string head = "usage: diner ", indent(head.size(), ' ');
  constexpr size_t kWidth = 85;
  std::vector<std::string> items = kSynopsis;
  if (hook) items.insert(items.end(), hook->synopsis.begin(), hook->synopsis.end());
  std::string out, line = head;
  for (const std::string& item : items) {
    // The first test asks whether the line already holds an item, so one wider than the limit gets
    // a line to itself rather than an empty line before it. The first three engine items fill the
    // head's 13 columns up to 81; "[--seed N]" would make 92, past 85, and wraps.
    if (line.size() > indent.size() && line.size() + 1 + item.size() > kWidth) {
      out += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += item;
  }
  out += line + "\n";
  for (const auto& [option, text] : kDetails) AppendDetail(out, option, text);
  if (hook)
    for (const auto& [option, text] : hook->details) AppendDetail(out, option, text);
  AppendDetail(out, "--help", "this text");
  return out;
}

// Converts every entry from argv[0] on, so the caller must step past the program name first.
ParseResult ParseCommandLine(int argc, const char* const* argv, const OptionHook* hook) {
  std::vector<std::string_view> args;
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseCommandLine(std::span<const std::string_view>(args), hook);
}

// The views in `args` need to live only for the call, because the folder and file names are copied
// into strings.
ParseResult ParseCommandLine(std::span<const std::string_view> args, const OptionHook* hook) {
  AppOptions o;
  bool headless = false, offscreen = false;
  auto fail = [](std::string msg) { return ParseResult{std::nullopt, std::move(msg)}; };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::string_view name = arg, inlineValue;
    bool hasInline = false;
    if (arg.starts_with("--")) {
      // Splits at the first '=', so a value may hold more of them: "--data-dir=a=b" gives the
      // folder "a=b".
      if (size_t eq = arg.find('='); eq != std::string_view::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
        hasInline = true;
      }
    }
    // Fetches the option's value: "--opt=value" or the next argument.
    std::string_view value;
    // Moves the loop index past a separate value, so call it once per option. The next argument is
    // taken whatever it looks like: "--seconds --headless" fails on the value "--headless" and
    // does not switch drawing off.
    auto takeValue = [&]() -> bool {
      if (hasInline) {
        value = inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      value = args[++i];
      return true;
    };
    // Returns a result only on error, which the check at the end of the loop body passes on.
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
    } else if (name == "--help" || name == "-h") {
      // Parsing goes on after this, so a bad option elsewhere on the line still gives an error in
      // place of the help.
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
      // Below a tenth of a millisecond a run would take for ever to reach its --seconds.
      auto v = ParseDouble(value);
      if (!v || *v < kMinDt || *v > kMaxDt)
        return fail(fmt::format("--dt needs seconds from {} to {}, not '{}'", kMinDt, kMaxDt, value));
      o.dt = *v;
      // Kept apart from dt, whose default could not be told from a typed value.
      o.dtGiven = true;
    } else if (name == "--seed") {
      if (!takeValue()) return fail("--seed needs a value");
      auto v = ParseInt<uint64_t>(value);
      // Zero is a valid seed, so only a failed parse is refused.
      if (!v) return fail(fmt::format("--seed needs a whole number from 0 up, not '{}'", value));
      o.seed = *v;
    } else if (name == "--data-dir" || name == "--assets") {
      if (!takeValue()) return fail(fmt::format("{} needs a folder", name));
      if (value.empty()) return fail(fmt::format("{} needs a folder, not an empty name", name));
      if (name == "--data-dir" && IsRootFolder(value))
        return fail(
            fmt::format("--data-dir needs a folder of the game's own, not the root folder '{}'", value));
      (name == "--data-dir" ? o.dataDir : o.assetsDir) = std::string(value);
    } else if (name == "--window") {
      if (!takeValue()) return fail("--window needs a size such as 540x960");
      // Without a separator both sizes stay empty and reach the same error as a bad number.
      // "540x960x2" fails too, since "960x2" is not a whole number.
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
    } else if (name == "--safe-area") {
      if (!takeValue()) return fail("--safe-area needs TOP,BOTTOM in pixels such as 80,40");
      size_t comma = value.find(',');
      std::optional<int> top, bottom;
      if (comma != std::string_view::npos) {
        top = ParseInt<int>(value.substr(0, comma));
        bottom = ParseInt<int>(value.substr(comma + 1));
      }
      if (!top || !bottom || *top < 0 || *bottom < 0 || *top > 8192 || *bottom > 8192)
        return fail(fmt::format("--safe-area needs TOP,BOTTOM, each 0 to 8192 pixels, not '{}'", value));
      o.safeArea = std::make_pair(*top, *bottom);
    } else if (name == "--screenshot") {
      if (!takeValue()) return fail("--screenshot needs a file name");
      if (!EndsWithPng(value))
        return fail(fmt::format("--screenshot needs a file name ending in .png, not '{}'", value));
      o.screenshot = std::string(value);
    } else {
      // Starts as not known, so without a hook, or for a word without "--", the parse ends in
      // "unknown option".
      OptionAnswer answer;
      if (hook && hook->read && arg.starts_with("--")) {
        // takeValue refers to this iteration's locals and can advance the loop index, so the hook
        // must not keep `extra` for use after read returns.
        ExtraOption extra{name, hasInline ? std::optional(inlineValue) : std::nullopt,
                          [&]() -> std::optional<std::string_view> {
                            if (!takeValue()) return std::nullopt;
                            return value;
                          }};
        answer = hook->read(extra);
      }
      if (!answer.known) return fail(fmt::format("unknown option '{}'", arg));
      if (!answer.error.empty()) return fail(answer.error);
    }
    if (err) return *err;
  }

  if (headless && offscreen) return fail("--headless and --offscreen cannot be used together");
  if (o.seconds && o.frames) return fail("--seconds and --frames cannot be used together");
  if (headless) o.backend = Backend::Headless;
  if (offscreen) o.backend = Backend::Offscreen;
  // Headless draws nothing, so there would be no last frame to write.
  if (headless && !o.screenshot.empty())
    return fail("--screenshot needs drawing: use it with --offscreen or the window, not --headless");
  return ParseResult{o, {}};
}

}  // namespace engine
