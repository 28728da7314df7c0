#pragma once
// Point type of the navigation API (the engine's vector), and the part a scene node plays
// in its level's navigation mesh.
#include "engine/core/Math.h"

namespace engine {

enum class NavMark { None, Floor, Obstacle };

namespace nav {

using Point3 = engine::Vec3;

}  // namespace nav
}  // namespace engine
