/*
 * Pins down BigDecimal through its text: tables give operands with the exact result expected, and
 * long or random inputs are checked by algebraic identities. Construction keeps the text it was
 * given while arithmetic returns normalised text, so the tests add 0 to an operand when they need
 * its normal form. Text that is not a number counts as zero in arithmetic and ties in comparisons,
 * yet makes the explicit conversions throw. Division and comparison stop at 100 fractional digits,
 * whereas products are checked far beyond that.
 */
#include "game/numbers/BigDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

std::string Zeros(size_t n) { return std::string(n, '0'); }
std::string Threes(size_t n) { return std::string(n, '3'); }

// Operands and result are text so that a case can hold more digits than a built-in number, and so
// that leading zeros, signs and trailing points reach the parser unchanged.
struct OpCase {
  std::string a;
  char op;
  std::string b;
  std::string want;
};

// Any operator other than '+', '-' and '*' divides, so a mistyped one in a table would run as a
// division.
BigDecimal Apply(const BigDecimal& a, char op, const BigDecimal& b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    default:
      return a / b;
  }
}

TEST(BigDecimal, ArithmeticGivesExactNormalisedText) {
  const std::vector<OpCase> cases = {
      // normalisation of sums and differences
      {"1.50", '+', "2.5", "4"},
      {"10", '-', "10.0", "0"},
      {"-3", '+', "3", "0"},
      {"007", '+', "0", "7"},
      {"-0.000", '+', "0", "0"},
      {"+.5", '+', "5.", "5.5"},
      {"0.001", '-', "0.002", "-0.001"},
      {"-5", '+', "3", "-2"},
      {"5", '+', "-7", "-2"},
      {"-5", '-', "-5", "0"},
      {"-1.25", '-', "0.75", "-2"},
      {"999999999999999999999", '+', "1", "1000000000000000000000"},
      {"1000000000000000000000", '-', "0.000000000000000000001",
       "999999999999999999999.999999999999999999999"},
      // products
      {"0.1", '*', "0.2", "0.02"},
      {"1.2300", '*', "1", "1.23"},
      {"100", '*', "0.01", "1"},
      {"-2", '*', "-3", "6"},
      {"-2", '*', "3", "-6"},
      {"2", '*', "-0", "0"},
      {"-0.5", '*', "0", "0"},
      {"123456789012345678901234567890", '*', "987654321098765432109876543210",
       "121932631137021795226185032733622923332237463801111263526900"},
      // quotients: truncated after 100 fractional digits, never rounded
      {"1", '/', "3", "0." + Threes(100)},
      {"-1", '/', "3", "-0." + Threes(100)},
      {"2", '/', "3", "0." + std::string(100, '6')},
      {"10", '/', "4", "2.5"},
      {"-7", '/', "2", "-3.5"},
      {"5000", '/', "1000", "5"},
      {"1", '/', "-8", "-0.125"},
      {"0", '/', "5", "0"},
      {"7.5", '/', "0.25", "30"},
      {"0.0000000001", '/', "100000000000", "0." + Zeros(20) + "1"},
      // below the smallest step
      {("0." + Zeros(100) + "1"), '/', "1", "0"},
      {("0." + Zeros(99) + "1"), '/', "10", "0"},
      {("-0." + Zeros(99) + "1"), '/', "10", "0"},
      // a dividend with more fractional digits than division keeps
      {("0." + Threes(150)), '/', "1", "0." + Threes(100)},
      {"1" + Zeros(60), '/', "1" + Zeros(58), "100"},
  };
  // Results are compared as text, not as values: "4.0" would fail where "4" is wanted, although
  // the two are equal numbers. The message repeats the operands because the loop gives no other
  // hint of which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(Apply(BigDecimal(c.a), c.op, BigDecimal(c.b)).ToString(), c.want)
        << c.a << ' ' << c.op << ' ' << c.b;
  }
}

TEST(BigDecimal, LongProductsStayExact) {
  // (10^17000 - 1)(10^16000 - 1): long enough that unsplit columns would overflow.
  BigDecimal a(std::string(17000, '9')), b(std::string(16000, '9'));
  // Multiplying out the brackets gives 10^33000 - 10^17000 - 10^16000 + 1, so the expected value
  // needs only sums and differences and does not rely on the multiplication under test.
  BigDecimal want =
      BigDecimal("1" + Zeros(33000)) - BigDecimal("1" + Zeros(17000)) - BigDecimal("1" + Zeros(16000)) + 1;
  // Compared as booleans: a failure would print 33000 digits.
  EXPECT_TRUE((a * b).ToString() == want.ToString());
  // The product is a whole multiple of b, so truncating the quotient loses nothing and division
  // must return a exactly.
  EXPECT_TRUE((a * b / b).ToString() == a.ToString());
  // (1 - 10^-17000)(10^16000 - 1) = 10^16000 - 2 + 0.(1000 nines)(15999 zeros)1
  EXPECT_TRUE((BigDecimal("0." + std::string(17000, '9')) * b).ToString() ==
              std::string(15999, '9') + "8." + std::string(1000, '9') + Zeros(15999) + "1");
}

