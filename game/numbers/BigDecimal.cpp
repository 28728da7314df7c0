#include "game/numbers/BigDecimal.h"

#include <gmp.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace {

// The pieces of a number text. Digit views point into the text they were read from.
struct Parts {
  bool valid = false;
  bool negative = false;       // sign written, value not zero
  std::string_view intDigits;  // leading zeros skipped; empty for 0
  std::string_view fracDigits;
};

// The end of the run of digits starting at `i`. Gold amounts reach thousands of digits
// and every operation reads its operands, so the run is checked eight bytes at a time: in
// a byte that is a digit, neither b - '0' nor b + 0x46 reaches the high bit, and in any
// other byte one of them does. A carry or borrow only comes out of a byte that already
// fails, so the lowest failing byte is judged exactly.
size_t SkipDigits(std::string_view s, size_t i) {
  constexpr uint64_t kZeros = 0x3030303030303030ull;
  constexpr uint64_t kUp = 0x4646464646464646ull;
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  auto outside = [&](size_t at) {
    uint64_t w;
    std::memcpy(&w, s.data() + at, 8);
    return (w - kZeros) | (w + kUp);
  };
  while (i + 32 <= s.size() &&
         ((outside(i) | outside(i + 8) | outside(i + 16) | outside(i + 24)) & kHighBits) == 0)
    i += 32;
  while (i + 8 <= s.size() && (outside(i) & kHighBits) == 0) i += 8;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i;
}

// Reads one operand; an empty text (a value never assigned) reads as zero.
Parts Parse(std::string_view s) {
  Parts p;
  if (s.empty()) {
    p.valid = true;
    return p;
  }
  size_t i = 0;
  bool minus = false;
  if (s[0] == '+' || s[0] == '-') {
    minus = s[0] == '-';
    i = 1;
  }
  const size_t intBegin = i;
  i = SkipDigits(s, i);
  const size_t intEnd = i;
  size_t fracBegin = i, fracEnd = i;
  if (i < s.size() && s[i] == '.') {
    fracBegin = ++i;
    i = SkipDigits(s, i);
    fracEnd = i;
  }
  if (i != s.size() || (intEnd == intBegin && fracEnd == fracBegin)) return p;
  size_t lead = intBegin;
  while (lead < intEnd && s[lead] == '0') ++lead;
  p.valid = true;
  p.intDigits = s.substr(lead, intEnd - lead);
  p.fracDigits = s.substr(fracBegin, fracEnd - fracBegin);
  if (minus) {
    bool zero = p.intDigits.empty() && p.fracDigits.find_first_not_of('0') == std::string_view::npos;
    p.negative = !zero;
  }
  return p;
}

std::string_view WithoutTrailingZeros(std::string_view f) {
  size_t last = f.find_last_not_of('0');
  return last == std::string_view::npos ? std::string_view{} : f.substr(0, last + 1);
}

// Fractional digits as comparison sees them.
std::string_view ComparedFraction(const Parts& p) {
  return WithoutTrailingZeros(p.fracDigits.substr(0, BigDecimal::_scale));
}

int CompareMagnitude(const Parts& a, const Parts& b) {
  if (a.intDigits.size() != b.intDigits.size()) return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
  if (int c = a.intDigits.compare(b.intDigits); c != 0) return c < 0 ? -1 : 1;
  std::string_view fa = ComparedFraction(a), fb = ComparedFraction(b);
  // Trailing zeros are gone, so plain text order is numeric order of the fractions.
  if (int c = fa.compare(fb); c != 0) return c < 0 ? -1 : 1;
  return 0;
}

// -1, 0 or 1; 0 when either operand is not a number.
int Compare(std::string_view a, std::string_view b) {
  Parts pa = Parse(a), pb = Parse(b);
  if (!pa.valid || !pb.valid) return 0;
  // Signs of the values as compared: digits past the compared ones do not count.
  auto sign = [](const Parts& p) {
    if (p.intDigits.empty() && ComparedFraction(p).empty()) return 0;
    return p.negative ? -1 : 1;
  };
  int sa = sign(pa), sb = sign(pb);
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  int m = CompareMagnitude(pa, pb);
  return sa < 0 ? -m : m;
}

