#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

using engine::nav::NavInput;
using engine::nav::NavMesh;
using engine::nav::NavObstacle;
using engine::nav::Point3;

namespace {

// Two triangles covering the rectangle [x0,x1] x [z0,z1] at height y.
void AddQuad(NavInput& in, float x0, float z0, float x1, float z1, float y = 0.0f) {
  const Point3 a{x0, y, z0}, b{x1, y, z0}, c{x1, y, z1}, d{x0, y, z1};
  in.floorTriangles.insert(in.floorTriangles.end(), {a, b, c, a, c, d});
}

NavObstacle Box(float x0, float z0, float x1, float z1) {
  NavObstacle o;
  o.corners[0] = {x0, 0, z0};
  o.corners[1] = {x1, 0, z0};
  o.corners[2] = {x1, 0, z1};
  o.corners[3] = {x0, 0, z1};
  o.minY = 0.0f;
  o.maxY = 1.0f;
  return o;
}

float PathLength(const std::vector<Point3>& c) {
  float len = 0;
  for (size_t i = 1; i < c.size(); ++i) len += std::hypot(c[i].x - c[i - 1].x, c[i].z - c[i - 1].z);
  return len;
}

}  // namespace

TEST(NavMesh, OpenFloorPathIsOneStraightSegment) {
  NavInput in;
  AddQuad(in, 0, 0, 10, 10);
  auto nav = NavMesh::Build(in, "open");
  ASSERT_TRUE(nav);
  auto path = nav->FindPath({1, 0, 1}, {9, 0, 9});
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(path.front().x, 1, 0.2);
  EXPECT_NEAR(path.back().z, 9, 0.2);
}

TEST(NavMesh, PathGoesAroundAWallAndKeepsClearance) {
  // A wall across the middle with a gap at the right end only.
  NavInput in;
  AddQuad(in, 0, 0, 10, 10);
  in.obstacles.push_back(Box(0, 4.5f, 8, 5.5f));
  auto nav = NavMesh::Build(in, "wall");
  ASSERT_TRUE(nav);
  auto path = nav->FindPath({1, 0, 1}, {1, 0, 9});
  ASSERT_GE(path.size(), 3u);
  EXPECT_GT(PathLength(path), 14.0f);  // the straight line would be 8
  bool passedGap = false;
  for (const auto& p : path) {
    if (p.x > 8.0f) passedGap = true;
    // No corner lies inside the wall widened by the agent radius.
    EXPECT_FALSE(p.x < 8.2f && p.z > 4.3f && p.z < 5.7f) << p.x << "," << p.z;
  }
  EXPECT_TRUE(passedGap);
}

TEST(NavMesh, UnreachableAndOffMeshPointsGiveNoPath) {
  NavInput in;
  AddQuad(in, 0, 0, 5, 5);
  AddQuad(in, 10, 0, 15, 5);  // a separate island
  auto nav = NavMesh::Build(in, "islands");
  ASSERT_TRUE(nav);
  EXPECT_FALSE(nav->FindPath({1, 0, 1}, {4, 0, 4}).empty());
  std::vector<Point3> corners{{1, 2, 3}};
  EXPECT_FALSE(nav->FindPath({1, 0, 1}, {12, 0, 2}, corners));
  EXPECT_TRUE(corners.empty());
  EXPECT_TRUE(nav->FindPath({1, 0, 1}, {50, 0, 50}).empty());
  EXPECT_TRUE(nav->FindPath({NAN, 0, 1}, {4, 0, 4}).empty());
}

TEST(NavMesh, RotatedObstacleIsCutOut) {
  NavInput in;
  AddQuad(in, 0, 0, 10, 10);
  // A diamond around the centre.
  NavObstacle o;
  o.corners[0] = {5, 0, 3};
  o.corners[1] = {7, 0, 5};
  o.corners[2] = {5, 0, 7};
  o.corners[3] = {3, 0, 5};
  in.obstacles.push_back(o);
  auto nav = NavMesh::Build(in, "diamond");
  ASSERT_TRUE(nav);
  Point3 p;
  ASSERT_TRUE(nav->NearestPoint({5, 0, 5}, p));
  EXPECT_GT(std::hypot(p.x - 5, p.z - 5), 2.0f * 0.7f);
  auto path = nav->FindPath({5, 0, 1}, {5, 0, 9});
  ASSERT_GE(path.size(), 3u);
}