// Long digit runs are scanned several bytes at a time: any byte that is not a digit, at
// any place in the integer or the fraction, must still make the text invalid.
TEST(BigDecimal, EveryNonDigitByteAnywhereInALongRunIsInvalid) {
  // 19 digits on each side of the point put it at index 19, and make each run longer than two
  // 8-byte words.
  const std::string base = std::string(19, '7') + "." + std::string(19, '3');
  ASSERT_TRUE(BigDecimal(base).IsValid());
  // The counter is an int so that it can pass 255 and end the loop; the cast then also yields the
  // bytes above 127, which are negative where char is signed.
  for (int b = 1; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // These bytes can leave the text valid: a digit just changes the number, and a point written
    // at index 19 gives back the base text.
    if ((c >= '0' && c <= '9') || c == '.') continue;
    // Index 0 is left out because '+' or '-' there is a legal sign.
    for (size_t at = 1; at < base.size(); ++at) {
      std::string text = base;
      text[at] = c;
      ASSERT_FALSE(BigDecimal(text).IsValid()) << "byte " << b << " at " << at;
    }
  }
  // A run of digits of every length up to past two words reads as the number it is.
  for (size_t n = 1; n <= 20; ++n) {
    // Adding 1 to n nines carries through every digit and lengthens the number by one: 999 + 1 is
    // 1000. A digit misread anywhere in the run would change the result.
    const std::string nines(n, '9');
    EXPECT_EQ((BigDecimal(nines) + BigDecimal(1)).ToString(), "1" + std::string(n, '0')) << n;
  }
}

TEST(BigDecimal, InvalidOperandGivesZeroAndComparesEqual) {
  const char* invalid[] = {"abc", "1.2.3", "-",   "+",   ".",    "1e5", " 1",
                           "1 ",  "1,000", "+-1", "--1", "0x10", "١"};
  for (const char* text : invalid) {
    BigDecimal bad(text);
    EXPECT_FALSE(bad.IsValid()) << text;
    EXPECT_EQ(bad.ToString(), text) << "text is kept";
    // Division is included on both sides: 7 / bad must give 0 as well, not the divide-by-zero
    // exception, even though the bad operand otherwise acts like a zero result.
    for (char op : {'+', '-', '*', '/'}) {
      EXPECT_EQ(Apply(bad, op, BigDecimal(7)).ToString(), "0") << text << ' ' << op;
      EXPECT_EQ(Apply(BigDecimal(7), op, bad).ToString(), "0") << text << ' ' << op;
    }
    // Equality is not transitive here: an invalid value equals both -5 and 0, which differ from
    // each other. Code that sorts or searches by these operators must therefore keep invalid
    // values out.
    for (const BigDecimal& other : {BigDecimal(-5), BigDecimal(0), BigDecimal("1e5")}) {
      EXPECT_FALSE(bad < other);
      EXPECT_FALSE(bad > other);
      EXPECT_TRUE(bad <= other);
      EXPECT_TRUE(bad >= other);
      EXPECT_TRUE(bad == other);
      EXPECT_FALSE(bad != other);
      EXPECT_TRUE(other == bad);
    }
  }
}

TEST(BigDecimal, DivisionByZeroThrows) {
  // Each spelling has the value zero, so the divisor has to be judged by its digits and not by
  // matching the text "0".
  for (const char* zero : {"0", "0.00", "-0", "+000.0", ".0"}) {
    try {
      (void)(BigDecimal(1) / BigDecimal(zero));
      // Reached only when the division returns. The try block is used in place of a plain throw
      // check so that the message can be compared too.
      ADD_FAILURE() << "no error dividing by " << zero;
    } catch (const DivideByZeroException& e) {
      EXPECT_STREQ(e.what(), "Division By ZERO") << zero;
    }
  }
  try {
    (void)(BigDecimal(1) / BigDecimal());
    ADD_FAILURE() << "no error dividing by an unassigned value";
  } catch (const DivideByZeroException& e) {
    // An unassigned divisor has its own wording, different from that of a written zero, so the two
    // cases cannot share one message.
    EXPECT_STREQ(e.what(), "Divide By ZERO");
  }
}

