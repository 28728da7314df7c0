#pragma once
// A box collider's shape, as a scene file describes it (FORMAT.md in engine/scenefile).
#include "engine/core/Records.h"

namespace engine {

struct ColliderData {
  Float3 center{};
  Float3 size{1.0f, 1.0f, 1.0f};
  bool trigger = false;
  bool enabled = true;
  bool operator==(const ColliderData&) const = default;
};

}  // namespace engine
