#pragma once
// The data components a scene or prefab file fills: what is drawn (Renderer), what ray
// hits find (BoxCollider), named animation states (Animator), and the navigation mark.
// All are copyable, so cloning a live object copies them.
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Object.h"
#include "engine/scenefile/SceneDoc.h"

namespace engine {

Vec3 ToVec3(const scenefile::Float3& f);
Color ToColor(const scenefile::Rgba& c);

// The world-space box around a local box (center, size) of `t`.
Bounds WorldBox(const Transform& t, Vec3 localCenter, Vec3 localSize);

class Renderer : public Component {
 public:
  Renderer() = default;
  explicit Renderer(scenefile::RendererData d) : data(std::move(d)) {}
  Renderer(const Renderer& o) : Component(o), data(o.data) {}
  scenefile::RendererData data;
  // World-space bounds of what is drawn.
  Bounds bounds() const;
};

// Sets the string a text renderer on `go` shows (the next frame draws it). Answers false,
// with a warning, when `go` is null or has no text renderer.
bool SetWorldText(GameObject* go, std::string_view text);

class BoxCollider : public Component {
 public:
  BoxCollider() = default;
  explicit BoxCollider(scenefile::ColliderData d) : data(d) {}
  BoxCollider(const BoxCollider& o) : Component(o), data(o.data) {}
  scenefile::ColliderData data;
  Bounds bounds() const;
  // Distance along the ray to where it enters the box, when it does within maxDistance.
  bool Raycast(const Ray& ray, float maxDistance, float& distance) const;
};

// Named states with lengths; Play enters one, Update advances it, and a state that does
// not loop reports its end once through `onStateEnd`.
class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(scenefile::AnimatorData d) : data(std::move(d)) {}
  Animator(const Animator& o) : Component(o), data(o.data), params_(o.params_) {}
  scenefile::AnimatorData data;

  void Awake() override;
  void Update() override;

  // Enters `state` from its start; unknown states are logged and ignored.
  void Play(std::string_view state);
  const std::string& currentState() const { return current_; }
  // Seconds into the current state / those over its length (past 1 for a looping state's
  // later rounds is folded back into [0, 1)).
  float stateTime() const { return time_; }
  float normalizedTime() const;
  float StateLength(std::string_view state) const;  // 0 when unknown
  bool HasState(std::string_view state) const;

  void SetFloat(std::string_view name, float v) { Set(name, v); }
  void SetInteger(std::string_view name, int v) { Set(name, v); }
  void SetBool(std::string_view name, bool v) { Set(name, v ? 1.0 : 0.0); }
  void SetTrigger(std::string_view name) { Set(name, 1.0); }
  void ResetTrigger(std::string_view name) { Set(name, 0.0); }
  float GetFloat(std::string_view name) const { return float(Get(name)); }
  int GetInteger(std::string_view name) const { return int(Get(name)); }
  bool GetBool(std::string_view name) const { return Get(name) != 0.0; }
  float speed = 1.0f;

  std::function<void(const std::string&)> onStateEnd;

 private:
  void Set(std::string_view name, double v);
  double Get(std::string_view name) const;
  const scenefile::AnimStateData* State(std::string_view name) const;
  std::vector<scenefile::AnimParamData> params_;
  std::string current_;
  float time_ = 0.0f;
  bool ended_ = false;
  bool paramsReady_ = false;
};

// Which part a node plays in the level's navigation mesh.
class NavMarker : public Component {
 public:
  NavMarker() = default;
  explicit NavMarker(scenefile::NavMark m) : mark(m) {}
  NavMarker(const NavMarker& o) : Component(o), mark(o.mark) {}
  scenefile::NavMark mark = scenefile::NavMark::None;
};

// Registers the components above, and NavAgent, under their class names (done on first
// scene build).
void RegisterSceneFileComponents();

}  // namespace engine
