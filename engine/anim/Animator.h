#pragma once
// Named animation states with lengths and parameters (no skinning): what the game's
// characters and machines play, and when a state ends.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorData.h"
#include "engine/scene/Object.h"

namespace engine {

// Named states with lengths; Play enters one, Update advances it, and a state that does
// not loop reports its end once through `onStateEnd`.
class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(AnimatorData d) : data(std::move(d)) {}
  Animator(const Animator& o)
      : Component(o), paramsReady_(o.paramsReady_), data(o.data), params_(o.params_) {}

 private:
  // What each frame's Update reads, first and together, next to the state list: every
  // animator is advanced each frame, and the rest of the object is seldom touched.
  std::string current_;
  float time_ = 0.0f;
  bool ended_ = false;

 public:
  float speed = 1.0f;

 private:
  bool paramsReady_ = false;

 public:
  AnimatorData data;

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

  std::function<void(const std::string&)> onStateEnd;

 private:
  void Set(std::string_view name, double v);
  double Get(std::string_view name) const;
  const AnimStateData* State(std::string_view name) const;
  std::vector<AnimParamData> params_;
};

}  // namespace engine
