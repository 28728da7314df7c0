/*
 * Reads diner's command line into the engine's options and the game's, and writes the usage text,
 * both from one table of rows. Hook turns the table into the engine's option hook: synopsis and
 * details describe the rows, and the read callback finds the row for a name and lets it store the
 * value. The callback keeps a bare pointer to the options, so the hook must not read into them
 * after they are gone.
 */
#include "app/GameOptions.h"

#include <fmt/format.h>

#include <charconv>
#include <functional>
#include <vector>

namespace {

// The whole of `s` must be a number, with an optional minus: "12x" stops at the x, "+3" and " 3"
// fail at the first character, and a number too large for int sets ec. These give none, as an
// empty string does.
std::optional<int> WholeNumber(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// One option: its name, the name of its value (none for a flag) with what a missing value
// says, its usage text, and how it is read into the options (an error line, or empty).
struct Row {
  std::string name, valueName, needs, help;
  std::function<std::string(GameOptions& o, std::string_view value)> read;
};

// The reader holds a member pointer, not an options object, so one static row serves whichever
// GameOptions is passed in.
auto Flag(bool GameOptions::*field) {
  return [field](GameOptions& o, std::string_view) {
    o.*field = true;
    return std::string();
  };
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"--level", "N", "a restaurant number",
       fmt::format("play restaurant N (1 to {}): a new player starts there, a saved\ngame is moved there",
                   kLevelCount),
       [](GameOptions& o, std::string_view v) -> std::string {
         const std::optional<int> n = WholeNumber(v);
         // The empty optional is tested first, so *n is read only when there is a number. With
         // kLevelCount at 8, "0", "9" and "3a" get the same message and o.level stays as it was.
         if (!n || *n < 1 || *n > kLevelCount)
           return fmt::format("--level needs a restaurant number from 1 to {}, not '{}'", kLevelCount, v);
         o.level = *n;
         return {};
       }},
      {"--autoplay", "", "", "a player policy plays the game", Flag(&GameOptions::autoplay)},
      {"--report", "", "", "print one JSON summary at the end", Flag(&GameOptions::report)},
      {"--check-config", "", "", "load the config tables, print the report and exit",
       Flag(&GameOptions::checkConfig)},
      {"--timeline", "FILE.jsonl", "a file name",
       "one JSON line per simulated minute: restaurant, gold,\ngold credited so far, income per minute",
       [](GameOptions& o, std::string_view v) -> std::string {
         if (v.empty()) return "--timeline needs a file name";
         o.timeline = std::string(v);
         return {};
       }},
      {"--ads", "OUTCOME", "fill, nofill, fail or skip",
       "how the local test adverts end: fill (watched to the end, the\ndefault), nofill, fail or skip",
       [](GameOptions& o, std::string_view v) -> std::string {
         if (!ParseAdOutcome(v, o.ads))
           return fmt::format("--ads needs fill, nofill, fail or skip, not '{}'", v);
         return {};
       }},
      {"--battery-saver", "", "",
       "draw at most 30 frames a second in the window (the settings\npage's switch does the same)",
       Flag(&GameOptions::batterySaver)},
      {"--full-redraw", "", "",
       "draw every frame whole in the window (by default only what\nchanged since the last frame is drawn "
       "again)",
       Flag(&GameOptions::fullRedraw)},
  };
  return rows;
}

// The engine's hook over the rows, reading into `into`.
engine::OptionHook Hook(GameOptions* into) {
  engine::OptionHook hook;
  for (const Row& r : Rows()) {
    // The level row gives "--level N" here and "[--level N]" in the synopsis; --report, which has
    // no value name, gives "[--report]".
    const std::string written = r.valueName.empty() ? r.name : r.name + " " + r.valueName;
    hook.synopsis.push_back("[" + written + "]");
    hook.details.emplace_back(written, r.help);
  }
  hook.read = [into](engine::ExtraOption& option) {
    engine::OptionAnswer answer;
    for (const Row& r : Rows()) {
      if (option.name != r.name) continue;
      // Set before the value is looked at, so a bad or absent value comes back as this option's
      // own error and not as an unknown name.
      answer.known = true;
      if (r.valueName.empty()) {
        if (option.inlineValue) answer.error = fmt::format("{} takes no value", r.name);
        if (answer.error.empty() && into) answer.error = r.read(*into, {});
      } else if (const std::optional<std::string_view> value = option.takeValue()) {
        if (into) answer.error = r.read(*into, *value);
      } else {
        answer.error = fmt::format("{} needs {}", r.name, r.needs);
      }
      break;
    }
    return answer;
  };
  return hook;
}

}  // namespace

CommandLineResult ParseGameCommandLine(std::span<const std::string_view> args) {
  GameOptions game;
  const engine::OptionHook hook = Hook(&game);
  engine::ParseResult parsed = engine::ParseCommandLine(args, &hook);
  if (!parsed.options) return {std::nullopt, parsed.error};
  return {CommandLine{*parsed.options, game}, {}};
}

CommandLineResult ParseGameCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  // The views point into argv and copy nothing. A count of zero or less leaves the list empty.
  for (int i = 0; i < argc; ++i) args.emplace_back(argv[i]);
  return ParseGameCommandLine(std::span<const std::string_view>(args));
}

std::string GameUsageText() {
  const engine::OptionHook hook = Hook(nullptr);
  return engine::UsageText(&hook);
}
