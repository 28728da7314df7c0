#pragma once

#include <fmt/format.h>

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

// Raised by division when the divisor is zero. The message is "Division By ZERO" for a zero
// value (0, 0.00, -0) and "Divide By ZERO" for a divisor that was never given a value.
class DivideByZeroException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exact signed decimal number kept as its decimal text; every gold amount is one.
//
// Text made by a constructor is kept exactly as given (no validation) until an operation
// replaces it; results of + - * / are normalised: no leading zeros before the point (a lone
// 0 stays), no trailing fractional zeros, no trailing point, no minus sign on zero.
// Valid text: optional "+" or "-", digits with at most one ".", at least one digit.
// An operand whose text is not valid makes + - * / give 0 and every comparison report
// equality (< and > false, <= >= == true). Sums, differences and products are exact;
// quotients are truncated toward zero after `_scale` fractional digits. Comparisons look at
// `_scale` fractional digits. A default-constructed value counts as zero everywhere.
//
// Values are immutable; nothing here is shared between threads.
class BigDecimal {
 public:
  // Fractional digits that division keeps and that comparison looks at.
  static constexpr int _scale = 100;
  static const BigDecimal ZERO;  // "0"
  static const BigDecimal ONE;   // "1"
  static const BigDecimal TEN;   // "10"

  BigDecimal() = default;
  // Text, stored unchanged; null or empty becomes "0".
  BigDecimal(const char* text);
  BigDecimal(std::string_view text);
  BigDecimal(const std::string& text);
  BigDecimal(std::string&& text);
  // Any integer type (not bool or characters): its decimal text.
  template <std::integral T>
  requires(!std::is_same_v<T, bool> && !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t> &&
           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t>)
      BigDecimal(T number)
      : value(std::to_string(number)) {}
  // Rounded to 7 significant digits and written without exponent (1.5f gives 1.5, 0.1f
  // gives 0.1, 1.2345678e9f gives 1234568000). NaN and infinities log a warning and give 0.
  BigDecimal(float number);
  // The same with 15 significant digits.
  BigDecimal(double number);

  // The stored text, unchanged ("0" for a default-constructed value).
  const std::string& ToString() const;

  // The characters before the decimal point of the stored text, not normalised: the whole
  // text without a point, "0" when the text starts with the point, "-0" (or "+0") for a
  // sign followed by the point. Truncates toward zero: -1.5 gives -1, 007.5 gives 007.
  BigDecimal GetIntPart() const;
  // The characters after the decimal point, or "0" when there are none.
  BigDecimal GetDecPart() const;
  // The first `length` characters of the text, `length` clamped to 0 ... text length.
  BigDecimal GetTargetNum(int length) const;

  // Explicit conversions: the stored text parsed as that type. They throw
  // std::invalid_argument when the text is not a number of that kind (toInt, toLong,
  // toUInt and toULong take only integer text) and std::out_of_range when it does not fit.
  // toFloat/toDouble give 0 for a magnitude too small for the type.
  int32_t toInt() const;
  int64_t toLong() const;
  uint32_t toUInt() const;
  uint64_t toULong() const;
  float toFloat() const;
  double toDouble() const;

  // True when the stored text is a valid number (a default-constructed value counts as 0).
  bool IsValid() const;
  // True when the text is valid and its value is zero (fractional digits included).
  bool IsZero() const;
  // True when the text is valid and its value is below zero.
  bool IsNegative() const;

  friend BigDecimal operator+(const BigDecimal& a, const BigDecimal& b);
  friend BigDecimal operator-(const BigDecimal& a, const BigDecimal& b);
  friend BigDecimal operator*(const BigDecimal& a, const BigDecimal& b);
  // Throws DivideByZeroException (see above).
  friend BigDecimal operator/(const BigDecimal& a, const BigDecimal& b);

  BigDecimal& operator+=(const BigDecimal& b) { return *this = *this + b; }
  BigDecimal& operator-=(const BigDecimal& b) { return *this = *this - b; }
  BigDecimal& operator*=(const BigDecimal& b) { return *this = *this * b; }
  BigDecimal& operator/=(const BigDecimal& b) { return *this = *this / b; }

  friend bool operator<(const BigDecimal& a, const BigDecimal& b);
  friend bool operator<=(const BigDecimal& a, const BigDecimal& b);
  friend bool operator>(const BigDecimal& a, const BigDecimal& b);
  friend bool operator>=(const BigDecimal& a, const BigDecimal& b);
  friend bool operator==(const BigDecimal& a, const BigDecimal& b);
  friend bool operator!=(const BigDecimal& a, const BigDecimal& b);

  // Writes ToString() (test failures print values this way).
  friend std::ostream& operator<<(std::ostream& out, const BigDecimal& n);

 private:
  // Empty only for a default-constructed value.
  std::string value;
};

// Inline so that they are ready before any later static in a file that includes this header.
inline const BigDecimal BigDecimal::ZERO{"0"};
inline const BigDecimal BigDecimal::ONE{"1"};
inline const BigDecimal BigDecimal::TEN{"10"};

// Formats as ToString(), so log texts can take a value as {0}.
template <>
struct fmt::formatter<BigDecimal> : fmt::formatter<std::string_view> {
  template <class FormatContext>
  auto format(const BigDecimal& n, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(n.ToString(), ctx);
  }
};

// The short money text shown on screen: below 1000 the whole number ("999"); then a
// mantissa truncated to two decimals with a unit: K, M, B, T, then two letters aa ... zy
// (10^15 is "1aa"), and "MAX" from 10^2040 on. A negative number shows as its integer
// text, a text that is not a number as "0". Cost grows with the text's length only (no
// arithmetic), so it can run every frame. BasePage::GetGameGoldText forwards here.
std::string GetGameGoldText(const BigDecimal& number);
