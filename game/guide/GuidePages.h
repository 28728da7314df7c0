#pragma once
// What the guides find on the screens: the open pages by name and their nodes, and
// rectangles moved between canvases. Inside the tutorial only.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

class BasePage;
class MainPage;

namespace guidepages {

// The main screen while it is the constant page; null otherwise.
MainPage* Main();
// The open, active page whose object bears `name` (its PageName); null when none.
BasePage* Page(std::string_view name);
// The node at `path` under the page; null when the page or the node is missing. `log`:
// a missing node is the layout error BasePage::GetChild logs.
engine::GameObject* Node(BasePage* page, std::string_view path, bool log = false);
// The node's rectangle in window pixels (y down) from the last layout.
engine::Rect ScreenRect(const engine::GameObject& node);
// A window point (pixels, y down) in the canvas units of `on`'s canvas, from its
// bottom-left corner.
engine::Vec2 ToCanvas(engine::Vec2 screen, const engine::GameObject& on);
// A node's rectangle as a hole of a mask on `mask`'s canvas: its centre from the canvas
// centre, and its size, both in that canvas's units, grown by `margin` on every side.
struct Hole {
  engine::Vec2 center;
  engine::Vec2 size;
};
Hole HoleOver(const engine::GameObject& node, const engine::GameObject& mask, float margin);

}  // namespace guidepages
