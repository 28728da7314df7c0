/*
 * Keeps the enabled cameras in a shared list, from which the main one is picked, and maps points
 * between the world and the screen for an orthographic view. Both directions scale by the same
 * half extents, so one undoes the other.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/Screen.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

std::vector<Ref<Camera>>& Camera::Live() {
  static std::vector<Ref<Camera>> live;
  return live;
}

void Camera::OnEnable() { Live().push_back(Ref<Camera>(this)); }

void Camera::OnDisable() {
  auto& live = Live();
  const Ref<Camera> self(this);
  live.erase(std::remove(live.begin(), live.end(), self), live.end());
}

Camera* Camera::main() {
  Camera* best = nullptr;
  auto& live = Live();
  // References that no longer resolve go first, so the loop below can use each camera without a
  // null check.
  live.erase(std::remove_if(live.begin(), live.end(), [](const Ref<Camera>& r) { return !r; }), live.end());
  for (const auto& r : live) {
    Camera* c = r.Get();
    if (c->isActiveAndEnabled() && (!best || c->depth < best->depth)) best = c;
  }
  return best;
}

// No padding inside: views are compared as bytes.
static_assert(sizeof(Camera::View) == 10 * sizeof(float));

Vec3 Camera::WorldToScreenPoint(const View& v, Vec3 world) {
  const Vec3 local = v.rotation.Inverse() * (world - v.position);
  const float halfH = v.orthographicSize, halfW = v.orthographicSize * (float(v.width) / float(v.height));
  const float w = float(v.width), h = float(v.height);
  // With a size of 5 on a 600 pixel high screen, a local y of 2.5 gives (0.25 + 0.5) * 600 = 450.
  return {(local.x / halfW * 0.5f + 0.5f) * w, (local.y / halfH * 0.5f + 0.5f) * h, local.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Transform& t = transform();
  const float halfH = orthographicSize, halfW = orthographicSize * aspect();
  const float w = float(pixelWidth()), h = float(pixelHeight());
  const Vec3 local{(screen.x / w - 0.5f) * 2.0f * halfW, (screen.y / h - 0.5f) * 2.0f * halfH, screen.z};
  return t.position() + t.rotation() * local;
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  // Any z the caller passed is replaced.
  screen.z = nearClipPlane;
  return Ray{ScreenToWorldPoint(screen), transform().forward().Normalized()};
}

void RegisterRenderComponents() {
  if (!ComponentRegistry::Has("Camera")) RegisterComponentType<Camera>("Camera");
}

}  // namespace engine