// Normalised text of digits / 10^scale; `digits` may have leading zeros.
std::string FormatDigits(std::string_view digits, size_t scale, bool negative) {
  std::string_view intPart, fracPart;
  std::string padded;
  if (digits.size() > scale) {
    intPart = digits.substr(0, digits.size() - scale);
    fracPart = digits.substr(digits.size() - scale);
  } else {
    padded.assign(scale - digits.size(), '0');
    padded += digits;
    fracPart = padded;
  }
  intPart.remove_prefix(std::min(intPart.find_first_not_of('0'), intPart.size()));
  fracPart = WithoutTrailingZeros(fracPart);
  if (intPart.empty() && fracPart.empty()) return "0";
  std::string out;
  out.reserve(intPart.size() + fracPart.size() + 3);
  if (negative) out += '-';
  if (intPart.empty())
    out += '0';
  else
    out += intPart;
  if (!fracPart.empty()) {
    out += '.';
    out += fracPart;
  }
  return out;
}

// An exact value: digits / 10^scale.
class Scaled {
 public:
  Scaled() { mpz_init(z_); }
  ~Scaled() { mpz_clear(z_); }
  Scaled(const Scaled&) = delete;
  Scaled& operator=(const Scaled&) = delete;

  explicit Scaled(const Parts& p) : Scaled() {
    std::string digits;
    digits.reserve(p.intDigits.size() + p.fracDigits.size() + 2);
    if (p.negative) digits += '-';
    digits += p.intDigits;
    digits += p.fracDigits;
    if (p.intDigits.empty() && p.fracDigits.empty()) digits = "0";
    mpz_set_str(z_, digits.c_str(), 10);
    scale_ = p.fracDigits.size();
  }

  mpz_ptr z() { return z_; }
  mpz_srcptr z() const { return z_; }
  size_t scale() const { return scale_; }
  void setScale(size_t s) { scale_ = s; }

  static void MulPow10(mpz_ptr z, size_t n) {
    mpz_t p;
    mpz_init(p);
    mpz_ui_pow_ui(p, 10, n);
    mpz_mul(z, z, p);
    mpz_clear(p);
  }

  // Normalised text.
  std::string Text() const {
    std::string buf(mpz_sizeinbase(z_, 10) + 2, '\0');
    mpz_get_str(buf.data(), 10, z_);
    buf.resize(buf.find('\0'));
    bool negative = buf[0] == '-';
    return FormatDigits(std::string_view(buf).substr(negative ? 1 : 0), scale_, negative);
  }

 private:
  mpz_t z_;
  size_t scale_ = 0;
};

// Magnitudes compared over every digit (subtraction must know which is larger exactly).
int CompareExact(const Parts& a, const Parts& b) {
  if (a.intDigits.size() != b.intDigits.size()) return a.intDigits.size() < b.intDigits.size() ? -1 : 1;
  if (int c = a.intDigits.compare(b.intDigits); c != 0) return c < 0 ? -1 : 1;
  if (int c = WithoutTrailingZeros(a.fracDigits).compare(WithoutTrailingZeros(b.fracDigits)); c != 0)
    return c < 0 ? -1 : 1;
  return 0;
}

// The operand's digits lined up on `intLen` integer and `fracLen` fractional columns.
void LineUp(const Parts& p, size_t intLen, size_t fracLen, std::string& out) {
  out.assign(intLen - p.intDigits.size(), '0');
  out += p.intDigits;
  out += p.fracDigits;
  out.append(fracLen - p.fracDigits.size(), '0');
}