TEST(BigDecimal, ComparisonsAreNumeric) {
  struct Case {
    std::string a, b;
    int want;  // sign of a - b as compared
  };
  const std::vector<Case> cases = {
      {"1.50", "1.5", 0},
      {"-0", "0", 0},
      {"-0.0", "+0", 0},
      {"007", "7", 0},
      {".5", "0.5", 0},
      {"5.", "+5", 0},
      {"999.999", "1000", -1},
      {"0.1", "0.09", 1},
      {"-1", "0", -1},
      {"-2", "-1", -1},
      {"-0.5", "-0.25", -1},
      {"10", "9.99999", 1},
      {"123456789012345678901", "123456789012345678900", 1},
      {"1" + Zeros(30), "999" + Zeros(27), 1},
      // only 100 fractional digits take part
      {"0." + Zeros(100) + "1", "0", 0},
      {"-0." + Zeros(100) + "1", "0", 0},
      {"1." + Zeros(99) + "1", "1." + Zeros(99) + "2", -1},
      {"1." + Zeros(100) + "1", "1." + Zeros(100) + "2", 0},
  };
  // One expected sign drives all six operators, which keeps them consistent with each other: for
  // -1, the operators <, <= and != must hold and the other three must not.
  for (const auto& c : cases) {
    BigDecimal a(c.a), b(c.b);
    SCOPED_TRACE(c.a + " vs " + c.b);
    EXPECT_EQ(a < b, c.want < 0);
    EXPECT_EQ(a <= b, c.want <= 0);
    EXPECT_EQ(a > b, c.want > 0);
    EXPECT_EQ(a >= b, c.want >= 0);
    EXPECT_EQ(a == b, c.want == 0);
    EXPECT_EQ(a != b, c.want != 0);
    EXPECT_EQ(b<a, c.want> 0) << "reversed";
  }
}

TEST(BigDecimal, ConstructionKeepsTextAndWritesNumbers) {
  EXPECT_EQ(BigDecimal("007.50").ToString(), "007.50");
  EXPECT_EQ(fmt::format("{0}|{0:>8}", BigDecimal("007.50")), "007.50|  007.50");
  // Empty text, a null pointer and an empty view all read as "0", unlike other text that is not a
  // number, which is kept as given.
  EXPECT_EQ(BigDecimal("").ToString(), "0");
  EXPECT_EQ(BigDecimal(static_cast<const char*>(nullptr)).ToString(), "0");
  EXPECT_EQ(BigDecimal(std::string()).ToString(), "0");
  EXPECT_EQ(BigDecimal(std::string_view()).ToString(), "0");

  // A value never assigned acts as 0 in sums, products, comparisons and the money text.
  BigDecimal unassigned;
  EXPECT_EQ(unassigned.ToString(), "0");
  EXPECT_EQ((unassigned + 2).ToString(), "2");
  EXPECT_EQ((unassigned * 2).ToString(), "0");
  EXPECT_TRUE(unassigned == 0);
  EXPECT_TRUE(unassigned < 1);
  EXPECT_EQ(GetGameGoldText(unassigned), "0");

  EXPECT_EQ(BigDecimal(1000).ToString(), "1000");
  EXPECT_EQ(BigDecimal(-5).ToString(), "-5");
  // The lowest int64 has no positive counterpart in its type, so writing it by negating first
  // would overflow; the largest uint64 in turn does not fit a signed 64-bit value.
  EXPECT_EQ(BigDecimal(std::numeric_limits<int64_t>::min()).ToString(), "-9223372036854775808");
  EXPECT_EQ(BigDecimal(std::numeric_limits<uint64_t>::max()).ToString(), "18446744073709551615");

  struct FloatCase {
    float f;
    const char* want;
  };
  // Floats are written with at most seven significant digits and without an exponent: 123456789.0f
  // becomes 1234568 followed by two zeros. Negative zero loses its sign.
  for (const auto& c : std::vector<FloatCase>{{1.5f, "1.5"},
                                              {0.1f, "0.1"},
                                              {1.2f, "1.2"},
                                              {-2.25f, "-2.25"},
                                              {0.0f, "0"},
                                              {-0.0f, "0"},
                                              {1.0f / 3.0f, "0.3333333"},
                                              {9999999.0f, "9999999"},
                                              // beyond the plain range: still a plain number
                                              {1e7f, "10000000"},
                                              {123456789.0f, "123456800"},
                                              {1.5e-6f, "0.0000015"},
                                              {-3e-10f, "-0.0000000003"}}) {
    EXPECT_EQ(BigDecimal(c.f).ToString(), c.want) << c.f;
  }
  struct DoubleCase {
    double d;
    const char* want;
  };
  // Doubles get up to 15 significant digits, which hides binary noise: 1.1 * 1.1 is slightly above
  // 1.21 but is written as 1.21.
  for (const auto& c : std::vector<DoubleCase>{{0.1, "0.1"},
                                               {1.1 * 1.1, "1.21"},
                                               {1.0 / 3.0, "0.333333333333333"},
                                               {123456789012345.0, "123456789012345"},
                                               {1e20, "100000000000000000000"},
                                               {-1.5e-7, "-0.00000015"}}) {
    EXPECT_EQ(BigDecimal(c.d).ToString(), c.want) << c.d;
  }
  // The float becomes the text 1.2 before multiplying. Its exact binary value is slightly larger
  // and would leave a tail after 1800.
  EXPECT_EQ((BigDecimal(1500) * 1.2f).ToString(), "1800");

  // The capture has to exist before the next two constructions, since each of them must log one
  // warning that is counted below.
  engine::LogCapture log;
  EXPECT_EQ(BigDecimal(std::nanf("")).ToString(), "0");
  EXPECT_EQ(BigDecimal(-std::numeric_limits<double>::infinity()).ToString(), "0");
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2u);
}

