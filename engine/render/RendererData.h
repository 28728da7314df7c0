#pragma once
// What a Renderer draws, as a scene file describes it (FORMAT.md in engine/scenefile).
#include <optional>
#include <string>

#include "engine/core/Records.h"

namespace engine {

enum class RendererKind { Solid, Sprite, Emoji, Text };
enum class SolidShape { Box, Cylinder, Disc };

struct RendererData {
  RendererKind kind = RendererKind::Solid;
  Rgba color{};
  Float3 offset{};
  int order = 0;
  bool enabled = true;
  std::optional<BoundsData> bounds;  // explicit local bounds; else those of the shape
  // solid
  SolidShape shape = SolidShape::Box;
  Float3 size{1.0f, 1.0f, 1.0f};  // box size; sprite uses x (width) and y (height)
  float radius = 0.5f;
  float height = 1.0f;
  // sprite
  std::string atlas;
  std::string sprite;
  bool billboard = false;
  // emoji
  std::string glyph;
  float emojiSize = 1.0f;
  // text: one line, UTF-8
  std::string text;
  float textSize = 0.3f;  // glyph height in world units

  // Estimated width of `text` at `textSize`, without the fonts (Latin narrow, the rest square).
  float TextWidth() const;

  // Local bounds (before the node's scale): the explicit ones, else the shape's.
  BoundsData LocalBounds() const;
  bool operator==(const RendererData&) const = default;
};

}  // namespace engine
