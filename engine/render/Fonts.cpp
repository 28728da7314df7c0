#include "engine/render/Fonts.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"

namespace engine {

namespace {

struct FontFile {
  std::string_view name;
  std::string_view systemDir;  // where the desktop's packages put it
};

// Indexed by FontRole. The desktop folders are those of Debian's fonts-noto-cjk,
// fonts-noto-color-emoji and fonts-dejavu-core; a phone has only the packed copies.
constexpr FontFile kFontFiles[] = {
    {"NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto"},
    {"NotoColorEmoji.ttf", "/usr/share/fonts/truetype/noto"},
    {"DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu"},
};

const FontFile& FileOf(FontRole role) { return kFontFiles[static_cast<size_t>(role)]; }

// Set by tests only: the system folders searched instead of each role's own.
std::optional<std::vector<std::filesystem::path>>& SystemDirsOverride() {
  static std::optional<std::vector<std::filesystem::path>> dirs;
  return dirs;
}
const RunStateReset kForgetDirs{"Fonts.systemDirs", [] { SystemDirsOverride().reset(); }};

std::vector<std::filesystem::path> SystemDirs(FontRole role) {
  if (SystemDirsOverride()) return *SystemDirsOverride();
#ifdef __ANDROID__
  (void)role;
  return {};
#else
  return {std::filesystem::path(FileOf(role).systemDir)};
#endif
}

constexpr int kEmojiStrike = 109;  // the only size the emoji font has

struct FontState {
  bool tried = false;
  bool ok = false;
  // One open face of the letters' font, set to each size as it is asked for: every open
  // face of the CJK collection holds about 2 MB of parsed tables, and a page asks for a
  // dozen sizes.
  TTF_Font* letters = nullptr;
  int lettersPx = 0;
  std::set<int> badSizes;  // sizes the font could not be set to, logged once
  TTF_Font* emoji = nullptr;
  std::unordered_map<std::string, float> widths;  // "<px>\x1f<token>" -> width
};

FontState& State() {
  static FontState s;
  return s;
}

bool Init() {
  FontState& s = State();
  if (s.tried) return s.ok;
  s.tried = true;
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error("text: cannot start the font library: {}", TTF_GetError());
    return false;
  }
  s.emoji = OpenFont(FontRole::Emoji, kEmojiStrike);
  s.letters = OpenFont(FontRole::Letters, 24);
  if (!s.letters) return false;
  s.lettersPx = 24;
  s.ok = true;
  return true;
}

// The letters' font at `px`. Setting a size gives the same metrics and glyphs as opening
// the font at that size; it only drops the glyphs cached at the previous one.
TTF_Font* Letters(int px) {
  if (!Init()) return nullptr;
  px = std::clamp(px, 1, 512);
  FontState& s = State();
  if (px == s.lettersPx) return s.letters;
  if (s.badSizes.contains(px)) return nullptr;
  if (TTF_SetFontSize(s.letters, px) != 0) {
    Log::Error("text: cannot set the letters' font to {} px: {}", px, TTF_GetError());
    s.badSizes.insert(px);
    s.lettersPx = 0;  // whatever size the face is left at, the next call sets its own
    return nullptr;
  }
  s.lettersPx = px;
  return s.letters;
}

}  // namespace

std::string_view FontFileName(FontRole role) { return FileOf(role).name; }

std::optional<std::filesystem::path> FindFont(FontRole role) {
  const std::string name(FileOf(role).name);
  std::vector<std::filesystem::path> places{Paths::AssetsDir() / kAssetFontFolder};
  for (auto& dir : SystemDirs(role)) places.push_back(std::move(dir));
  for (const auto& dir : places)
    if (IsReadableFile(dir / name)) return dir / name;
  std::string looked;
  for (const auto& dir : places) looked += (looked.empty() ? "" : ", ") + dir.string();
  Log::Error("text: font \"{}\" is in none of {}; text in it is not drawn", name, looked);
  return std::nullopt;
}

TTF_Font* OpenFont(FontRole role, int px, int face) {
  const auto file = FindFont(role);
  if (!file) return nullptr;
  SDL_RWops* rw = OpenReadStream(*file);
  // The font library reads the glyphs from the stream as it needs them and closes it
  // with the font.
  TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, px, face) : nullptr;
  if (!f) Log::Error("text: cannot open {} at {} px: {}", file->string(), px, TTF_GetError());
  return f;
}

void SetSystemFontDirs(std::optional<std::vector<std::filesystem::path>> dirs) {
  SystemDirsOverride() = std::move(dirs);
}

namespace {

// Decodes one code point at `i`, moving past it; malformed bytes read as U+FFFD.
char32_t Next(std::string_view s, size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 2) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += len;
  return cp;
}