TEST(BigDecimal, PartsOfTheText) {
  struct Case {
    const char* text;
    const char* intPart;
    const char* decPart;
  };
  // The split is at the first point and does not need valid text: "1.2.3" gives "1" and "2.3". A
  // missing side becomes "0", and a sign stays with the integer part, so "-.5" gives "-0".
  for (const auto& c : std::vector<Case>{{"123", "123", "0"},
                                         {".5", "0", "5"},
                                         {"-.5", "-0", "5"},
                                         {"-0.5", "-0", "5"},
                                         {"-1.5", "-1", "5"},
                                         {"2.99", "2", "99"},
                                         {"007.5", "007", "5"},
                                         {"5.", "5", "0"},
                                         {"1.2.3", "1", "2.3"}}) {
    BigDecimal n(c.text);
    EXPECT_EQ(n.GetIntPart().ToString(), c.intPart) << c.text;
    EXPECT_EQ(n.GetDecPart().ToString(), c.decPart) << c.text;
  }
  // The argument counts leading characters to keep: 3 gives "123", a negative count gives "0", and
  // a count past the end gives the whole text.
  BigDecimal n("12345");
  EXPECT_EQ(n.GetTargetNum(3).ToString(), "123");
  EXPECT_EQ(n.GetTargetNum(-1).ToString(), "0");
  EXPECT_EQ(n.GetTargetNum(99).ToString(), "12345");
}

