/*
 * Drags and easing are kept apart: pointer movement changes only targetPosition, and the end of
 * Update moves the object part of the way there each frame. Awake finds the camera and records the
 * starting position, so it has to run before Reset, which takes its x and y from that record.
 * Update does nothing without both a level row and a camera.
 */
#include "game/shell/CameraManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/loop/Time.h"
#include "game/config/LevelConfig.h"
#include "game/util/InputExtend.h"
#include "game/util/RayExtend.h"

using engine::Vec3;

// The position and the camera child are set up before the CameraManager component is added,
// because Awake searches the children and copies the position.
CameraManager* CameraManager::CreateRig() {
  if (auto* existing = I()) return existing;
  engine::RegisterRenderComponents();
  auto* go = engine::GameObject::Create("CameraManager");
  engine::GameObject::DontDestroyOnLoad(go);
  go->transform().SetPosition({0.0f, 16.0f, 0.0f});
  go->transform().SetEulerAngles({55.0f, 180.0f, 0.0f});
  auto* camGo = engine::GameObject::Create("Main Camera", go);
  camGo->AddComponent<engine::Camera>();
  return go->AddComponent<CameraManager>();
}

void CameraManager::Awake() {
  // A duplicate leaves before it touches instance_, and OnDestroy compares pointers, so its
  // destruction does not unregister the real one.
  if (instance_ && instance_.Get() != this) {
    engine::GameObject::Destroy(&gameObject());
    return;
  }
  instance_ = engine::Ref<CameraManager>(this);
  for (engine::Transform* child : transform().children()) {
    if (auto* c = child->gameObject().GetComponentInChildren<engine::Camera>(true)) {
      cam = engine::Ref<engine::Camera>(c);
      break;
    }
  }
  if (!cam) engine::Log::Warning("CameraManager: no camera among its children");
  if (!transform().parent()) engine::GameObject::DontDestroyOnLoad(&gameObject());
  initPosition = targetPosition = transform().position();
}

void CameraManager::OnDestroy() {
  if (instance_.Get() == this) instance_ = {};
}

void CameraManager::Reset() {
  const LevelConfig* level = CurrentLevel();
  const float z = level ? level->CameraBase : transform().position().z;
  // Only the depth comes from the level; x and y go back to those seen in Awake.
  const Vec3 p{initPosition.x, initPosition.y, z};
  transform().SetPosition(p);
  targetPosition = p;
}

void CameraManager::SetSize(float size) {
  if (engine::Camera* c = cam.Get()) c->orthographicSize = size;
}

void CameraManager::Update() {
  const LevelConfig* level = CurrentLevel();
  engine::Camera* c = cam.Get();
  if (!level || !c) return;
  const Vec3 pointer = engine::Input::mousePosition();
  if (InputExtend::GetMouseButtonDown(0)) {
    lastMousePosition = pointer;
    // Restarting from the present position drops any easing left over from the last drag, so the
    // view stops under the finger.
    targetPosition = transform().position();
    dragging_ = true;
  }
  if (!engine::Input::GetMouseButton(0)) dragging_ = false;
  // Only a drag that began on the world moves the camera; one that began on a button
  // must not jump the view when the finger slides off it.
  if (dragging_ && InputExtend::GetMouseButton(0)) {
    Vec3 now, before;
    const bool a =
        RayExtend::GetIntersectionOfRayAndFace(c->ScreenPointToRay(pointer), Vec3::Up(), Vec3::Zero(), now);
    const bool b = RayExtend::GetIntersectionOfRayAndFace(c->ScreenPointToRay(lastMousePosition), Vec3::Up(),
                                                          Vec3::Zero(), before);
    if (a && b) {
      // Both pointer positions are projected onto the ground plane y = 0. If the ground under the
      // finger went from z 5 to z 7, the target drops by 2, which keeps the grabbed spot under the
      // finger.
      targetPosition.z -= now.z - before.z;
      // std::clamp needs its low bound not above its high one; the inner max pins the camera to
      // CameraMin when a row has CameraMax below it.
      targetPosition.z =
          std::clamp(targetPosition.z, level->CameraMin, std::max(level->CameraMin, level->CameraMax));
    }
    lastMousePosition = pointer;
  }
  // At 0.016 s and speed 10 the step covers 0.16 of the remaining way. The upper limit stops a
  // frame longer than 0.1 s from overshooting the target.
  const float t = std::clamp(engine::Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
  const Vec3 pos = transform().position();
  transform().SetPosition(pos + (targetPosition - pos) * t);
}