TEST(NavMesh, BuildRefusesEmptyOrBrokenInput) {
  engine::LogCapture log;
  NavInput none;
  EXPECT_FALSE(NavMesh::Build(none, "empty"));
  EXPECT_TRUE(log.Contains("navigation of empty"));

  NavInput bad;
  AddQuad(bad, 0, 0, 1, 1);
  bad.floorTriangles[0].x = INFINITY;
  EXPECT_FALSE(NavMesh::Build(bad, "inf"));

  NavInput covered;  // an obstacle over the whole floor leaves nothing to walk on
  AddQuad(covered, 0, 0, 4, 4);
  covered.obstacles.push_back(Box(-1, -1, 5, 5));
  EXPECT_FALSE(NavMesh::Build(covered, "covered"));
  EXPECT_TRUE(log.Contains("navigation of covered"));
}

// Trips are kept by their exact inputs: asking again answers the same, and the search
// extent is one of the inputs.
TEST(NavMesh, AKeptTripAnswersAsAFreshSearch) {
  NavInput in;
  AddQuad(in, 0, 0, 10, 10);
  auto nav = NavMesh::Build(in, "open");
  ASSERT_TRUE(nav);
  auto fresh = NavMesh::Build(in, "open again");
  ASSERT_TRUE(fresh);
  const Point3 off{13, 0, 5}, inside{5, 0, 5};  // 3 past the floor's edge

  std::vector<Point3> corners{{7, 7, 7}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(nav->FindPath(off, inside, corners)) << i;
    EXPECT_TRUE(corners.empty()) << i;
  }
  nav->searchExtent = {4, 4, 4};
  fresh->searchExtent = {4, 4, 4};
  const std::vector<Point3> expected = fresh->FindPath(off, inside);
  ASSERT_FALSE(expected.empty());
  for (int i = 0; i < 2; ++i) {
    corners.assign(5, Point3{1, 2, 3});
    ASSERT_TRUE(nav->FindPath(off, inside, corners)) << i;
    ASSERT_EQ(corners.size(), expected.size()) << i;
    for (size_t k = 0; k < corners.size(); ++k) {
      EXPECT_EQ(corners[k].x, expected[k].x);
      EXPECT_EQ(corners[k].z, expected[k].z);
    }
  }
  nav->searchExtent = {2, 4, 2};
  EXPECT_TRUE(nav->FindPath(off, inside).empty());
}

// A bake loads as the very mesh the build makes, and only for the input it was baked from.
TEST(NavMesh, ABakeLoadsAsTheBuiltMeshForItsOwnInputOnly) {
  NavInput in;
  AddQuad(in, 0, 0, 10, 10);
  AddQuad(in, 10, 4, 14, 6, 0.1f);
  in.obstacles.push_back(Box(0, 4.5f, 8, 5.5f));
  const std::string bake = NavMesh::Bake(in, "bake");
  ASSERT_FALSE(bake.empty());
  auto built = NavMesh::Build(in, "built");
  auto loaded = NavMesh::FromBaked(bake, in, "loaded");
  ASSERT_TRUE(built && loaded);
  EXPECT_EQ(loaded->PolygonCount(), built->PolygonCount());
  const auto bits = [](const std::vector<Point3>& c) {
    std::vector<uint32_t> out;
    for (const Point3& p : c)
      for (float f : {p.x, p.y, p.z}) out.push_back(std::bit_cast<uint32_t>(f));
    return out;
  };
  for (float z0 : {0.5f, 3.0f, 7.25f})
    for (Point3 end : {Point3{1, 0, 9}, Point3{13, 0.1f, 5}, Point3{7.5f, 0, 6.1f}}) {
      const Point3 start{0.5f, 0, z0};
      EXPECT_EQ(bits(loaded->FindPath(start, end)), bits(built->FindPath(start, end))) << z0;
    }
  ASSERT_TRUE(NavMesh::BakedInput(bake));
  EXPECT_EQ(NavMesh::Bake(*NavMesh::BakedInput(bake), "again"), bake) << "the input read back is the input";

  // Any other input, however close, is refused: the caller builds instead.
  NavInput moved = in;
  moved.floorTriangles[4].x = std::nextafter(moved.floorTriangles[4].x, 100.0f);
  NavInput fewer = in;
  fewer.obstacles.clear();
  NavInput wider = in;
  wider.settings.agentRadius = 0.35f;
  for (const NavInput* other : {&moved, &fewer, &wider})
    EXPECT_FALSE(NavMesh::FromBaked(bake, *other, "other"));

  // Damaged bytes are no bake.
  std::string flipped = bake;
  flipped[flipped.size() - 7] ^= 0x10;
  for (const std::string& bad :
       {bake.substr(0, bake.size() - 1), flipped, std::string("DINERNAV1"), std::string()}) {
    EXPECT_FALSE(NavMesh::FromBaked(bad, in, "bad"));
    EXPECT_FALSE(NavMesh::BakedInput(bad));
  }
}
