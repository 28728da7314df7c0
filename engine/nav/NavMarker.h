#pragma once
// Marks a node as walkable floor or as an obstacle of its level's navigation mesh; the
// mesh is built from the marked nodes when the scene loads.
#include "engine/nav/NavTypes.h"
#include "engine/scene/Object.h"

namespace engine {

class NavMarker : public Component {
 public:
  NavMarker() = default;
  explicit NavMarker(NavMark m) : mark(m) {}
  NavMarker(const NavMarker& o) : Component(o), mark(o.mark) {}
  NavMark mark = NavMark::None;
};

}  // namespace engine
