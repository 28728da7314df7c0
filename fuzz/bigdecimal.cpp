// Number texts from anywhere (save file, config cells) go through BigDecimal. The input is
// two texts split at the first newline; every operation must give normalised, consistent
// results or the documented divide-by-zero error, and never crash.
#include "game/numbers/BigDecimal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace {

// std::abort still fires in builds where NDEBUG removes assert, and libFuzzer reports the abort as
// a crash together with the input.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Accepts "0" and "-0.5"; refuses "007", ".5", "5." and "1.50" by their shape, and "-0" only at
// the last line, where the parsed value is zero despite the sign.
bool IsNormalised(const std::string& s) {
  if (s == "0") return true;
  size_t i = s[0] == '-' ? 1 : 0;
  size_t point = s.find('.');
  size_t intLen = (point == std::string::npos ? s.size() : point) - i;
  if (intLen == 0 || (intLen > 1 && s[i] == '0')) return false;
  if (point != std::string::npos && (point + 1 == s.size() || s.back() == '0')) return false;
  BigDecimal n(s);
  return n.IsValid() && !(i == 1 && n.IsZero());
}

// The money text by its defining steps, for short values.
std::string GoldTextByDivision(BigDecimal n) {
  // 1234567 is divided twice, leaving 1.234567 with index 2; m100 is then 123 and the text
  // "1.23M". Below 1000 the decimals are dropped, so 12.5 gives "12".
  int index = 0;
  while (n >= 1000) {
    n = n / 1000;
    ++index;
  }
  int m100 = (n * 100).GetIntPart().toInt();
  std::string units[] = {"", "K", "M", "B", "T"};
  std::string text = std::to_string(m100 / 100);
  if (index == 0) return text;
  if (m100 % 100 != 0) {
    text += '.';
    text += static_cast<char>('0' + m100 % 100 / 10);
    if (m100 % 10 != 0) text += static_cast<char>('0' + m100 % 10);
  }
  if (index <= 4) return text + units[index];
  // Two-letter units start at index 5: 5 gives "aa", 30 "az", 31 "ba".
  return text + static_cast<char>('a' + (index - 5) / 26) + static_cast<char>('a' + (index - 5) % 26);
}

void Exercise(const BigDecimal& a, const BigDecimal& b) {
  const BigDecimal sum = a + b, diff = a - b, prod = a * b;
  for (const BigDecimal* r : {&sum, &diff, &prod}) Check(IsNormalised(r->ToString()));
  const bool valid = a.IsValid() && b.IsValid();
  // One invalid operand is enough: the results are zero and the pair compares as equal, even if
  // the other is a valid number.
  if (!valid) {
    Check(sum.ToString() == "0" && diff.ToString() == "0" && prod.ToString() == "0");
    Check(a == b && a <= b && a >= b && !(a < b) && !(a > b) && !(a != b));
  } else {
    Check((sum - b).ToString() == (a + 0).ToString());
    Check((a < b) + (a == b) + (a > b) == 1);
    Check((a < b) == (b > a) && (a <= b) == !(a > b));
    if (a < b) Check(diff.IsNegative());
    if (a > b) Check(!diff.IsNegative() && !diff.IsZero());
    if (diff.IsZero()) Check(a == b);
  }
  try {
    const BigDecimal q = a / b;
    Check(IsNormalised(q.ToString()));
    Check(!valid || !b.IsZero());
    // A zero b has already thrown at a / b, so this division has a nonzero divisor.
    if (valid) Check(prod / b == a);
  } catch (const DivideByZeroException&) {
    // An invalid operand must not throw, whatever the divisor.
    Check(valid && b.IsZero());
  }
  const std::string gold = GetGameGoldText(a);
  Check(!gold.empty());
  // The length limit bounds the division loop to fewer than 200 rounds.
  if (valid && !a.IsNegative() && a.ToString().size() < 600) Check(gold == GoldTextByDivision(a));
  // Conversions may refuse the text, but only with their documented errors.
  try {
    (void)a.toInt();
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  try {
    (void)a.toDouble();
  } catch (const std::invalid_argument&) {
  } catch (const std::out_of_range&) {
  }
  (void)a.GetIntPart();
  (void)a.GetDecPart();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetStderr(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 6000) return 0;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  size_t nl = in.find('\n');
  std::string_view left = in.substr(0, nl);
  // Without a newline the whole input is the left text; later newlines stay in the right one.
  std::string_view right = nl == std::string_view::npos ? std::string_view("7") : in.substr(nl + 1);
  BigDecimal a(left), b(right);
  Exercise(a, b);
  // Swapped because difference, quotient, gold text and conversions depend on which operand comes
  // first.
  Exercise(b, a);
  return 0;
}
