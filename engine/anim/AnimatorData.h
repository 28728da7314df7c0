#pragma once
// An animator's states and parameters, as a scene file describes them (FORMAT.md in
// engine/scenefile).
#include <string>
#include <vector>

namespace engine {

struct AnimStateData {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  bool operator==(const AnimStateData&) const = default;
};

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParamData {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  double value = 0.0;  // bools and triggers: 0 or 1
  bool operator==(const AnimParamData&) const = default;
};

struct AnimatorData {
  std::vector<AnimStateData> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimParamData> parameters;
  bool operator==(const AnimatorData&) const = default;
};

}  // namespace engine
