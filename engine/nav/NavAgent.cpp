/*
 * Follows a path from the active navigation mesh, spending each frame's walking distance corner by
 * corner and turning the object toward its heading. The path is the corner list plus next_, the
 * corner being walked to; there is a path while next_ lies inside the list, so clearing the list
 * or passing its last corner ends it. SetDestination fills both, Update advances them and Warp
 * drops them.
 */
#include "engine/nav/NavAgent.h"

#include <cmath>

#include "engine/loop/Time.h"
#include "engine/nav/SceneNavigation.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine::nav {

bool NavAgent::SetDestination(Vec3 target) {
  corners_.clear();
  next_ = 0;
  auto mesh = SceneNavigation::Active();
  if (!mesh || !mesh->FindPath(transform().position(), target, corners_)) {
    corners_.clear();
    return false;
  }
  // The path's own end point on the mesh, which can differ from `target`. A found path has at
  // least one corner, so back() is valid.
  destination_ = corners_.back();
  next_ = corners_.size() > 1 ? 1 : 0;  // the first corner is where the agent stands
  return true;
}

void NavAgent::ResetPath() {
  corners_.clear();
  next_ = 0;
}

void NavAgent::Warp(Vec3 p) {
  Vec3 on = p;
  if (auto mesh = SceneNavigation::Active()) mesh->NearestPoint(p, on);
  transform().SetPosition(on);
  ResetPath();
}

float NavAgent::remainingDistance() const {
  if (!hasPath()) return 0.0f;
  float d = Vec3::Distance(transform().position(), corners_[next_]);
  for (size_t i = next_ + 1; i < corners_.size(); ++i) d += Vec3::Distance(corners_[i - 1], corners_[i]);
  return d;
}

void NavAgent::Update() {
  if (!hasPath() || isStopped) return;
  Transform& t = transform();
  float step = speed * Time::deltaTime();
  Vec3 pos = t.position();
  Vec3 heading{};
  // One step can pass several corners: with 0.07 to walk and the corner 0.05 away, 0.02 is left
  // for the next stretch.
  while (step > 0.0f && hasPath()) {
    const Vec3 to = corners_[next_] - pos;
    const float len = to.Length();
    // A corner already underfoot gives no direction, so the earlier heading stands.
    if (len > 1e-5f) heading = to;
    if (len <= step) {
      pos = corners_[next_];
      step -= len;
      ++next_;
    } else {
      pos += to * (step / len);
      step = 0.0f;
    }
  }
  if (hasPath() && stoppingDistance > 0.0f && remainingDistance() <= stoppingDistance) ResetPath();
  t.SetPosition(pos);
  const Vec3 flat{heading.x, 0.0f, heading.z};
  if (updateRotation && flat.SqrLength() > 1e-8f) {
    const Vec3 along = flat.Normalized();
    // Compared bit for bit: -0 and 0 are equal yet may not turn out the same rotation.
    if (!SameBits(along, lookedAlong_)) {
      lookedAlong_ = along;
      lookRotation_ = Quat::LookRotation(along);
    }
    const Quat want = lookRotation_;
    const float angle = Quat::Angle(t.rotation(), want);
    const float turn = angularSpeed * Time::deltaTime();
    // At 720 degrees per second a frame of 0.02 s turns 14.4 degrees, so a gap of 90 is slerped by
    // 0.16. The tiny-angle test keeps the division away from zero.
    t.SetRotation(angle <= turn || angle < 1e-3f ? want : Quat::Slerp(t.rotation(), want, turn / angle));
  }
}

void RegisterNavAgent() { RegisterComponentType<NavAgent>("NavAgent"); }

}  // namespace engine::nav
