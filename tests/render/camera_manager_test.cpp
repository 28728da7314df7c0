// The level camera: one instance, level start depth, drags clamped to the level's range,
// easing, and pointer presses on the user interface.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "game/config/LevelConfig.h"
#include "game/shell/CameraManager.h"

using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {

class CameraManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    engine::Screen::SetSize(540, 960);
    level_.CameraBase = 1.0f;
    level_.CameraMin = -2.0f;
    level_.CameraMax = 3.0f;
    level_.CameraSize = 9.0f;
    CameraManager::SetLevelSource([this] { return haveLevel_ ? &level_ : nullptr; });
    cm_ = CameraManager::CreateRig();
    cm_->SetSize(level_.CameraSize);
  }
  void TearDown() override {
    CameraManager::SetLevelSource({});
    Input::Reset();
  }
  void Frame(double dt = 1.0 / 60.0) {
    Input::BeginFrame();
    loop_.Tick(dt);
  }
  // Presses at `from`, drags to `to` in `steps` frames and lets go.
  void Drag(Vec2 from, Vec2 to, int steps = 10) {
    Input::QueueDown(0, from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Input::QueueMove(from + (to - from) * (float(i) / float(steps)));
      Frame();
    }
    Input::QueueUp(0, to);
    Frame();
  }
  float Z() const { return cm_->transform().position().z; }

  engine::World world_;
  engine::FrameLoop loop_{world_};
  LevelConfig level_;
  bool haveLevel_ = true;
  CameraManager* cm_ = nullptr;
};

TEST_F(CameraManagerTest, OneInstanceWithItsCameraSurvivingSceneChanges) {
  ASSERT_EQ(CameraManager::I(), cm_);
  ASSERT_TRUE(cm_->cam);
  EXPECT_EQ(cm_->gameObject().scene(), world_.persistentScene());
  EXPECT_EQ(cm_->initPosition, (Vec3{0, 16, 0}));
  EXPECT_EQ(CameraManager::CreateRig(), cm_);

  // A second manager made some other way destroys its own object.
  auto* other = engine::GameObject::Create("CameraManager");
  const engine::ObjectRef otherRef(other);
  other->AddComponent<CameraManager>();
  Frame();
  EXPECT_FALSE(otherRef);
  EXPECT_EQ(CameraManager::I(), cm_);

  cm_->SetSize(6.5f);
  EXPECT_EQ(cm_->cam->orthographicSize, 6.5f);
}

TEST_F(CameraManagerTest, ResetGoesToTheLevelsBaseKeepingTheStartingXAndY) {
  cm_->transform().SetPosition({2, 10, -5});
  cm_->Reset();
  EXPECT_EQ(cm_->transform().position(), (Vec3{0, 16, 1}));
  EXPECT_EQ(cm_->targetPosition, (Vec3{0, 16, 1}));
  level_.CameraBase = -1.5f;  // the next level
  cm_->Reset();
  EXPECT_EQ(cm_->transform().position(), (Vec3{0, 16, -1.5f}));
}

TEST_F(CameraManagerTest, TheGroundUnderTheFingerFollowsIt) {
  cm_->Reset();
  // Dragging up the screen carries the floor up with the finger: the camera backs off
  // toward the street (+z).
  const float before = Z();
  Drag({270, 400}, {270, 440});
  const float moved = cm_->targetPosition.z - before;
  // 40 px at 960 / 18 px per unit, seen on a ground tilted 55 degrees.
  EXPECT_NEAR(moved, (40.0f / (960.0f / 18.0f)) / std::sin(55.0f * engine::kDeg2Rad), 0.01f);
  EXPECT_EQ(cm_->targetPosition.x, 0.0f);
  EXPECT_EQ(cm_->targetPosition.y, 16.0f);
}

TEST_F(CameraManagerTest, DragsStopAtTheLevelsLimitsAndTheCameraEasesInWithoutOvershoot) {
  cm_->Reset();
  Drag({270, 900}, {270, 100});  // far past CameraMin
  EXPECT_FLOAT_EQ(cm_->targetPosition.z, level_.CameraMin);
  float last = Z();
  for (int i = 0; i < 120; ++i) {
    Frame();
    EXPECT_GE(Z(), level_.CameraMin);
    EXPECT_LE(Z(), last);
    last = Z();
  }
  EXPECT_NEAR(Z(), level_.CameraMin, 1e-3f);
  Drag({270, 100}, {270, 900});
  EXPECT_FLOAT_EQ(cm_->targetPosition.z, level_.CameraMax);
}

TEST_F(CameraManagerTest, EasingRateAndALongFrameJumpingToTheTarget) {
  cm_->Reset();
  cm_->targetPosition.z = 3.0f;
  Frame(0.05);  // t = 0.5: half the way
  EXPECT_NEAR(Z(), 2.0f, 1e-4f);
  cm_->targetPosition.z = -2.0f;
  Frame(0.2);  // t = 2, clamped to 1
  EXPECT_FLOAT_EQ(Z(), -2.0f);
}

TEST_F(CameraManagerTest, PressesOnTheUserInterfaceAndNoLevelMoveNothing) {
  cm_->Reset();
  Input::SetUIHitTest([](Vec2 p) { return p.y < 150; });  // a bottom bar of buttons
  Drag({270, 100}, {270, 800});                           // starts on a button, slides onto the world
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_FLOAT_EQ(Z(), 1.0f);
  Drag({270, 140}, {270, 20});  // held over the bar the whole time
  EXPECT_FLOAT_EQ(Z(), 1.0f);

  haveLevel_ = false;
  Drag({270, 300}, {270, 800});
  EXPECT_FLOAT_EQ(Z(), 1.0f);
}

}  // namespace
