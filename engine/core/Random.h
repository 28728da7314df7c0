#pragma once
// The one seedable random generator of a run: with the same seed the same calls give the
// same numbers on every machine (the mapping to ranges is our own, not <random>'s
// distributions, whose results differ between standard libraries).
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

// A generator on its own state (xoshiro256**, seeded through splitmix64).
class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint64_t NextU64();
  // [0, 1), 24 random bits.
  float NextFloat();
  double NextDouble();
  // [min, maxExclusive); min when the range is empty.
  int Range(int min, int maxExclusive);
  // [min, max] for floats.
  float Range(float min, float max);

 private:
  uint64_t s_[4];
};

// The run's shared generator (--seed). Without a seed it starts from the clock.
class Random {
 public:
  static void InitState(uint64_t seed);
  static uint64_t seed();
  static float value();  // [0, 1]
  static int Range(int min, int maxExclusive);
  static float Range(float min, float max);
  static Vec2 insideUnitCircle();
  static RandomGenerator& Generator();
};

}  // namespace engine
