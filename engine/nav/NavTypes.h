#pragma once
// Point type of the navigation API: the engine's vector.
#include "engine/core/Math.h"

namespace engine::nav {

using Point3 = engine::Vec3;

}  // namespace engine::nav
