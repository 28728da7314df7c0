/*
 * Draws a dark layer with one hole in it from five images: four bands around the hole's box and
 * one generated picture for a circle or rounded corners. SetCircle and SetRect write the hole into
 * the material, and Apply turns the material into positions, sizes and a picture. Update repeats
 * that step when the canvas size differs from the one last laid out. The pictures sit in a cache
 * shared by every mask until ForgetPictures empties it.
 */
#include "game/guide/HoleMask.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/UISystem.h"

namespace eui = engine::ui;

namespace {

// Pictures of holes, by shape, size and corner radius in whole canvas units: a hint asks
// for the same few again and again, and the renderer keeps a texture per picture.
using PictureKey = std::tuple<int, int, int, int>;
// The map is built on first use, so static objects elsewhere can't reach it before it exists.
std::map<PictureKey, std::shared_ptr<const engine::Sprite>>& Pictures() {
  static std::map<PictureKey, std::shared_ptr<const engine::Sprite>> pictures;
  return pictures;
}
const engine::RunStateReset kForget{"HoleMask pictures", &HoleMask::ForgetPictures};

constexpr int kMaxSide = 1024;  // canvas units; a larger hole is drawn scaled up

// White where the layer covers, clear inside the hole, with a soft one-unit edge; the
// image's colour gives the layer its darkness.
std::shared_ptr<const engine::Sprite> HolePicture(int shape, engine::Vec2 size, float radius) {
  const int w = std::clamp(int(std::lround(size.x)), 1, kMaxSide);
  const int h = std::clamp(int(std::lround(size.y)), 1, kMaxSide);
  const int r = int(std::lround(radius));
  const PictureKey key{shape, w, h, r};
  auto& pictures = Pictures();
  // The key holds the clamped and rounded values, so sizes such as 199.6 and 200.4 share one
  // picture.
  if (auto it = pictures.find(key); it != pictures.end()) return it->second;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    engine::Log::Error("HoleMask: no picture of {}x{}: {}", w, h, SDL_GetError());
    return nullptr;
  }
  const float hw = float(w) * 0.5f, hh = float(h) * 0.5f;
  // A circle is a box whose corner radius is half its shorter side. The limit for a rounded box
  // keeps hw - corner and hh - corner from going negative.
  const float corner = shape == 0 ? std::min(hw, hh) : std::clamp(float(r), 0.0f, std::min(hw, hh));
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < w; ++x) {
      // Half a unit is added to measure from the pixel's middle, which keeps the picture symmetric
      // about its centre.
      const float px = float(x) + 0.5f - hw, py = float(y) + 0.5f - hh;
      // Distance outside the hole's shape; negative inside.
      const float qx = std::max(std::fabs(px) - (hw - corner), 0.0f);
      const float qy = std::max(std::fabs(py) - (hh - corner), 0.0f);
      // For a 200x200 picture with corner 50, pixel (199, 199) has qx = qy = 49.5, so sdf is about
      // 20 and the pixel is covered. Pixel (199, 100) has qy = 0, so sdf is -0.5 and the pixel is
      // fully clear.
      const float sdf = std::sqrt(qx * qx + qy * qy) - corner;
      const float covered = std::clamp(0.5f + sdf, 0.0f, 1.0f);
      // Coverage goes into the alpha byte alone. Clear pixels stay white too, so blending between
      // neighbours at the edge brings in no dark colour.
      row[x] = Uint32(std::lround(covered * 255.0f)) << 24 | 0x00FFFFFFu;
    }
  }
  auto texture =
      std::make_shared<engine::Texture>("HoleMask/" + std::to_string(shape) + "_" + std::to_string(w) + "x" +
                                            std::to_string(h) + "_" + std::to_string(r),
                                        s);
  std::shared_ptr<const engine::Sprite> sprite = engine::SpriteOfTexture(texture);
  pictures.emplace(key, sprite);
  return sprite;
}

// Takes the box's bottom-left corner, which works because MakePieces puts anchors and pivot there.
// A box with no width or height is switched off, so callers may pass empty bands.
void Place(eui::Image* piece, float x, float y, float w, float h) {
  if (!piece) return;
  auto* rt = piece->gameObject().GetComponent<eui::RectTransform>();
  if (!rt) return;
  rt->anchoredPosition = {x, y};
  rt->sizeDelta = {std::max(0.0f, w), std::max(0.0f, h)};
  piece->gameObject().SetActive(w > 0.0f && h > 0.0f);
}

}  // namespace

// ---- GuideMaskMaterial

void GuideMaskMaterial::SetInt(std::string_view name, int value) {
  if (name == "_MaskType")
    maskType = value;
  else
    engine::Log::Error("GuideMaskMaterial: no int property {}", name);
}

// Accepts the mask type as a float as well, dropping any fraction. Like the other setters it only
// stores the value; the pieces change at the next Apply.
void GuideMaskMaterial::SetFloat(std::string_view name, float value) {
  if (name == "_Raid")
    raid = value;
  else if (name == "_MaskType")
    maskType = int(value);
  else
    engine::Log::Error("GuideMaskMaterial: no float property {}", name);
}

void GuideMaskMaterial::SetVector(std::string_view name, MaskVector value) {
  if (name == "_Origin")
    origin = value;
  else if (name == "_TopOri")
    topOri = value;
  else
    engine::Log::Error("GuideMaskMaterial: no vector property {}", name);
}

// ---- HoleMask

void HoleMask::Register() { engine::RegisterComponentType<HoleMask>("HoleMask"); }

void HoleMask::ForgetPictures() { Pictures().clear(); }

