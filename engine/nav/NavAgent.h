#pragma once
// Walks its object along the corners of a navigation path: SetDestination asks the
// active level's navigation mesh for the path, then each Update moves toward the next
// corner at `speed` (scaled time) and turns the object to face where it walks.
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine::nav {

class NavAgent : public Component {
 public:
  NavAgent() = default;
  NavAgent(const NavAgent& o)
      : Component(o),
        speed(o.speed),
        angularSpeed(o.angularSpeed),
        stoppingDistance(o.stoppingDistance),
        updateRotation(o.updateRotation) {}

  float speed = 3.5f;           // world units per second
  float angularSpeed = 720.0f;  // degrees per second
  float stoppingDistance = 0.0f;
  bool updateRotation = true;
  bool isStopped = false;  // pauses walking; the path is kept

  // False (and no path) when the destination cannot be reached or there is no mesh.
  bool SetDestination(Vec3 target);
  void ResetPath();
  // Jumps to `p` (onto the mesh when it is near one) and drops the path.
  void Warp(Vec3 p);
  bool hasPath() const { return next_ < corners_.size(); }
  Vec3 destination() const { return destination_; }
  // Along the rest of the path; 0 without a path.
  float remainingDistance() const;
  const std::vector<Vec3>& corners() const { return corners_; }

  void Update() override;

 private:
  std::vector<Vec3> corners_;
  size_t next_ = 0;
  Vec3 destination_{};
  // The last heading looked along and the rotation it gave: along a straight stretch the
  // heading comes out the same, bit for bit, in about one frame in four.
  Vec3 lookedAlong_{};
  Quat lookRotation_ = Quat::Identity();
};

void RegisterNavAgent();

}  // namespace engine::nav
