#pragma once
// A dark layer over the whole canvas with one shaped hole in it, as the tutorial's masks
// show it: the player sees the one thing the hint is about and nothing else takes the
// pointer (the hole itself takes it too, unless a click area is put over it).
//
// The hole is read from the mask's material, by the material's property names:
//   "_MaskType"  0 circle, 1 rectangle, 2 rounded rectangle
//   "_Origin"    the hole's centre (x, y, in canvas units from the canvas centre), then the
//                circle's radius and 0, or the rectangle's width and height
//   "_TopOri"    the rectangle's top-right corner (zero for a circle)
//   "_Raid"      the rounded rectangle's corner radius
// The layer is made of four plain bands around the hole's box and one piece with the
// hole's shape cut out, kept on the canvas as it changes size.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"

struct MaskVector {
  float x = 0, y = 0, z = 0, w = 0;
};

class GuideMaskMaterial {
 public:
  void SetInt(std::string_view name, int value);
  void SetFloat(std::string_view name, float value);
  void SetVector(std::string_view name, MaskVector value);

  int maskType = 0;
  MaskVector origin;
  MaskVector topOri;
  float raid = 0.0f;
};

class HoleMask : public engine::Component {
 public:
  // Colour of the dark layer.
  engine::Color color{0.0f, 0.0f, 0.0f, 0.72f};
  GuideMaskMaterial material;

  void ReadFields(const nlohmann::json& fields) override;
  void Awake() override;
  // Follows a canvas that changes size.
  void Update() override;

  // Cuts a circle of `radius` at `center` (canvas units from the canvas centre).
  void SetCircle(engine::Vec2 center, float radius);
  // Cuts a rectangle of `size` at `center`, its corners rounded by `cornerRadius`
  // (0: square corners).
  void SetRect(engine::Vec2 center, engine::Vec2 size, float cornerRadius);
  // Lays the pieces out from the material now.
  void Apply();

  // The hole's box in canvas units from the canvas's bottom-left corner.
  engine::Rect HoleRect() const { return hole_; }
  // The canvas size the pieces were laid out for.
  engine::Vec2 CanvasSize() const { return canvas_; }

  static void Register();
  // Forgets the generated hole pictures (the end of a run).
  static void ForgetPictures();

 private:
  void MakePieces();
  engine::Vec2 CurrentCanvasSize() const;
  // pieces_: bottom, top, left, right, then the shaped piece.
  std::vector<engine::Ref<engine::ui::Image>> pieces_;
  engine::Rect hole_{};
  engine::Vec2 canvas_{};
  int shownShape_ = -1;
  engine::Vec2 shownSize_{};
  float shownRadius_ = -1.0f;
};
