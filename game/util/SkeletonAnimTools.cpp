/*
 * Plays animator states by name and reports their completion. Play starts the state and, when
 * given a callback, adds a watcher component beside the animator that compares elapsed state time
 * with state length each LateUpdate. The other methods choose or replay the starting state without
 * adding a watcher.
 */
#include "game/util/SkeletonAnimTools.h"

#include <cmath>

#include "engine/core/Log.h"

namespace {

// Watches one animator after Play and reports each completed round of the state.
class SkeletonAnimWatch : public engine::Component {
 public:
  engine::Ref<engine::Animator> anim;
  std::string state;
  std::function<void()> complete;
  long long rounds = 0;

  void LateUpdate() override {
    engine::Animator* a = anim.Get();
    // The watcher removes itself once the animator is gone or has moved to another state, which
    // ends the callbacks.
    if (!a || a->currentState() != state) {
      engine::GameObject::Destroy(this);
      return;
    }
    const float len = a->StateLength(state);
    if (len <= 0.0f) return;
    // Whole rounds so far: a length of 2 and a state time of 5 give 2. A state that doesn't loop
    // is capped at 1 below.
    const long long done = (long long)std::floor(a->stateTime() / len);
    bool loop = false;
    for (const auto& s : a->data.states)
      if (s.name == state) loop = s.loop;
    const long long target = loop ? done : std::min(done, 1LL);
    // A long frame can finish several rounds, and each gets its own call.
    while (rounds < target) {
      ++rounds;
      if (complete) complete();
      if (!anim || anim->currentState() != state) return;  // the callback moved on
    }
  }
};

}  // namespace

void SkeletonAnimTools::Play(engine::Animator& animation, const std::string& stateName, bool loop,
                             std::function<void()> complete) {
  // Earlier watchers of this animator go first, so an old callback can't fire for the new run.
  // This happens even when the state turns out to be unknown.
  for (auto* w : animation.gameObject().GetComponents<SkeletonAnimWatch>())
    if (w->anim == engine::Ref<engine::Animator>(&animation)) engine::GameObject::Destroy(w);
  if (!animation.HasState(stateName)) {
    engine::Log::Warning("animation of \"{}\": no state \"{}\"", animation.gameObject().name(), stateName);
    return;
  }
  // The flag is written into the animator's own state data and stays set after this run.
  for (auto& s : animation.data.states)
    if (s.name == stateName) s.loop = loop;
  animation.Play(stateName);
  if (!complete) return;
  auto* w = animation.gameObject().AddComponent<SkeletonAnimWatch>();
  w->anim = engine::Ref<engine::Animator>(&animation);
  w->state = stateName;
  w->complete = std::move(complete);
}

bool SkeletonAnimTools::IsExistState(const engine::Animator& animation, const std::string& stateName) {
  return animation.HasState(stateName);
}

bool SkeletonAnimTools::SetStartAnimation(engine::GameObject& node, const std::string& stateName) {
  auto* a = node.GetComponentInChildren<engine::Animator>(true);
  if (!a) return false;
  a->data.defaultState = stateName;
  a->Play(stateName);
  return true;
}

bool SkeletonAnimTools::ReInit(engine::GameObject& node) {
  auto* a = node.GetComponentInChildren<engine::Animator>(true);
  if (!a) return false;
  // The default state comes first, then the first listed one. With neither, nothing plays but the
  // answer is still true.
  const std::string start = !a->data.defaultState.empty() ? a->data.defaultState
                            : !a->data.states.empty()     ? a->data.states.front().name
                                                          : std::string();
  if (!start.empty()) a->Play(start);
  return true;
}