TEST(BigDecimal, ExplicitConversions) {
  EXPECT_EQ(BigDecimal("123").toInt(), 123);
  EXPECT_EQ(BigDecimal("+007").toInt(), 7);
  EXPECT_EQ(BigDecimal("-2147483648").toInt(), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(BigDecimal().toInt(), 0);
  EXPECT_EQ(BigDecimal("9223372036854775807").toLong(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(BigDecimal("4294967295").toUInt(), std::numeric_limits<uint32_t>::max());
  // A minus sign alone does not rule out an unsigned result; "-0" passes, while "-1" below is out
  // of range.
  EXPECT_EQ(BigDecimal("-0").toUInt(), 0u);
  EXPECT_EQ(BigDecimal("18446744073709551615").toULong(), std::numeric_limits<uint64_t>::max());
  EXPECT_THROW((void)BigDecimal("2147483648").toInt(), std::out_of_range);
  EXPECT_THROW((void)BigDecimal("-2147483649").toInt(), std::out_of_range);
  EXPECT_THROW((void)BigDecimal("1" + Zeros(40)).toLong(), std::out_of_range);
  EXPECT_THROW((void)BigDecimal("-1").toUInt(), std::out_of_range);
  // A fraction is refused instead of being cut off, and with a different exception from the one
  // for values that are too large.
  EXPECT_THROW((void)BigDecimal("1.5").toInt(), std::invalid_argument);
  EXPECT_THROW((void)BigDecimal("abc").toInt(), std::invalid_argument);
  EXPECT_THROW((void)BigDecimal("+-1").toInt(), std::invalid_argument);

  EXPECT_DOUBLE_EQ(BigDecimal("1.5").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(BigDecimal("+.25").toDouble(), 0.25);
  EXPECT_DOUBLE_EQ(BigDecimal("-12.5").toDouble(), -12.5);
  EXPECT_FLOAT_EQ(BigDecimal("0.1").toFloat(), 0.1f);
  // Too small a value quietly becomes 0, while too large a value throws. 10^39 is past the largest
  // float, about 3.4 * 10^38, though a double could hold it.
  EXPECT_EQ(BigDecimal("0." + Zeros(400) + "1").toDouble(), 0.0);
  EXPECT_THROW((void)BigDecimal("1" + Zeros(400)).toDouble(), std::out_of_range);
  EXPECT_THROW((void)BigDecimal("1" + Zeros(39)).toFloat(), std::out_of_range);
  EXPECT_THROW((void)BigDecimal("1e5").toDouble(), std::invalid_argument);
}

// Random texts with leading zeros, signs and long fractions, to check that scales line up.
std::string RandomNumberText(std::mt19937& rng) {
  std::uniform_int_distribution<int> digit(0, 9), len(0, 60), pick(0, 3);
  std::string s;
  if (pick(rng) == 0) s += '-';
  int intLen = len(rng), fracLen = pick(rng) == 0 ? 0 : len(rng);
  // At least one digit is needed, because a lone sign or point is not a valid number.
  if (intLen == 0 && fracLen == 0) intLen = 1;
  for (int i = 0; i < intLen; ++i) s += static_cast<char>('0' + digit(rng));
  // Without fraction digits, one text in four still ends in a point, to cover forms such as "5.".
  if (fracLen > 0 || pick(rng) == 0) s += '.';
  for (int i = 0; i < fracLen; ++i) s += static_cast<char>('0' + digit(rng));
  return s;
}

bool IsNormalised(const std::string& s) {
  if (s == "0") return true;
  size_t i = s[0] == '-' ? 1 : 0;
  size_t point = s.find('.');
  std::string intPart = s.substr(i, point == std::string::npos ? std::string::npos : point - i);
  // Exactly one leading zero is allowed, and only as the whole integer part: "0.5" passes, ".5"
  // and "007" do not.
  if (intPart.empty() || (intPart.size() > 1 && intPart[0] == '0')) return false;
  if (point != std::string::npos && (point + 1 == s.size() || s.back() == '0')) return false;
  // The last condition rejects a signed zero such as "-0", which passes the checks above.
  return BigDecimal(s).IsValid() && !(s[0] == '-' && BigDecimal(s).IsZero());
}

TEST(BigDecimal, ArithmeticIdentitiesOnRandomValues) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 400; ++i) {
    BigDecimal a(RandomNumberText(rng)), b(RandomNumberText(rng));
    SCOPED_TRACE(a.ToString() + " , " + b.ToString());
    BigDecimal sum = a + b, diff = a - b, prod = a * b;
    for (const BigDecimal* r : {&sum, &diff, &prod})
      EXPECT_TRUE(IsNormalised(r->ToString())) << r->ToString();
    // Adding 0 normalises a, whose own text may hold leading or trailing zeros that no result has.
    EXPECT_EQ((sum - b).ToString(), (a + 0).ToString());
    EXPECT_EQ((diff + b).ToString(), (a + 0).ToString());
    EXPECT_EQ((b - a).ToString(), (BigDecimal(0) - diff).ToString());
    // Sums are column arithmetic and products are not: each checks the other.
    EXPECT_EQ((a + a).ToString(), (a * 2).ToString());
    EXPECT_EQ((diff - a).ToString(), (b * -1).ToString());
    EXPECT_EQ(a < b, diff.IsNegative());
    EXPECT_EQ(a == b, diff.IsZero());
    // Random digits can all be zero, and dividing by such a value would throw.
    if (!b.IsZero()) {
      BigDecimal q = prod / b;
      EXPECT_TRUE(IsNormalised(q.ToString())) << q.ToString();
      // a has at most 60 fractional digits, so the truncated quotient is a itself.
      EXPECT_EQ(q.ToString(), (a + 0).ToString());
      // Truncation toward zero: |q * b| never exceeds |a|, and the step past it does.
      BigDecimal r = a / b;
      BigDecimal absA = a.IsNegative() ? BigDecimal(0) - a : a + 0;
      BigDecimal qb = r * b, absQb = qb.IsNegative() ? BigDecimal(0) - qb : qb;
      // With a = 2 and b = 3 the quotient is 0.66...6, and times 3 that is 1.99...8. A quotient
      // rounded up to 0.66...67 would give 2.00...01 and fail.
      EXPECT_TRUE(absQb <= absA);
    }
  }
}

}  // namespace
