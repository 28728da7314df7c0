/*
 * Estimates a renderer's local box from its kind, shape and sizes, with explicit bounds taking
 * precedence, so no font or picture has to be loaded.
 */
#include "engine/render/RendererData.h"

namespace engine {

BoundsData RendererData::LocalBounds() const {
  if (bounds) return *bounds;
  switch (kind) {
    case RendererKind::Solid:
      switch (shape) {
        case SolidShape::Box:
          return {offset, size};
        case SolidShape::Cylinder:
          return {offset, {2 * radius, height, 2 * radius}};
        case SolidShape::Disc:
          return {offset, {2 * radius, 0.0f, 2 * radius}};
      }
      break;
    case RendererKind::Sprite:
      return {offset, billboard ? Float3{size.x, size.y, 0.0f} : Float3{size.x, 0.0f, size.y}};
    case RendererKind::Emoji:
      return {offset, {emojiSize, emojiSize, emojiSize}};
    case RendererKind::Text:
      return {offset, {TextWidth(), textSize, 0.0f}};
  }
  return {offset, size};
}

float RendererData::TextWidth() const {
  // Counts code points (lead bytes): ASCII about 0.6 of the height, wider scripts 1.0.
  float em = 0.0f;
  // "Hi" gives 1.2 em, or 0.36 units at a text size of 0.3. UTF-8 continuation bytes (0x80 to
  // 0xBF) add nothing, so a three-byte Chinese character counts once.
  for (unsigned char c : text) {
    if (c < 0x80)
      em += 0.6f;
    else if (c >= 0xC0)
      em += 1.0f;
  }
  return em * textSize;
}

}  // namespace engine