// Sums and differences are column arithmetic on the text: linear in the length, where a
// trip through binary would cost a quadratic conversion each way.
BigDecimal AddSigned(const std::string& a, const std::string& b, bool subtract) {
  Parts pa = Parse(a), pb = Parse(b);
  if (!pa.valid || !pb.valid) return BigDecimal::ZERO;
  const bool negA = pa.negative, negB = pb.negative != subtract;
  bool negative = negA;
  if (negA != negB) {
    int cmp = CompareExact(pa, pb);
    if (cmp == 0) return BigDecimal::ZERO;
    // Subtract the smaller magnitude from the larger.
    if (cmp < 0) {
      std::swap(pa, pb);
      negative = negB;
    }
  }
  const size_t frac = std::max(pa.fracDigits.size(), pb.fracDigits.size());
  const size_t intLen = std::max(pa.intDigits.size(), pb.intDigits.size());
  std::string x, y;
  LineUp(pa, intLen, frac, x);
  LineUp(pb, intLen, frac, y);
  // digits[0] is a carry column; x and y sit in columns 1 ... n.
  const size_t n = x.size();
  std::string digits(n + 1, '0');
  int carry = 0;
  if (negA == negB) {
    for (size_t i = n; i-- > 0;) {
      int d = (x[i] - '0') + (y[i] - '0') + carry;
      carry = d >= 10;
      digits[i + 1] = static_cast<char>('0' + d - 10 * carry);
    }
    digits[0] = static_cast<char>('0' + carry);
  } else {
    for (size_t i = n; i-- > 0;) {
      int d = (x[i] - '0') - (y[i] - '0') - carry;
      carry = d < 0;
      digits[i + 1] = static_cast<char>('0' + d + 10 * carry);
    }
  }
  return BigDecimal(FormatDigits(digits, frac, negative));
}

// Products: schoolbook on base 10^8 limbs of the digit text, accumulated per column and
// carried at the end, so that a long value times a short factor costs little.
constexpr uint64_t kLimbBase = 100000000;
constexpr size_t kLimbDigits = 8;

std::vector<uint32_t> ToLimbs(const Parts& p) {
  std::string digits;
  digits.reserve(p.intDigits.size() + p.fracDigits.size());
  digits += p.intDigits;
  digits += p.fracDigits;
  std::vector<uint32_t> limbs((digits.size() + kLimbDigits - 1) / kLimbDigits);
  size_t end = digits.size();
  for (auto& limb : limbs) {
    size_t begin = end >= kLimbDigits ? end - kLimbDigits : 0;
    uint32_t v = 0;
    for (size_t i = begin; i < end; ++i) v = v * 10 + static_cast<uint32_t>(digits[i] - '0');
    limb = v;
    end = begin;
  }
  return limbs;
}

// Moves everything above the limb base into the next column (the last column keeps it).
void Carry(std::vector<uint64_t>& acc) {
  uint64_t carry = 0;
  for (size_t k = 0; k + 1 < acc.size(); ++k) {
    uint64_t v = acc[k] + carry;
    acc[k] = v % kLimbBase;
    carry = v / kLimbBase;
  }
  acc.back() += carry;
}

BigDecimal Multiply(const Parts& pa, const Parts& pb) {
  std::vector<uint32_t> a = ToLimbs(pa), b = ToLimbs(pb);
  if (a.size() < b.size()) std::swap(a, b);
  std::vector<uint64_t> acc(a.size() + b.size() + 1, 0);
  // Each product is below 10^16; a carried column stays below 2^64 for this many rows.
  constexpr size_t kRowsBetweenCarries = 1000;
  for (size_t i = 0; i < b.size(); ++i) {
    const uint64_t f = b[i];
    uint64_t* column = acc.data() + i;
    for (size_t j = 0; j < a.size(); ++j) column[j] += f * a[j];
    if ((i + 1) % kRowsBetweenCarries == 0) Carry(acc);
  }
  Carry(acc);
  std::string digits;
  digits.reserve(acc.size() * kLimbDigits);
  char limb[kLimbDigits];
  for (size_t k = acc.size(); k-- > 0;) {
    uint64_t v = acc[k];
    for (size_t d = kLimbDigits; d-- > 0;) {
      limb[d] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    digits.append(limb, kLimbDigits);
  }
  return BigDecimal(
      FormatDigits(digits, pa.fracDigits.size() + pb.fracDigits.size(), pa.negative != pb.negative));
}

// Plain decimal text of a binary floating value rounded to `digits` significant digits.
std::string PlainText(double v, int digits) {
  if (!std::isfinite(v)) {
    engine::Log::Warning("BigDecimal from a non-finite number; using 0");
    return "0";
  }
  if (v == 0) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string_view sci(buf, r.ptr - buf);  // [-]d[.ddd]e(+|-)xx
  size_t e = sci.find('e');
  int exp = 0;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp);
  std::string_view m = sci.substr(0, e);
  bool negative = m[0] == '-';
  if (negative) m.remove_prefix(1);
  std::string sig;
  for (char c : m)
    if (c != '.') sig += c;
  while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
  // sig is d1 d2 ... with the point after d1 at 10^exp.
  std::string out = negative ? "-" : "";
  int intLen = exp + 1;
  if (intLen <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-intLen), '0');
    out += sig;
  } else if (static_cast<size_t>(intLen) >= sig.size()) {
    out += sig;
    out.append(intLen - sig.size(), '0');
  } else {
    out.append(sig, 0, intLen);
    out += '.';
    out.append(sig, intLen);
  }
  return out;
}

