/*
 * Splits list cells into pieces and turns the pieces into numbers. The two TryParse methods hold
 * the number rules; the strict wrappers turn their false into a ConfigFormatError and the lenient
 * ones into 0, so the array getters keep one element per piece whatever it holds. The pieces are
 * views into the caller's text, which must outlive them.
 */
#include "game/config/StringExtend.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "game/config/ConfigError.h"

namespace {

std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::vector<std::string_view> StringExtend::Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> out;
  // An empty separator would be found at `start` again and again without moving it on, and the
  // loop would not end.
  if (separator.empty()) {
    out.push_back(text);
    return out;
  }
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      // The rest is added even when empty, so "1,2," gives "1", "2" and "".
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
}

// `out` is written on success only.
bool StringExtend::TryParseInt(std::string_view text, int& out) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Tested after each digit, so a long run of digits cannot overflow the 64-bit value. The + 1
    // lets 2147483648 through, because with a minus sign it is a valid int; the range test below
    // refuses it without one.
    if (value > int64_t{std::numeric_limits<int>::max()} + 1) return false;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(value);
  return true;
}

bool StringExtend::TryParseFloat(std::string_view text, float& out) {
  text = TrimBlanks(text);
  // from_chars takes a minus sign but no plus, so the plus is removed here. The second test keeps
  // "+-5" from then reading as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  float value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // In "1.5x" parsing stops at the "x", before the end of the text, and the piece is refused;
  // "inf" and "nan" do parse and are refused by isfinite.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

int StringExtend::ParseIntStrict(std::string_view text) {
  int v = 0;
  if (!TryParseInt(text, v)) throw ConfigFormatError(fmt::format("\"{}\" is not an integer", text));
  return v;
}

int StringExtend::ParseIntLenient(std::string_view text) {
  int v = 0;
  return TryParseInt(text, v) ? v : 0;
}

float StringExtend::ParseFloatStrict(std::string_view text) {
  float v = 0;
  if (!TryParseFloat(text, v)) throw ConfigFormatError(fmt::format("\"{}\" is not a number", text));
  return v;
}

float StringExtend::ParseFloatLenient(std::string_view text) {
  float v = 0;
  return TryParseFloat(text, v) ? v : 0.0f;
}

std::vector<int> StringExtend::GetIntArray(std::string_view text, std::string_view separator) {
  std::vector<int> out;
  if (text.empty()) return out;
  for (std::string_view piece : Split(text, separator)) out.push_back(ParseIntLenient(piece));
  return out;
}

std::vector<int> StringExtend::GetIntCommaArray(std::string_view text, std::string_view separator) {
  return GetIntArray(text, separator);
}

std::vector<float> StringExtend::GetFloatArray(std::string_view text, std::string_view separator) {
  std::vector<float> out;
  if (text.empty()) return out;
  for (std::string_view piece : Split(text, separator)) out.push_back(ParseFloatLenient(piece));
  return out;
}

// Reading ends at the first bad entry: "1,2|3|4,5" logs an error for "3" and gives only (1,2).
std::vector<std::pair<int, int>> StringExtend::Simple1ParseString(std::string_view text) {
  std::function<int(std::string_view)> strict = [](std::string_view s) { return ParseIntStrict(s); };
  return ParseString<int, int>(text, "|", ",", strict, strict);
}

void StringExtend::LogParseError(std::string_view text, const std::exception& e) {
  engine::Log::Error(fmt::format("解析错误:{}", text));
  engine::Log::Error(e.what());
}
