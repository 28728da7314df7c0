#pragma once
// What is drawn for an object: a solid, a sprite, an emoji or a line of text (see
// RendererData.h); the world renderer draws every live one.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/RendererData.h"
#include "engine/scene/Object.h"

namespace engine {

class Renderer : public Component {
 public:
  Renderer() = default;
  explicit Renderer(RendererData d) : data(std::move(d)) {}
  Renderer(const Renderer& o) : Component(o), data(o.data) {}
  RendererData data;
  // World-space bounds of what is drawn.
  Bounds bounds() const;
};

// Sets the string a text renderer on `go` shows (the next frame draws it). Answers false,
// with a warning, when `go` is null or has no text renderer.
bool SetWorldText(GameObject* go, std::string_view text);

}  // namespace engine
