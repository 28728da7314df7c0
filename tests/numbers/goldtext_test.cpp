/*
 * Checks GetGameGoldText in two ways: a table with numbers around the changes of unit, and random
 * numbers compared with a slower calculation that divides by 1000 step by step. Both calculations
 * get the same text, so a wrong unit or a rounded digit shows as a mismatch. The fixed seed makes
 * a failure repeatable.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/numbers/BigDecimal.h"

namespace {

std::string Pow10(size_t n) { return "1" + std::string(n, '0'); }

// The money text worked out step by step with the number's own arithmetic, as the rules
// define it: divide by 1000 while at least 1000, then keep two decimals of the mantissa.
std::string GoldTextByDivision(BigDecimal n) {
  int index = 0;
  while (n >= 1000) {
    n = n / 1000;
    ++index;
  }
  // 12345 leaves the loop as 12.345; times 100 and cut to its integer part it is 1234, so the
  // mantissa is 12.34 and never rounds up.
  const float mantissa = static_cast<float>((n * 100).GetIntPart().toInt()) / 100.0f;
  if (index == 0) return std::to_string(static_cast<int>(mantissa));
  const char* units[] = {"", "K", "M", "B", "T"};
  if (index <= 4) return fmt::format("{}{}", mantissa, units[index]);
  // Index 5 gives "aa" and 679 gives "zy" (674 / 26 = 25, 674 % 26 = 24); 10^2040 reaches index
  // 680.
  if (index >= 680) return "MAX";
  return fmt::format("{}{}{}", mantissa, static_cast<char>('a' + (index - 5) / 26),
                     static_cast<char>('a' + (index - 5) % 26));
}

TEST(GoldText, EveryTierBoundary) {
  struct Case {
    std::string number;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"0", "0"},
      {"0.99", "0"},
      {"999", "999"},
      {"999.99", "999"},
      {"0999.5", "999"},
      {"1000", "1K"},
      {"1500", "1.5K"},
      {"12345", "12.34K"},
      {"100100", "100.1K"},
      {"999999", "999.99K"},
      {"1000000", "1M"},
      {"1999999", "1.99M"},
      {"1000000000", "1B"},
      {"1000000000000", "1T"},
      {"999999999999999.999", "999.99T"},
      {Pow10(15), "1aa"},
      {Pow10(18), "1ab"},
      {Pow10(90), "1az"},
      {Pow10(93), "1ba"},
      {"25" + std::string(92, '0'), "2.5ba"},
      {Pow10(2037), "1zy"},
      {std::string(2040, '9'), "999.99zy"},
      {Pow10(2040), "MAX"},
      {Pow10(3000), "MAX"},
      {"+1500", "1.5K"},
      // negatives show their integer text
      {"-0.5", "0"},
      {"-1234.56", "-1234"},
      {"-" + Pow10(20), "-" + Pow10(20)},
      // not a number
      {"abc", "0"},
      {"1e20", "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetGameGoldText(BigDecimal(c.number)), c.want) << c.number;
}

TEST(GoldText, AgreesWithStepwiseDivision) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> digit(0, 9), len(1, 2060), fracLen(0, 5);
  for (int i = 0; i < 60; ++i) {
    // The first digit is 1 to 9, so the drawn length is the number's true size; lengths above 2040
    // reach "MAX".
    std::string s(1, static_cast<char>('1' + digit(rng) % 9));
    for (int n = len(rng); n > 1; --n) s += static_cast<char>('0' + digit(rng));
    if (int f = fracLen(rng); f > 0) {
      s += '.';
      for (; f > 0; --f) s += static_cast<char>('0' + digit(rng));
    }
    EXPECT_EQ(GetGameGoldText(BigDecimal(s)), GoldTextByDivision(BigDecimal(s))) << s.size() << " digits";
  }
}

}  // namespace
