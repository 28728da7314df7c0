// The orthographic camera's conversions and the primary pointer's frame edges.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Compares each component on its own within an absolute tolerance, used for pixels and world units
// alike. The checks are non-fatal, so one bad axis doesn't hide the others.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixes the aspect at 540 / 960 = 0.5625, on which the expected pixel values below depend.
    Screen::SetSize(540, 960);
    auto* go = GameObject::Create("Cam");
    go->transform().SetPosition({0, 16, 4});
    // Pitch 55 tips the view down and yaw 180 turns it toward -z, so forward is about (0, -0.82,
    // -0.57).
    go->transform().SetEulerAngles({55, 180, 0});
    cam = go->AddComponent<Camera>();
    cam->orthographicSize = 9.0f;
  }
  // Built with the fixture, before SetUp creates objects. Each test gets a new one, so
  // Camera::main() can't find a camera left by another test.
  World world;
  Camera* cam = nullptr;
};

TEST_F(CameraTest, TheCameraAxisIsTheScreenCentreAndEdgesFollowTheSize) {
  const Vec3 fwd = cam->transform().forward();
  const Vec3 onAxis = cam->transform().position() + fwd * 12.0f;
  // The z of a screen point is the distance along the camera's forward axis, here the 12 units
  // stepped above.
  ExpectNear(cam->WorldToScreenPoint(onAxis), {270, 480, 12});
  // Half the view's height above the axis is the top edge; width follows the aspect.
  const Vec3 up = cam->transform().up(), right = cam->transform().right();
  ExpectNear(cam->WorldToScreenPoint(onAxis + up * 9.0f), {270, 960, 12});
  // Half the width is 9 * 0.5625 = 5.0625 world units, which covers the 270 pixels from the centre
  // to the right edge.
  ExpectNear(cam->WorldToScreenPoint(onAxis + right * (9.0f * 540 / 960)), {540, 480, 12});
  // Looking toward -z: the far side of the room (smaller z) is higher on the screen.
  EXPECT_GT(cam->WorldToScreenPoint({0, 0, -20}).y, cam->WorldToScreenPoint({0, 0, -5}).y);
  // ... and +x is on the left, since the camera is turned around.
  EXPECT_LT(cam->WorldToScreenPoint({3, 0, -10}).x, 270.0f);
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrip) {
  const Vec3 points[] = {{0, 0, 0}, {-3.5f, 0, -16.8f}, {2.1f, 1.4f, -9}, {5, -1, 3}};
  for (Vec3 p : points) {
    const Vec3 s = cam->WorldToScreenPoint(p);
    // The whole of s goes back in, depth included: x and y alone would fit every point along the
    // view line.
    ExpectNear(cam->ScreenToWorldPoint(s), p);
  }
}

TEST_F(CameraTest, ScreenRaysAreParallelAndPassThroughTheirPoint) {
  const Vec3 world{1.5f, 0, -12};
  const Ray r = cam->ScreenPointToRay(cam->WorldToScreenPoint(world));
  ExpectNear(r.direction, cam->transform().forward());
  // The ray meets the point it was cast through.
  const float t = Vec3::Dot(world - r.origin, r.direction);
  ExpectNear(r.GetPoint(t), world);
  // The ray's t and the screen depth differ by exactly the near distance, so rays start on the
  // near plane and not at the camera's position.
  EXPECT_NEAR(t + cam->nearClipPlane, cam->WorldToScreenPoint(world).z, 1e-3f);
}

TEST_F(CameraTest, MainIsTheLowestDepthLiveCamera) {
  EXPECT_EQ(Camera::main(), cam);
  auto* other = GameObject::Create("Other")->AddComponent<Camera>();
  other->depth = -1;
  EXPECT_EQ(Camera::main(), other);
  // An inactive object and a disabled component, tried in turn, each take a camera out of the
  // choice; with none left the result is null.
  other->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), cam);
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

class InputTest : public ::testing::Test {
 protected:
  // Input's state is static and outlives a test, so it is cleared on both sides of each one.
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, EdgesLastOneFrameAndHeldLastsUntilUp) {
  Input::QueueDown(0, {10, 20});
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), (Vec3{10, 20, 0}));
  Input::QueueMove({30, 40});
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  Input::QueueUp(0, {31, 41});
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // A frame with nothing queued is enough to end the release edge.
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  // A tap inside one frame shows both edges.
  Input::QueueDown(0, {5, 5});
  Input::QueueUp(0, {5, 5});
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Held reports the state after the whole queue, so it is false even though the press edge shows.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButton(7));  // no such button
}

TEST_F(InputTest, WindowEventsFlipYAndOnlyTheFirstFingerCounts) {
  Input::BeginFrame();
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 100;
  e.button.y = 900;
  Input::HandleEvent(e, 540, 960);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // Window y counts down from the top: 960 - 900 = 60.
  EXPECT_EQ(Input::mousePosition(), (Vec3{100, 60, 0}));
  // Drops the mouse press, which would otherwise satisfy the held check after the finger events.
  Input::Reset();

  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 1;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.25f;
  Input::HandleEvent(f, 540, 960);
  f.tfinger.fingerId = 2;
  f.tfinger.x = 0.9f;
  Input::HandleEvent(f, 540, 960);
  f.type = SDL_FINGERUP;
  Input::HandleEvent(f, 540, 960);  // the second finger lifts: the first still holds
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 1);
  // Finger coordinates are fractions of the window: 0.5 * 540 = 270 and 960 - 0.25 * 960 = 720.
  // Following the second finger would have given x = 486.
  EXPECT_EQ(Input::mousePosition(), (Vec3{270, 720, 0}));
}

TEST_F(InputTest, TheUserInterfaceHitTestDecidesOverUI) {
  EXPECT_FALSE(Input::IsPointerOverUI());
  Input::SetUIHitTest([](Vec2 p) { return p.y > 800; });
  Input::QueueMove({10, 900});
  Input::BeginFrame();
  EXPECT_TRUE(Input::IsPointerOverUI());
  // Tests the point passed in, not the pointer, which is still at y = 900.
  EXPECT_FALSE(Input::IsPointOverUI({10, 100}));
}

}  // namespace
