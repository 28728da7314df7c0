#pragma once
// Playing named animation states with a completion callback. The engine's Animator serves
// the screens' skeletal animations and the world's alike.
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/scene/Object.h"

class SkeletonAnimTools {
 public:
  // Restarts `animation` in `stateName` (looping or not as asked) and calls `complete`
  // each time the state completes: once for a state that does not loop, at the end of
  // every round for one that does. Playing another state, or destroying the object, ends
  // the calls. An unknown state is logged and nothing plays.
  static void Play(engine::Animator& animation, const std::string& stateName, bool loop,
                   std::function<void()> complete = {});
  static bool IsExistState(const engine::Animator& animation, const std::string& stateName);
  // The first animator at or below `node` (inactive ones too) starts in `stateName` from now
  // on, and restarts there. False when there is none.
  static bool SetStartAnimation(engine::GameObject& node, const std::string& stateName);
  // Restarts the first animator at or below `node` in its starting state. False when none.
  static bool ReInit(engine::GameObject& node);
};
