#pragma once
// What is drawn for an object: a solid, a sprite, an emoji or a line of text (see
// RendererData.h); the world renderer draws every live one.
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/RendererData.h"
#include "engine/scene/Object.h"

namespace engine {

// Layers of renderers: the main camera draws the default one only; a screen's model view
// (engine/ui ModelView) draws the objects it shows on the UI layer.
constexpr int kDefaultLayer = 0;
constexpr int kUILayer = 5;

class Renderer : public Component {
 public:
  Renderer() = default;
  explicit Renderer(RendererData d) : data(std::move(d)) {}
  Renderer(const Renderer& o) : Component(o), data(o.data), layer(o.layer) {}
  RendererData data;
  int layer = kDefaultLayer;
  // World-space bounds of what is drawn.
  Bounds bounds() const;
};

// Sets the string a text renderer on `go` shows (the next frame draws it). Answers false,
// with a warning, when `go` is null or has no text renderer.
bool SetWorldText(GameObject* go, std::string_view text);

// Puts every renderer at or below `go` (inactive ones too) on `layer`.
void SetRendererLayer(GameObject& go, int layer);

}  // namespace engine
