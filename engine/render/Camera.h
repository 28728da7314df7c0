#pragma once
// An orthographic camera. It looks along its object's forward (+Z) with its up as the
// screen's up; `orthographicSize` is half the view's height in world units, and the width
// follows the screen's aspect. Screen points are pixels from the bottom-left (Screen.h).
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Screen.h"
#include "engine/scene/Object.h"

namespace engine {

class Camera : public Component {
 public:
  Camera() = default;
  Camera(const Camera& o)
      : Component(o),
        orthographicSize(o.orthographicSize),
        nearClipPlane(o.nearClipPlane),
        farClipPlane(o.farClipPlane),
        backgroundColor(o.backgroundColor),
        depth(o.depth) {}

  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Color backgroundColor{0.53f, 0.73f, 0.85f, 1.0f};
  // Among several live cameras the lowest depth is main().
  int depth = 0;

  void OnEnable() override;
  void OnDisable() override;

  int pixelWidth() const { return Screen::width(); }
  int pixelHeight() const { return Screen::height(); }
  float aspect() const { return float(pixelWidth()) / float(pixelHeight()); }
  // World units per screen pixel.
  float unitsPerPixel() const { return 2.0f * orthographicSize / float(pixelHeight()); }

  // x, y in pixels; z: distance in front of the camera along its forward.
  Vec3 WorldToScreenPoint(Vec3 world) const { return WorldToScreenPoint(view(), world); }
  // Everything WorldToScreenPoint reads besides the point. Views equal bit for bit project
  // every point alike, so a caller that places a piece each frame can keep its last answer.
  struct View {
    Vec3 position;
    Quat rotation;
    float orthographicSize = 0.0f;
    int width = 0, height = 0;
  };
  // Inline: the overlay asks for it several times a frame and compares it at once.
  View view() const {
    const Transform& t = transform();
    return {t.position(), t.rotation(), orthographicSize, pixelWidth(), pixelHeight()};
  }
  // Bit for bit, field by field (the same answer as comparing the bytes: there is no padding).
  static bool SameView(const View& a, const View& b) {
    return SameBits(a.position, b.position) && SameBits(a.rotation, b.rotation) &&
           SameBits(a.orthographicSize, b.orthographicSize) && a.width == b.width && a.height == b.height;
  }
  static Vec3 WorldToScreenPoint(const View& view, Vec3 world);
  // The inverse: screen.z is the distance in front of the camera.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // The ray through a screen point, starting on the near plane, along the camera's forward.
  Ray ScreenPointToRay(Vec3 screen) const;

  // The live camera with the lowest depth (the first enabled on ties); null when none.
  // Transient pointer: do not keep it across a frame.
  static Camera* main();

 private:
  static std::vector<Ref<Camera>>& Live();
};

// Registers Camera under its class name so scene files and Instantiate know it.
void RegisterRenderComponents();

}  // namespace engine
