#pragma once
// Splitting and number parsing for list cells: "|" between entries, "," between the
// parts of one entry. Lenient parses read a bad piece as 0; strict ones throw
// ConfigFormatError.
#include <fmt/format.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StringExtend {
 public:
  // Empty text gives an empty array; otherwise one element per piece between
  // separators (empty pieces kept, each reading as 0).
  static std::vector<int> GetIntArray(std::string_view text, std::string_view separator);
  static std::vector<int> GetIntCommaArray(std::string_view text, std::string_view separator);
  static std::vector<float> GetFloatArray(std::string_view text, std::string_view separator);

  // Pairs of the entries of `text`, always split at "|" and then ","; the separators
  // passed in are not used. On a failure logs "解析错误:" with the text and the error,
  // and returns the pairs read so far.
  template <class A, class B>
  static std::vector<std::pair<A, B>> ParseString(std::string_view text, std::string_view separator1,
                                                  std::string_view separator2,
                                                  const std::function<A(std::string_view)>& parse1,
                                                  const std::function<B(std::string_view)>& parse2);
  // ParseString with strict integers in both parts.
  static std::vector<std::pair<int, int>> Simple1ParseString(std::string_view text);

  // The entries of `map`, each formatted with `format` ({0} key, {1} value), joined by
  // `separator`.
  template <class K, class V>
  static std::string GetString(const std::map<K, V>& map, std::string_view format,
                               std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& [k, v] : map) {
      if (!first) out += separator;
      first = false;
      out += fmt::format(fmt::runtime(format), k, v);
    }
    return out;
  }

  // Every piece between separators, empty pieces kept ("" gives one empty piece).
  static std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

  // Integer and float text: surrounding blanks allowed, an optional sign, decimal
  // digits; floats also take a fraction and an exponent, "." as the point.
  static int ParseIntStrict(std::string_view text);
  static int ParseIntLenient(std::string_view text);
  static float ParseFloatStrict(std::string_view text);
  static float ParseFloatLenient(std::string_view text);
  static bool TryParseInt(std::string_view text, int& out);
  static bool TryParseFloat(std::string_view text, float& out);

 private:
  static void LogParseError(std::string_view text, const std::exception& e);
};

template <class A, class B>
std::vector<std::pair<A, B>> StringExtend::ParseString(std::string_view text, std::string_view,
                                                       std::string_view,
                                                       const std::function<A(std::string_view)>& parse1,
                                                       const std::function<B(std::string_view)>& parse2) {
  std::vector<std::pair<A, B>> out;
  try {
    for (std::string_view entry : Split(text, "|")) {
      std::vector<std::string_view> parts = Split(entry, ",");
      if (parts.size() < 2) throw std::out_of_range(fmt::format("entry \"{}\" has no second part", entry));
      out.emplace_back(parse1(parts[0]), parse2(parts[1]));
    }
  } catch (const std::exception& e) {
    LogParseError(text, e);
  }
  return out;
}