bool IsEmoji(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
         (c >= 0x2300 && c <= 0x23FF);
}
bool IsEmojiJoiner(char32_t c) { return c == 0xFE0F || c == 0x200D || (c >= 0xE0020 && c <= 0xE007F); }
// Characters a line may break around on their own (Chinese, Japanese, Korean, full-width).
bool IsWide(char32_t c) { return c >= 0x2E80 && !IsEmoji(c); }

enum class Kind { Space, Word, Wide, Emoji, Newline };
struct Token {
  std::string_view text;
  Kind kind;
};

// Emoji clusters: a base with its variation selectors, skin tones, tags and ZWJ partners.
size_t EmojiEnd(std::string_view s, size_t i) {
  size_t j = i;
  Next(s, j);
  while (j < s.size()) {
    size_t k = j;
    char32_t c = Next(s, k);
    if (c == 0x200D && k < s.size()) {
      size_t m = k;
      char32_t d = Next(s, m);
      j = IsEmoji(d) ? m : k;
      continue;
    }
    if (IsEmojiJoiner(c) || (c >= 0x1F3FB && c <= 0x1F3FF)) {
      j = k;
      continue;
    }
    break;
  }
  return j;
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t start = i;
    size_t j = i;
    char32_t c = Next(s, j);
    if (c == '\n') {
      out.push_back({s.substr(start, j - start), Kind::Newline});
      i = j;
    } else if (c == ' ' || c == '\t') {
      out.push_back({s.substr(start, j - start), Kind::Space});
      i = j;
    } else if (IsEmoji(c)) {
      i = EmojiEnd(s, start);
      out.push_back({s.substr(start, i - start), Kind::Emoji});
    } else if (IsWide(c) || c == 0xFFFD) {
      out.push_back({s.substr(start, j - start), Kind::Wide});
      i = j;
    } else {
      i = j;
      while (i < s.size()) {
        size_t k = i;
        char32_t d = Next(s, k);
        if (d == '\n' || d == ' ' || d == '\t' || IsEmoji(d) || IsWide(d) || d == 0xFFFD) break;
        i = k;
      }
      out.push_back({s.substr(start, i - start), Kind::Word});
    }
  }
  return out;
}

float EmojiScale(int px) { return float(px) / float(kEmojiStrike); }

float MeasureRaw(std::string_view text, int px, bool emoji) {
  TTF_Font* f = emoji ? State().emoji : Letters(px);
  if (!f || text.empty()) return 0.0f;
  std::string s(text);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0.0f;
  return emoji ? float(w) * EmojiScale(px) : float(w);
}

float TokenWidth(const Token& t, int px) {
  if (t.kind == Kind::Newline) return 0.0f;
  FontState& s = State();
  std::string key = std::to_string(px);
  key += '\x1f';
  key += t.text;
  auto it = s.widths.find(key);
  if (it != s.widths.end()) return it->second;
  if (s.widths.size() > 50000) s.widths.clear();
  float w = MeasureRaw(t.text, px, t.kind == Kind::Emoji);
  s.widths.emplace(std::move(key), w);
  return w;
}

void TrimRight(std::string& line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
}

}  // namespace

bool FontsAvailable() { return Init(); }

void CloseFonts() {
  FontState& s = State();
  if (s.letters) TTF_CloseFont(s.letters);
  if (s.emoji) TTF_CloseFont(s.emoji);
  s = FontState{};
}

float MeasureLine(std::string_view line, int pixelSize) {
  if (!Init()) return 0.0f;
  float w = 0.0f;
  for (const Token& t : Tokenize(line)) w += TokenWidth(t, pixelSize);
  return w;
}

TextLayout LayoutText(std::string_view text, int pixelSize, float maxWidth, float lineSpacing) {
  TextLayout out;
  TTF_Font* f = Letters(pixelSize);
  if (!f) return out;
  out.lineHeight = float(TTF_FontLineSkip(f)) * lineSpacing;
  std::string line;
  float lineW = 0.0f;
  bool wrapped = false;  // the line was started by a wrap, so leading spaces are dropped
  auto push = [&](bool byWrap) {
    TrimRight(line);
    out.lines.push_back(std::move(line));
    line.clear();
    lineW = 0.0f;
    wrapped = byWrap;
  };
  auto add = [&](std::string_view piece, float w) {
    line += piece;
    lineW += w;
  };
  for (const Token& t : Tokenize(text)) {
    if (t.kind == Kind::Newline) {
      push(false);
      continue;
    }
    float w = TokenWidth(t, pixelSize);
    if (t.kind == Kind::Space && line.empty() && wrapped) continue;
    if (maxWidth > 0.0f && lineW + w > maxWidth && !line.empty()) {
      push(true);
      if (t.kind == Kind::Space) continue;
    }
    if (maxWidth > 0.0f && t.kind == Kind::Word && w > maxWidth) {
      // A word longer than the line is cut between its letters.
      size_t i = 0;
      while (i < t.text.size()) {
        size_t j = i;
        Next(t.text, j);
        std::string_view ch = t.text.substr(i, j - i);
        float cw = MeasureRaw(ch, pixelSize, false);
        if (lineW + cw > maxWidth && !line.empty()) push(true);
        add(ch, cw);
        i = j;
      }
      continue;
    }
    add(t.text, w);
  }
  if (!text.empty()) push(false);
  for (const auto& l : out.lines) out.width = std::max(out.width, MeasureLine(l, pixelSize));
  out.height = out.lineHeight * float(out.lines.size());
  return out;
}

