#pragma once
// Text measuring and rendering: a CJK font for letters (Chinese and Latin) and a colour
// emoji font, which only comes at 109 px and is scaled to the line.
// Sizes are in pixels. Without the font files measuring answers zero (logged once).
#include <SDL.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextLayout {
  std::vector<std::string> lines;
  float width = 0.0f;   // the widest line
  float height = 0.0f;  // lines times the line height
  float lineHeight = 0.0f;
};

// Breaks `text` into lines no wider than `maxWidth` (0: only at newlines): after a space
// where a line of words overflows, anywhere between Chinese characters or emoji.
TextLayout LayoutText(std::string_view text, int pixelSize, float maxWidth, float lineSpacing = 1.0f);

// Width of one line.
float MeasureLine(std::string_view line, int pixelSize);

// The lines drawn in `color` into a new ARGB surface of the layout's size, each line
// placed by `hAlign` (0 left, 0.5 centre, 1 right). Null for an empty layout or without
// fonts. The caller frees it.
SDL_Surface* RenderText(const TextLayout& layout, int pixelSize, Color color, float hAlign);

// One emoji glyph scaled to `w` x `h`; null without the emoji font.
SDL_Surface* RenderEmoji(std::string_view glyph, int w, int h);

// Whether the fonts could be opened.
bool FontsAvailable();

// Closes the fonts (tests, shutdown).
void CloseFonts();

}  // namespace engine