// Integer text ([+-]digits) to T, as the platform's parse would take it.
template <class T>
T ParseInteger(const std::string& text) {
  std::string_view s = text.empty() ? std::string_view("0") : std::string_view(text);
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.find_first_not_of("0123456789") != std::string_view::npos)
    throw std::invalid_argument("not an integer: " + text);
  if (negative && std::is_unsigned_v<T>) {
    if (s.find_first_not_of('0') == std::string_view::npos) return 0;
    throw std::out_of_range("integer out of range: " + text);
  }
  // from_chars takes the minus sign itself, so hand it the text from the sign on.
  if (negative) s = std::string_view(s.data() - 1, s.size() + 1);
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc::result_out_of_range) throw std::out_of_range("integer out of range: " + text);
  return v;
}

template <class T>
T ParseFloating(const std::string& text) {
  Parts p = Parse(text);
  if (!p.valid) throw std::invalid_argument("not a number: " + text);
  if (text.empty()) return 0;
  std::string_view s = text;
  if (s[0] == '+') s.remove_prefix(1);
  T v{};
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec == std::errc::result_out_of_range) {
    if (!p.intDigits.empty()) throw std::out_of_range("number out of range: " + text);
    return 0;  // too small to tell from zero
  }
  if (r.ec != std::errc() || r.ptr != s.data() + s.size())
    throw std::invalid_argument("not a number: " + text);
  return v;
}

}  // namespace

BigDecimal::BigDecimal(const char* text) : value(text && *text ? text : "0") {}
BigDecimal::BigDecimal(std::string_view text) : value(text.empty() ? std::string_view("0") : text) {}
BigDecimal::BigDecimal(const std::string& text) : value(text.empty() ? std::string("0") : text) {}
BigDecimal::BigDecimal(std::string&& text) : value(std::move(text)) {
  if (value.empty()) value = "0";
}
BigDecimal::BigDecimal(float number) : value(PlainText(number, 7)) {}
BigDecimal::BigDecimal(double number) : value(PlainText(number, 15)) {}

const std::string& BigDecimal::ToString() const {
  static const std::string zero = "0";
  return value.empty() ? zero : value;
}

BigDecimal BigDecimal::GetIntPart() const {
  if (value.empty()) return ZERO;
  size_t point = value.find('.');
  if (point == std::string::npos) return *this;
  std::string head = value.substr(0, point);
  if (head.empty() || head == "-" || head == "+") head += '0';
  return BigDecimal(std::move(head));
}

BigDecimal BigDecimal::GetDecPart() const {
  size_t point = value.find('.');
  if (point == std::string::npos || point + 1 == value.size()) return ZERO;
  return BigDecimal(value.substr(point + 1));
}

BigDecimal BigDecimal::GetTargetNum(int length) const {
  const std::string& text = ToString();
  size_t n = static_cast<size_t>(std::clamp<int64_t>(length, 0, static_cast<int64_t>(text.size())));
  return BigDecimal(text.substr(0, n));
}

int32_t BigDecimal::toInt() const { return ParseInteger<int32_t>(value); }
int64_t BigDecimal::toLong() const { return ParseInteger<int64_t>(value); }
uint32_t BigDecimal::toUInt() const { return ParseInteger<uint32_t>(value); }
uint64_t BigDecimal::toULong() const { return ParseInteger<uint64_t>(value); }
float BigDecimal::toFloat() const { return ParseFloating<float>(value); }
double BigDecimal::toDouble() const { return ParseFloating<double>(value); }

