/*
 * Supplies the draws and zero-sum log behind the header's weighted picks, plus a text-to-float
 * parser that reports failure only as 0.
 */
#include "game/framework/MathTools.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Ostrel {

void MathTools::LogZeroSum() { engine::Log::Error("各项权重之和等于0"); }

float MathTools::DrawFloat(float max) {
  // Negated so that a NaN sum also returns 0.
  if (!(max > 0.0f)) return 0.0f;
  return engine::Random::Range(0.0f, max);
}

int64_t MathTools::DrawInt(int64_t sum) {
  if (sum == 0) LogZeroSum();
  if (sum <= 0) return 0;
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  // The int draw excludes its upper bound: sum 3 gives 0, 1 or 2. Clamping first keeps the
  // narrowing cast in range.
  return engine::Random::Range(0, static_cast<int>(std::min(sum, kMax)));
}

float MathTools::StringToFloat(const char* text) {
  if (text == nullptr) return 0.0f;
  return StringToFloat(std::string_view(text, std::strlen(text)));
}

float MathTools::StringToFloat(std::string_view text) {
  auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // std::from_chars rejects a leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  float v = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Partial parses and overflow count as failures: "1.5x" and "1e99" both give 0.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return 0.0f;
  return v;
}

}  // namespace Ostrel
