// List-cell splitting and the strict and lenient number parsers.
#include "game/config/StringExtend.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "game/config/ConfigError.h"

using engine::LogCapture;
using engine::LogLevel;

TEST(StringExtend, StrictAndLenientParsers) {
  struct Case {
    const char* text;
    bool isInt;
    int intValue;
    bool isFloat;
    float floatValue;
  };
  // intValue and floatValue are the lenient results, so they are 0 wherever the strict parser must
  // throw. Spaces around the number and a leading sign are accepted. 2147483648 is one above the
  // int range: as an int it gives 0 and is not clamped, while as a float it is valid.
  const Case cases[] = {
      {"12", true, 12, true, 12.0f},
      {" -7 ", true, -7, true, -7.0f},
      {"+3", true, 3, true, 3.0f},
      {"1.5", false, 0, true, 1.5f},
      {".5", false, 0, true, 0.5f},
      {"2e3", false, 0, true, 2000.0f},
      {"", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"1,5", false, 0, false, 0},
      {"12abc", false, 0, false, 0},
      {"2147483647", true, 2147483647, true, 2147483647.0f},
      {"-2147483648", true, -2147483647 - 1, true, -2147483648.0f},
      {"2147483648", false, 0, true, 2147483648.0f},
      {"1e39", false, 0, false, 0},  // beyond float
      {"nan", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringExtend::ParseIntLenient(c.text), c.intValue);
    EXPECT_EQ(StringExtend::ParseFloatLenient(c.text), c.floatValue);
    if (c.isInt) {
      EXPECT_EQ(StringExtend::ParseIntStrict(c.text), c.intValue);
    } else {
      EXPECT_THROW(StringExtend::ParseIntStrict(c.text), ConfigFormatError);
    }
    if (c.isFloat) {
      EXPECT_EQ(StringExtend::ParseFloatStrict(c.text), c.floatValue);
    } else {
      EXPECT_THROW(StringExtend::ParseFloatStrict(c.text), ConfigFormatError);
    }
  }
}

TEST(StringExtend, ArraysKeepEmptyPiecesAsZero) {
  EXPECT_TRUE(StringExtend::GetIntArray("", ",").empty());
  // An empty or unreadable piece keeps its place, so 4 stays at position 3. Dropping such pieces
  // would shift every value after them.
  EXPECT_EQ(StringExtend::GetIntArray("1,,x,4", ","), (std::vector<int>{1, 0, 0, 4}));
  EXPECT_EQ(StringExtend::GetIntArray("5", ","), (std::vector<int>{5}));
  // The trailing bar leaves one more empty piece, which becomes the final 0.
  EXPECT_EQ(StringExtend::GetIntCommaArray("1|2|", "|"), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(StringExtend::GetFloatArray("1.1,oops,2", ","), (std::vector<float>{1.1f, 0.0f, 2.0f}));
}

TEST(StringExtend, ParseStringStopsAtTheFirstBadEntry) {
  {
    LogCapture log;
    EXPECT_EQ(StringExtend::Simple1ParseString("1,2|3,4"),
              (std::vector<std::pair<int, int>>{{1, 2}, {3, 4}}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  }
  LogCapture log;
  // The separators passed in are ignored: "|" and "," are always used.
  std::function<int(std::string_view)> asInt = [](std::string_view s) {
    return StringExtend::ParseIntStrict(s);
  };
  std::function<float(std::string_view)> asFloat = [](std::string_view s) {
    return StringExtend::ParseFloatStrict(s);
  };
  // "2,x" fails on its second part, so "3,1" is never added although it is well formed. The pair
  // read before the failure is returned, and the error quotes the whole cell.
  auto pairs = StringExtend::ParseString<int, float>("1,0.5|2,x|3,1", ";", ":", asInt, asFloat);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, float>>{{1, 0.5f}}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "解析错误:1,0.5|2,x|3,1"));
  log.Clear();
  // An entry without a comma is an error too, not a pair with 0 as its second half.
  EXPECT_TRUE(StringExtend::Simple1ParseString("7").empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "解析错误:7"));
}

TEST(StringExtend, GetStringJoinsWithoutTrailingSeparator) {
  std::map<int, int> m{{1, 10}, {2, 20}};
  // {0} stands for the key and {1} for the value, and the entries follow the map's key order.
  EXPECT_EQ(StringExtend::GetString(m, "{0}:{1}", ";"), "1:10;2:20");
  EXPECT_EQ(StringExtend::GetString(std::map<int, int>{}, "{0}", ";"), "");
}
