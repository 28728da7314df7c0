#pragma once
// The one level camera: kept across level changes, placed at each level's start depth,
// slid along the restaurant's depth (z) by drags on the world, limited to the level's
// range and eased toward its target every frame.
//
// Lives on a persistent scene object named "CameraManager"; its camera is the first
// Camera among the object's children. A second CameraManager destroys its own object.
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/RunState.h"
#include "engine/render/Camera.h"
#include "engine/scene/Object.h"

class LevelConfig;

class CameraManager : public engine::Component {
 public:
  CameraManager() = default;
  CameraManager(const CameraManager& o) : Component(o), lerpSpeed(o.lerpSpeed) {}

  // The instance; null when there is none. Transient pointer.
  static CameraManager* I() { return instance_.Get(); }

  // The level row the camera follows; the level controller installs it. While it answers
  // null the camera does not react to the pointer and Reset keeps the current depth.
  static void SetLevelSource(std::function<const LevelConfig*()> source) { levelSource_ = std::move(source); }
  static const LevelConfig* CurrentLevel() { return levelSource_ ? levelSource_() : nullptr; }

  // The rig the level scenes are laid out for: "CameraManager" at (0, 16, 0) turned
  // (55, 180, 0) in the persistent scene, with a "Main Camera" child at zero local
  // placement. Answers the existing instance when there is one.
  static CameraManager* CreateRig();

  engine::Ref<engine::Camera> cam;
  engine::Vec3 initPosition{};
  engine::Vec3 targetPosition{};
  engine::Vec3 lastMousePosition{};
  float lerpSpeed = 10.0f;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  // At once to (initPosition x, initPosition y, the level's CameraBase), target there too.
  void Reset();
  // The camera's orthographic size.
  void SetSize(float size);
  // True from a press off the user interface until the pointer goes up.
  bool dragging() const { return dragging_; }

 private:
  static inline engine::Ref<CameraManager> instance_;
  static inline std::function<const LevelConfig*()> levelSource_;
  static inline const engine::RunStateReset forget_{"CameraManager", [] { levelSource_ = nullptr; }};
  bool dragging_ = false;
};
