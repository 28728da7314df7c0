/*
 * Steps a transform along stored corners, with next_ marking the one ahead; Walk, StepTo and Stop
 * each reset it.
 */
#include "game/sim/staff/Walker.h"

#include "engine/scene/Object.h"

void Walker::Walk(std::vector<engine::Vec3> corners) {
  corners_ = std::move(corners);
  next_ = 0;
}

void Walker::StepTo(engine::Vec3 target) {
  corners_.assign(1, target);
  next_ = 0;
}

void Walker::Stop() {
  corners_.clear();
  next_ = 0;
}

bool Walker::Update(engine::Transform& t, float speed, float dt) {
  if (corners_.empty()) return false;
  while (next_ < corners_.size()) {
    // Read back each time: under a parent the position set is not always the one read.
    const engine::Vec3 p = t.position();
    const engine::Vec3 d = corners_[next_] - p;
    // With a limit of 0.05, a corner 0.2 away (0.04 squared) is snapped onto and the loop goes on.
    // Past this test dist is above zero, so the division below is valid.
    if (d.SqrLength() <= rules_.reachSqr) {
      t.SetPosition(corners_[next_]);
      ++next_;
      continue;
    }
    const float dist = d.Length();
    const float step = speed * dt;
    const bool lands = step >= dist;
    t.SetPosition(lands ? corners_[next_] : p + d * (step / dist));
    if (rules_.faceStep) {
      const engine::Vec3 flat{d.x, 0, d.z};
      // A purely vertical step has no ground direction, so the facing stays.
      if (flat.SqrLength() > 0) t.SetRotation(engine::Quat::LookRotation(flat));
    }
    if (lands && rules_.endOnLanding && next_ + 1 == corners_.size()) {
      ++next_;
      return true;
    }
    return false;
  }
  return true;
}
