#pragma once
// Text measuring and rendering: a CJK font for letters (Chinese and Latin) and a colour
// emoji font, which only comes at 109 px and is scaled to the line.
// Sizes are in pixels. Without the font files measuring answers zero (logged once).
//
// Every font of the game is found in one place (FindFont): by its file name in the assets'
// "Fonts" folder first (a phone's APK carries the fonts there), then in the system's font
// folders (a desktop's). Fonts are opened through the engine's file reader, so a packed
// asset opens the same way as a file.
#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

enum class FontRole {
  Letters,  // Chinese and Latin text, a collection of faces
  Emoji,    // colour emoji, at its one size
  Plain,    // the frame-rate counter's small Latin text
};

// The file name a role's font is looked up by ("NotoSansCJK-Regular.ttc", ...).
std::string_view FontFileName(FontRole role);
// The folder under the assets folder that fonts are looked up in first.
inline constexpr std::string_view kAssetFontFolder = "Fonts";
// Where the role's font is read from: <assets>/Fonts/<name> when it is there, else the
// first system font folder holding <name>. None, with an error naming every place looked
// in, when none has it: text in that font is then simply not drawn.
std::optional<std::filesystem::path> FindFont(FontRole role);
// The role's font at `px` pixels (face `face` of a collection), opened through the
// engine's file reader. Null, logged, without the font. SDL_ttf must have started.
TTF_Font* OpenFont(FontRole role, int px, int face = 0);
// The folders searched after the assets: each role's system font folder by default (none
// on a phone). Tests point the search elsewhere; none (or the run-state reset) restores it.
void SetSystemFontDirs(std::optional<std::vector<std::filesystem::path>> dirs);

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

// Drops the glyphs `font` keeps rendered, by setting it again to its size `px` (the same
// metrics and glyphs). A colour emoji is kept at 109 px in full colour, about 70 KB each.
void DropCachedGlyphs(TTF_Font* font, int px);

// Whether the fonts could be opened.
bool FontsAvailable();

// Closes the fonts (tests, shutdown).
void CloseFonts();

}  // namespace engine