void HoleMask::ReadFields(const nlohmann::json& fields) {
  if (auto it = fields.find("alpha"); it != fields.end()) {
    if (it->is_number())
      color.a = std::clamp(it->get<float>(), 0.0f, 1.0f);
    else
      engine::Log::Warning("HoleMask: alpha is not a number, keeping {}", color.a);
  }
}

void HoleMask::Awake() { MakePieces(); }

// Runs from both Awake and Apply, so a hole can be set before Awake; once the pieces exist it
// returns at once.
void HoleMask::MakePieces() {
  if (!pieces_.empty()) return;
  if (!gameObject().GetComponent<eui::RectTransform>())
    gameObject().AddComponent<eui::RectTransform>()->SetStretch();
  // Apply addresses the pieces by index, so this order must match its use of pieces_[0] to
  // pieces_[4].
  for (const char* name : {"Bottom", "Top", "Left", "Right", "Hole"}) {
    engine::GameObject* go = engine::GameObject::Create(name, &gameObject());
    auto* rt = go->AddComponent<eui::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
    auto* img = go->AddComponent<eui::Image>();
    img->color = color;
    // The pieces go under whatever the mask holds (its click area, its arrow).
    go->transform().SetAsFirstSibling();
    pieces_.emplace_back(img);
  }
  // SetAsFirstSibling put them in reverse; the order among them does not matter.
}

// Converts screen pixels to canvas units: 1920x1080 at scale 1.5 gives 1280x720. A scale that is
// not positive leaves the screen size as it is.
engine::Vec2 HoleMask::CurrentCanvasSize() const {
  const float k = eui::UISystem::ScaleOf(gameObject());
  const engine::Vec2 screen = eui::UISystem::ScreenSize();
  return k > 0.0f ? engine::Vec2{screen.x / k, screen.y / k} : screen;
}

void HoleMask::SetCircle(engine::Vec2 center, float radius) {
  material.SetInt("_MaskType", 0);
  material.SetVector("_Origin", {center.x, center.y, radius, 0.0f});
  material.SetVector("_TopOri", {});
  Apply();
}

void HoleMask::SetRect(engine::Vec2 center, engine::Vec2 size, float cornerRadius) {
  material.SetInt("_MaskType", cornerRadius > 0.0f ? 2 : 1);
  material.SetVector("_Origin", {center.x, center.y, size.x, size.y});
  // Apply takes the half size from this corner, not from the size in _Origin, so the two must be
  // set together. Centre (100, -50) with size (200, 100) gives the corner (200, 0).
  material.SetVector("_TopOri", {center.x + size.x * 0.5f, center.y + size.y * 0.5f, 0.0f, 0.0f});
  material.SetFloat("_Raid", cornerRadius);
  Apply();
}

// Only the canvas size is watched; a direct change to material or color needs its own call to
// Apply.
void HoleMask::Update() {
  if (CurrentCanvasSize() != canvas_) Apply();
}

void HoleMask::Apply() {
  MakePieces();
  canvas_ = CurrentCanvasSize();
  const float W = canvas_.x, H = canvas_.y;
  const GuideMaskMaterial& m = material;
  // Moves the origin from the canvas centre to its bottom-left corner. On a 1280x720 canvas,
  // centre (100, -50) becomes (740, 310), and a 200x100 hole then spans x 640 to 840 and y 260 to
  // 360.
  const engine::Vec2 c{W * 0.5f + m.origin.x, H * 0.5f + m.origin.y};
  engine::Vec2 half = m.maskType == 0 ? engine::Vec2{m.origin.z, m.origin.z}
                                      : engine::Vec2{m.topOri.x - m.origin.x, m.topOri.y - m.origin.y};
  half = {std::max(0.0f, half.x), std::max(0.0f, half.y)};
  // Clamping keeps the bands on the canvas. A hole past the right edge gives x0 = x1 = W, so the
  // left band covers its whole row.
  const float x0 = std::clamp(c.x - half.x, 0.0f, W), x1 = std::clamp(c.x + half.x, 0.0f, W);
  const float y0 = std::clamp(c.y - half.y, 0.0f, H), y1 = std::clamp(c.y + half.y, 0.0f, H);
  hole_ = {x0, y0, x1 - x0, y1 - y0};
  for (const auto& piece : pieces_)
    if (eui::Image* img = piece.Get()) img->color = color;
  // Bottom and top span the full width, while left and right fill only the rows between them.
  // Bands that overlapped would show darker where the translucent colour was laid twice.
  Place(pieces_[0].Get(), 0, 0, W, y0);
  Place(pieces_[1].Get(), 0, y1, W, H - y1);
  Place(pieces_[2].Get(), 0, y0, x0, y1 - y0);
  Place(pieces_[3].Get(), x1, y0, W - x1, y1 - y0);
  eui::Image* shaped = pieces_[4].Get();
  if (!shaped) return;
  if (m.maskType == 1) {
    // A plain rectangle needs no picture: the bands already leave it open.
    shaped->gameObject().SetActive(false);
    return;
  }
  // The whole shape, even where it runs off the canvas, so the picture is not squashed.
  const engine::Vec2 size{half.x * 2.0f, half.y * 2.0f};
  const float radius = m.maskType == 0 ? half.x : m.raid;
  // Moving the hole alone keeps the current picture. The initial shownShape_ of -1 matches no type
  // set here, so the first shaped hole gets its picture.
  if (m.maskType != shownShape_ || size != shownSize_ || radius != shownRadius_) {
    shaped->sprite = HolePicture(m.maskType == 0 ? 0 : 2, size, radius);
    shownShape_ = m.maskType;
    shownSize_ = size;
    shownRadius_ = radius;
  }
  Place(shaped, c.x - half.x, c.y - half.y, size.x, size.y);
}
