#pragma once
// Navigation mesh of one level: built with Recast from the walkable floor and the
// obstacles standing on it, queried with Detour for paths as corner lists.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/nav/NavTypes.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine::nav {

struct NavSettings {
  float agentRadius = 0.3f;  // clearance kept from obstacles and floor edges
  float agentHeight = 1.8f;
  float maxClimb = 0.2f;  // highest step an agent walks over
  float cellSize = 0.1f;  // [Limits: > 0] grid resolution in world units
};

// A box that blocks walking: `corners` are its four corners on the XZ plane (world space,
// y ignored) in order around the box, `minY`/`maxY` its vertical extent.
struct NavObstacle {
  Point3 corners[4];
  float minY = 0.0f;
  float maxY = 1.0f;
};

// Walkable input: world-space triangles (three vertices each, any winding).
struct NavInput {
  std::vector<Point3> floorTriangles;  // size is a multiple of 3
  std::vector<NavObstacle> obstacles;
  NavSettings settings;
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Builds the mesh; answers none (and logs why, naming `label`) when the input has no
  // walkable floor or Recast/Detour refuse it.
  static std::shared_ptr<NavMesh> Build(const NavInput& input, const std::string& label);

  // A level's mesh baked ahead: the bytes Detour is given by a build, kept with the exact
  // input they were built from. Empty when the build fails.
  static std::string Bake(const NavInput& input, const std::string& label);
  // The mesh of baked bytes, only when they were baked from exactly `input` (every bit):
  // the very mesh Build would make. None, without a message, for any other input or for
  // bytes that are not a bake.
  static std::shared_ptr<NavMesh> FromBaked(std::string_view baked, const NavInput& input,
                                            const std::string& label);
  // The input a bake was made from.
  static std::optional<NavInput> BakedInput(std::string_view baked);

  // The corner points of the shortest path from `start` to `end`, both first moved to the
  // nearest point of the mesh (searched within `searchExtent` around them). Empty when
  // either point is off the mesh or `end` cannot be reached from `start`. Agents walk the
  // same few trips over and over (a station to the counter, the door to a queue point,
  // starting where the last trip ended), so each answer is kept by its exact inputs: the
  // mesh never changes once built and the search is a function of them alone.
  std::vector<Point3> FindPath(Point3 start, Point3 end) const;
  bool FindPath(Point3 start, Point3 end, std::vector<Point3>& corners) const;

  // The point of the mesh nearest to `p` within the search extent, if any.
  bool NearestPoint(Point3 p, Point3& out) const;

  int PolygonCount() const;
  Point3 searchExtent{2.0f, 4.0f, 2.0f};  // half size of the box searched around a point

 private:
  NavMesh();
  static std::shared_ptr<NavMesh> FromData(unsigned char* data, int size, const std::string& label);
  bool Search(Point3 start, Point3 end, std::vector<Point3>& corners) const;

  // The bits of start, end and the search extent.
  using TripKey = std::array<uint32_t, 9>;
  struct TripHash {
    size_t operator()(const TripKey& k) const;
  };
  struct Trip {
    bool found = false;
    std::vector<Point3> corners;
  };
  static constexpr size_t kMaxTrips = 4096;  // forgotten all at once past this many

  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  mutable std::unordered_map<TripKey, Trip, TripHash> trips_;
};

}  // namespace engine::nav
