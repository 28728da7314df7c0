#pragma once
// Plain value records for data that is kept as written and compared exactly: the fields of
// the engine's components and of the scene files that fill them. No arithmetic here; turn
// them into the math types to compute with.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

struct Float3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool operator==(const Float3&) const = default;
};

struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba&) const = default;
};

struct BoundsData {
  Float3 center{};
  Float3 size{};
  bool operator==(const BoundsData&) const = default;
};

inline Vec3 ToVec3(const Float3& f) { return {f.x, f.y, f.z}; }
inline Color ToColor(const Rgba& c) { return Color::FromBytes(c.r, c.g, c.b, c.a); }

}  // namespace engine
