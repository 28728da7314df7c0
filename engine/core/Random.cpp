/*
 * Turns a 64-bit seed into a repeatable stream of numbers and maps it to ints, floats and points.
 * Seed fills four state words, NextU64 advances them, and the mappings draw from it. The Random
 * functions share one generator, so a draw made through any of them shifts the results that
 * follow.
 */
#include "engine/core/Random.h"

#include <chrono>

#include "engine/core/RunState.h"

namespace engine {
namespace {

// Advances x for the next call. The mixing is one-to-one, so the four words Seed takes differ and
// cannot all be zero, a state NextU64 would never leave.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Rotl(uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }

struct Shared {
  // Declared before gen, whose initialiser reads it.
  uint64_t seed;
  RandomGenerator gen;
  Shared()
      : seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             uint64_t(std::chrono::system_clock::now().time_since_epoch().count())),
        gen(seed) {}
};

Shared& State() {
  static Shared s;
  return s;
}
// A new run draws a new clock seed, as a new process does, unless it gives --seed.
const RunStateReset kForget{"Random", [] { State() = Shared{}; }};

}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
  uint64_t x = seed;
  for (auto& s : s_) s = SplitMix(x);
}

uint64_t RandomGenerator::NextU64() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

// The top 24 bits over 2^24: at most 16777215/16777216, so 1 is never reached.
float RandomGenerator::NextFloat() { return float(NextU64() >> 40) * (1.0f / 16777216.0f); }

double RandomGenerator::NextDouble() { return double(NextU64() >> 11) * (1.0 / 9007199254740992.0); }

int RandomGenerator::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // Widened first, since INT_MAX - INT_MIN overflows an int.
  uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
  // Rejection keeps every value equally likely.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  // For a span of 10 the limit is UINT64_MAX - 5: the top six values are drawn again and the rest
  // divide evenly.
  uint64_t v;
  do v = NextU64();
  while (v >= limit);
  return int(int64_t(min) + int64_t(v % span));
}

float RandomGenerator::Range(float min, float max) {
  if (max <= min) return min;
  // Closed range: 2^24 + 1 evenly spaced values.
  uint64_t v = NextU64() >> 39;  // 25 bits
  // Folds 2^24 + 1 onto 1, and so on up to 2^25 - 1 onto 2^24 - 1; 0 and 2^24 keep one source
  // each.
  if (v > (1u << 24)) v -= (1u << 24);
  return min + (max - min) * (float(v) / 16777216.0f);
}

void Random::InitState(uint64_t seed) {
  State().seed = seed;
  State().gen.Seed(seed);
}

uint64_t Random::seed() { return State().seed; }
float Random::value() { return State().gen.Range(0.0f, 1.0f); }
int Random::Range(int min, int maxExclusive) { return State().gen.Range(min, maxExclusive); }
float Random::Range(float min, float max) { return State().gen.Range(min, max); }
RandomGenerator& Random::Generator() { return State().gen; }

Vec2 Random::insideUnitCircle() {
  // Draws points in the square until one falls in the circle, so the number of draws a call uses
  // varies.
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrLength() <= 1.0f) return p;
  }
}

}  // namespace engine
