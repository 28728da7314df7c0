/*
 * Checks how Walker moves a transform along corners: snapping to a near corner, when arrival is
 * reported, turning, and a walk with no corners. Each case passes speed and frame time by hand, so
 * the distance per update is exact.
 */
#include "game/sim/staff/Walker.h"

#include <gtest/gtest.h>

#include "engine/scene/World.h"

namespace {

using engine::Vec3;

class WalkerTest : public ::testing::Test {
 protected:
  engine::Transform& Body(Vec3 at) {
    engine::Transform& t = engine::GameObject::Create("Walker")->transform();
    t.SetPosition(at);
    return t;
  }
  engine::World world;
};

// The snap uses up none of the step: 2.0 * 0.5 = 1 unit is walked in full towards the second
// corner, ending at z = 1.
TEST_F(WalkerTest, ACornerWithinReachIsSnappedOntoAndTheNextOneHeadedForInTheSameUpdate) {
  engine::Transform& t = Body({0.2f, 0, 0});  // 0.04 squared from the first corner
  Walker w(Walker::kStaffWalk);
  w.Walk({{0, 0, 0}, {0, 0, 5}, {3, 0, 5}});
  EXPECT_FALSE(w.Update(t, 2.0f, 0.5f));
  EXPECT_EQ(w.next(), 1u);
  EXPECT_FLOAT_EQ(t.position().x, 0.0f);
  EXPECT_FLOAT_EQ(t.position().z, 1.0f);
  // Facing the step: along +z.
  EXPECT_NEAR((t.forward() - Vec3{0, 0, 1}).Length(), 0.0f, 1e-5f);
}

TEST_F(WalkerTest, AStaffWalkEndsTheUpdateAfterItLandsAQueueStepAtOnceAndWithoutTurning) {
  struct Case {
    Walker::Rules rules;
    int updatesToArrive;
    bool turns;
  };
  for (const Case& c : {Case{Walker::kStaffWalk, 3, true}, Case{Walker::kQueueStep, 2, false}}) {
    engine::Transform& t = Body({0, 0, 0});
    Walker w(c.rules);
    w.StepTo({1.5f, 0, 0});
    int updates = 0;
    while (!w.Update(t, 1.0f, 1.0f) && updates < 10) ++updates;
    // The loop counts updates that returned false, so the arriving one is added. At 1 unit each,
    // 1.5 units are covered on the second; a staff walk reports it on the third.
    EXPECT_EQ(updates + 1, c.updatesToArrive) << c.turns;
    EXPECT_TRUE(w.Arrived());
    EXPECT_EQ(t.position().x, 1.5f);
    const bool turned = (t.forward() - Vec3{1, 0, 0}).Length() < 1e-5f;
    EXPECT_EQ(turned, c.turns);
  }
}

TEST_F(WalkerTest, AWalkWithoutCornersNeverArrivesAndDoesNotMove) {
  engine::Transform& t = Body({1, 0, 2});
  Walker w(Walker::kStaffWalk);
  w.Walk({});
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.Update(t, 3.0f, 0.1f));
  EXPECT_EQ(t.position().x, 1.0f);
  EXPECT_EQ(t.position().z, 2.0f);
}

}  // namespace