bool BigDecimal::IsValid() const { return Parse(value).valid; }

bool BigDecimal::IsZero() const {
  Parts p = Parse(value);
  return p.valid && p.intDigits.empty() && p.fracDigits.find_first_not_of('0') == std::string_view::npos;
}

bool BigDecimal::IsNegative() const { return Parse(value).negative; }

BigDecimal operator+(const BigDecimal& a, const BigDecimal& b) { return AddSigned(a.value, b.value, false); }
BigDecimal operator-(const BigDecimal& a, const BigDecimal& b) { return AddSigned(a.value, b.value, true); }

BigDecimal operator*(const BigDecimal& a, const BigDecimal& b) {
  Parts pa = Parse(a.value), pb = Parse(b.value);
  if (!pa.valid || !pb.valid) return BigDecimal::ZERO;
  return Multiply(pa, pb);
}

BigDecimal operator/(const BigDecimal& a, const BigDecimal& b) {
  if (b.value.empty()) throw DivideByZeroException("Divide By ZERO");
  Parts pa = Parse(a.value), pb = Parse(b.value);
  if (!pa.valid || !pb.valid) return BigDecimal::ZERO;
  Scaled x(pa), y(pb);
  if (mpz_sgn(y.z()) == 0) throw DivideByZeroException("Division By ZERO");
  // x / y = (X / 10^sx) / (Y / 10^sy); scale both so that the integer quotient has _scale digits.
  const int64_t shift =
      BigDecimal::_scale + static_cast<int64_t>(y.scale()) - static_cast<int64_t>(x.scale());
  if (shift >= 0)
    Scaled::MulPow10(x.z(), static_cast<size_t>(shift));
  else
    Scaled::MulPow10(y.z(), static_cast<size_t>(-shift));
  mpz_tdiv_q(x.z(), x.z(), y.z());
  x.setScale(BigDecimal::_scale);
  return BigDecimal(x.Text());
}

bool operator<(const BigDecimal& a, const BigDecimal& b) { return Compare(a.value, b.value) < 0; }
bool operator<=(const BigDecimal& a, const BigDecimal& b) { return Compare(a.value, b.value) <= 0; }
bool operator>(const BigDecimal& a, const BigDecimal& b) { return Compare(a.value, b.value) > 0; }
bool operator>=(const BigDecimal& a, const BigDecimal& b) { return Compare(a.value, b.value) >= 0; }
bool operator==(const BigDecimal& a, const BigDecimal& b) { return Compare(a.value, b.value) == 0; }
bool operator!=(const BigDecimal& a, const BigDecimal& b) { return Compare(a.value, b.value) != 0; }

std::ostream& operator<<(std::ostream& out, const BigDecimal& n) { return out << n.ToString(); }

std::string GetGameGoldText(const BigDecimal& number) {
  Parts p = Parse(number.ToString());
  if (!p.valid) return "0";
  std::string_view digits = p.intDigits;
  if (p.negative) return digits.empty() ? "0" : "-" + std::string(digits);
  if (digits.size() <= 3) return digits.empty() ? "0" : std::string(digits);
  // Each division by 1000 moves the point three places, so the tier is the count of
  // whole thousands in the integer digits and the mantissa is read off the leading digits.
  const size_t index = (digits.size() - 1) / 3;
  if (index >= 680) return "MAX";
  const size_t lead = digits.size() - 3 * index;
  std::string out(digits.substr(0, lead));
  char d1 = digits[lead], d2 = digits[lead + 1];
  if (d2 != '0') {
    out += '.';
    out += d1;
    out += d2;
  } else if (d1 != '0') {
    out += '.';
    out += d1;
  }
  static constexpr const char* kUnits[] = {"", "K", "M", "B", "T"};
  if (index <= 4) {
    out += kUnits[index];
  } else {
    out += static_cast<char>('a' + (index - 5) / 26);
    out += static_cast<char>('a' + (index - 5) % 26);
  }
  return out;
}