void DropCachedGlyphs(TTF_Font* font, int px) {
  if (font) TTF_SetFontSize(font, px);
}

SDL_Surface* RenderEmoji(std::string_view glyph, int w, int h) {
  if (!Init() || !State().emoji || w <= 0 || h <= 0) return nullptr;
  std::string s(glyph);
  SDL_Surface* raw = TTF_RenderUTF8_Blended(State().emoji, s.c_str(), SDL_Color{255, 255, 255, 255});
  // Each caller keeps what it makes of the glyph (a texture); the font's own 70 KB copy
  // of it would stay for nothing.
  DropCachedGlyphs(State().emoji, kEmojiStrike);
  if (!raw) return nullptr;
  SDL_Surface* src = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!src) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) {
    // Keep the glyph's aspect, centred.
    float k = std::min(float(w) / float(src->w), float(h) / float(src->h));
    SDL_Rect dst{int(std::lround((float(w) - float(src->w) * k) * 0.5f)),
                 int(std::lround((float(h) - float(src->h) * k) * 0.5f)),
                 std::max(1, int(std::lround(float(src->w) * k))),
                 std::max(1, int(std::lround(float(src->h) * k)))};
    SDL_FillRect(out, nullptr, 0);
    SDL_SoftStretchLinear(src, nullptr, out, &dst);
  }
  SDL_FreeSurface(src);
  return out;
}

SDL_Surface* RenderText(const TextLayout& layout, int pixelSize, Color color, float hAlign) {
  TTF_Font* f = Letters(pixelSize);
  int w = int(std::ceil(layout.width)), h = int(std::ceil(layout.height));
  if (!f || w <= 0 || h <= 0) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  SDL_FillRect(out, nullptr, 0);
  SDL_Color fg{color.R8(), color.G8(), color.B8(), 255};
  float y = 0.0f;
  for (const std::string& line : layout.lines) {
    float x = (layout.width - MeasureLine(line, pixelSize)) * hAlign;
    std::vector<Token> tokens = Tokenize(line);
    // Neighbouring letter tokens are drawn together so kerning holds inside a run.
    size_t i = 0;
    while (i < tokens.size()) {
      bool emoji = tokens[i].kind == Kind::Emoji;
      size_t j = i + 1;
      while (j < tokens.size() && (tokens[j].kind == Kind::Emoji) == emoji) ++j;
      const char* b = tokens[i].text.data();
      std::string run(b, size_t(tokens[j - 1].text.data() + tokens[j - 1].text.size() - b));
      float runW = 0.0f;
      for (size_t k = i; k < j; ++k) runW += TokenWidth(tokens[k], pixelSize);
      if (emoji) {
        for (size_t k = i; k < j; ++k) {
          float ew = TokenWidth(tokens[k], pixelSize);
          int eh = int(std::lround(layout.lineHeight * 0.85f));
          SDL_Surface* g = RenderEmoji(tokens[k].text, int(std::lround(ew)), eh);
          if (g) {
            SDL_Rect dst{int(std::lround(x)), int(std::lround(y + (layout.lineHeight - float(eh)) * 0.5f)),
                         g->w, g->h};
            SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(g, nullptr, out, &dst);
            SDL_FreeSurface(g);
          }
          x += ew;
        }
      } else {
        std::string trimmed = run;
        if (!trimmed.empty()) {
          SDL_Surface* g = TTF_RenderUTF8_Blended(f, trimmed.c_str(), fg);
          if (g) {
            SDL_Rect dst{int(std::lround(x)), int(std::lround(y)), g->w, g->h};
            SDL_SetSurfaceBlendMode(g, SDL_BLENDMODE_BLEND);
            SDL_BlitSurface(g, nullptr, out, &dst);
            SDL_FreeSurface(g);
          }
        }
        x += runW;
      }
      i = j;
    }
    y += layout.lineHeight;
  }
  return out;
}

}  // namespace engine
