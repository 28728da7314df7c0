#pragma once
// Moves an object along corner points at a speed, one update at a time. Staff follow the
// corners of a navigation path computed once per walk; customers make their straight
// queue steps with it. (Customers walking to their place or out use their navigation
// agent, which moves them itself.)
#include <vector>

#include "engine/core/Math.h"

namespace engine {
class Transform;
}

class Walker {
 public:
  struct Rules {
    // A corner at most this far (squared) from the walker counts as reached: the walker is
    // put exactly on it and heads for the next one in the same update.
    float reachSqr = 0.0f;
    // A step that lands on the last corner ends the walk in that update; otherwise the
    // reach test of the next update ends it.
    bool endOnLanding = false;
    // Turn to face each step's direction on the ground plane.
    bool faceStep = false;
  };
  // Staff: corners within √0.05 are snapped onto; they face where they walk.
  static constexpr Rules kStaffWalk{.reachSqr = 0.05f, .endOnLanding = false, .faceStep = true};
  // A customer's queue step: it stands on the target once within 0.00001.
  static constexpr Rules kQueueStep{.reachSqr = 1e-10f, .endOnLanding = true, .faceStep = false};

  explicit Walker(Rules rules) : rules_(rules) {}

  // Starts a walk through `corners` in order (none: a walk that never arrives).
  void Walk(std::vector<engine::Vec3> corners);
  // Starts a straight step to `target`.
  void StepTo(engine::Vec3 target);
  // Forgets the walk.
  void Stop();

  // One update: moves `t` by at most speed × dt toward the corner it heads for. True once
  // the last corner is reached; a walk without corners never gets there.
  bool Update(engine::Transform& t, float speed, float dt);

  bool HasCorners() const { return !corners_.empty(); }
  bool Arrived() const { return !corners_.empty() && next_ >= corners_.size(); }
  const std::vector<engine::Vec3>& corners() const { return corners_; }
  // The index of the corner it heads for.
  size_t next() const { return next_; }

 private:
  Rules rules_;
  std::vector<engine::Vec3> corners_;
  size_t next_ = 0;
};
