// diner's command line as the executable reads it: the engine's options and the game's in
// one pass, the game's errors, and a usage that lists what the README lists.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/GameOptions.h"
#include "support/GameFolder.h"

namespace {

// The arguments begin with the first option; no program name is expected in front.
CommandLineResult Parse(std::vector<std::string_view> args) {
  return ParseGameCommandLine(std::span<const std::string_view>(args));
}

// The bracketed items of a synopsis ("[--seed N]", "[--headless | --offscreen]").
std::set<std::string> Items(const std::string& text) {
  std::set<std::string> out;
  // Each item runs from "[--" through the next "]": for "[--seed N]" at 0 the bracket is at 9,
  // giving length 10. The set drops order and repeats, so two synopses compare by content.
  for (size_t at = text.find("[--"); at != std::string::npos; at = text.find("[--", at + 1))
    out.insert(text.substr(at, text.find(']', at) + 1 - at));
  return out;
}

TEST(GameCommandLine, ReadsTheEnginesAndTheGamesOptionsInOnePass) {
  // Mixes engine and game options in no particular order and gives values both as "--level=5" and
  // as a separate argument, so neither parser may stop at the other's options.
  auto r = Parse({"--autoplay", "--offscreen", "--level=5", "--frames", "12", "--report", "--seed", "42",
                  "--check-config", "--window", "320x240", "--ads", "skip"});
  // Must stop the test on failure, since the next line dereferences the result; the parser's error
  // is printed as the reason.
  ASSERT_TRUE(r.options) << r.error;
  const CommandLine& o = *r.options;
  EXPECT_EQ(o.app.backend, engine::Backend::Offscreen);
  EXPECT_EQ(o.app.frames, 12);
  EXPECT_EQ(o.app.seed, 42u);
  EXPECT_EQ(o.app.windowWidth, 320);
  EXPECT_EQ(o.game.level, 5);
  EXPECT_TRUE(o.game.autoplay && o.game.report && o.game.checkConfig);
  EXPECT_EQ(o.game.ads, AdOutcome::skip);

  const CommandLine none = *Parse({}).options;
  // An absent level reads as false here, so leaving the option out can be told apart from choosing
  // a restaurant.
  EXPECT_FALSE(none.game.level || none.game.autoplay || none.game.report || none.game.checkConfig);
  EXPECT_EQ(none.game.ads, AdOutcome::fill);
}

TEST(GameCommandLine, BadGameOptionsGiveOneLineErrors) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // A missing value and a bad value differ: the bad one is quoted at the end of the message, and
  // for --level the permitted range is added. A flag given a value with "=" is refused whatever
  // the value is.
  const Case cases[] = {
      {{"--report=yes"}, "--report takes no value"},
      {{"--autoplay=1"}, "--autoplay takes no value"},
      {{"--check-config=x"}, "--check-config takes no value"},
      {{"--level"}, "--level needs a restaurant number"},
      {{"--level", "0"}, "--level needs a restaurant number from 1 to 8, not '0'"},
      {{"--ads"}, "--ads needs fill, nofill, fail or skip"},
      {{"--ads=maybe"}, "--ads needs fill, nofill, fail or skip, not 'maybe'"},
      {{"--bogus"}, "unknown option '--bogus'"},
      // The engine's checks still hold around the game's options.
      {{"--level", "2", "--headless", "--offscreen"}, "--headless and --offscreen cannot be used together"},
  };
  for (const Case& c : cases) {
    const CommandLineResult r = Parse(c.args);
    // Prints the expected message, which identifies the failing row.
    EXPECT_FALSE(r.options) << c.error;
    EXPECT_EQ(r.error, c.error);
  }
}

TEST(GameCommandLine, BatterySaverIsAFlagOffUnlessGiven) {
  const CommandLineResult on = Parse({"--battery-saver", "--seconds", "3"});
  ASSERT_TRUE(on.options) << on.error;
  EXPECT_TRUE(on.options->game.batterySaver);
  // Shows that the flag did not take the following argument as its value.
  EXPECT_EQ(on.options->app.seconds, 3.0);
  EXPECT_FALSE(Parse({"--seconds", "3"}).options->game.batterySaver);
  EXPECT_EQ(Parse({"--battery-saver=on"}).error, "--battery-saver takes no value");
}

TEST(GameCommandLine, FullRedrawIsAFlagOffUnlessGiven) {
  const CommandLineResult on = Parse({"--full-redraw"});
  ASSERT_TRUE(on.options) << on.error;
  EXPECT_TRUE(on.options->game.fullRedraw);
  EXPECT_FALSE(Parse({}).options->game.fullRedraw);
  EXPECT_EQ(Parse({"--full-redraw=1"}).error, "--full-redraw takes no value");
}

TEST(GameCommandLine, TheUsageListsWhatTheReadmeListsAndEveryOptionOnItsLine) {
  const std::string usage = GameUsageText();
  const std::string readme = testsupport::ReadText(DINER_SOURCE_DIR "/README.md");
  // The section is cut at its first bullet, so bracketed options mentioned further down are not
  // collected. Without a bullet, to is npos and the rest of the text is used.
  const size_t from = readme.find("## Command line"), to = readme.find("\n- ", from);
  // Checked before substr, which throws when its start lies past the end of the text.
  ASSERT_NE(from, std::string::npos);
  const std::set<std::string> listed = Items(readme.substr(from, to - from));
  // The synopsis ends where the first indented option line begins; the descriptions after it are
  // checked separately below.
  const std::string synopsis = usage.substr(0, usage.find("\n  --"));
  EXPECT_EQ(Items(synopsis), listed) << usage;
  // rfind with position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(usage.rfind("usage: diner ", 0), 0u);
  EXPECT_TRUE(usage.ends_with("  --help           this text\n")) << usage;
  // Each text starts with a newline so that it matches a whole line from its beginning, including
  // the column where the description starts. The --ads entry ends where its description wraps.
  for (const char* line :
       {"\n  --level N        play restaurant N (1 to 8): a new player starts there, a saved\n"
        "                   game is moved there\n",
        "\n  --autoplay       a player policy plays the game\n",
        "\n  --report         print one JSON summary at the end\n",
        "\n  --check-config   load the config tables, print the report and exit\n",
        "\n  --seed N         seed of the random generator, for a reproducible run\n",
        "\n  --ads OUTCOME    how the local test adverts end: fill (watched to the end, the\n"})
    EXPECT_NE(usage.find(line), std::string::npos) << line;
}

TEST(GameCommandLine, TheLevelRangeIsTheShippedLevelTable) {
  std::ifstream in(DINER_SOURCE_DIR "/assets/GameAssets/Config/level.json");
  // Parsing throws on a file that could not be opened, so a missing table fails the test here.
  const nlohmann::json rows = nlohmann::json::parse(in);
  ASSERT_TRUE(rows.is_array());
  EXPECT_EQ(rows.size(), size_t(kLevelCount));
  // The size alone would accept a table numbered from 0: eight rows would then end in Id 7, not 8.
  EXPECT_EQ(rows.back()["Id"], kLevelCount);
}

}  // namespace
