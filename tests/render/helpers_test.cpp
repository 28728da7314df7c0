// Pointer helpers that ignore the user interface, the ray-plane hit, screen clamping,
// drag deltas, animation completion and the frame-rate text.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/loop/FrameLoop.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"
#include "game/util/CoordinateTools.h"
#include "game/util/FPSDisplay.h"
#include "game/util/InputExtend.h"
#include "game/util/MouseDelta.h"
#include "game/util/RayExtend.h"
#include "game/util/SkeletonAnimTools.h"

using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    engine::Screen::SetSize(540, 960);
    // A button across the bottom of the screen.
    Input::SetUIHitTest([](Vec2 p) { return p.y < 100; });
  }
  void TearDown() override { Input::Reset(); }
  // One frame of pointer events, then the click test as a caller runs it every frame.
  bool Frame(std::initializer_list<std::pair<char, Vec2>> events) {
    for (auto [kind, p] : events) {
      if (kind == 'd') Input::QueueDown(0, p);
      if (kind == 'u') Input::QueueUp(0, p);
      if (kind == 'm') Input::QueueMove(p);
    }
    Input::BeginFrame();
    return InputExtend::GetMouseClickEventIgnoreUI(0);
  }
};

TEST_F(PointerTest, ClickVersusDrag) {
  struct Case {
    const char* what;
    Vec2 down, up;
    bool click;
  } cases[] = {
      {"5 px apart on the world", {200, 500}, {203, 504}, true},
      {"10 px apart is still a click", {200, 500}, {210, 500}, true},
      {"20 px apart is a drag", {200, 500}, {212, 516}, false},
      {"pressed and released on the button", {200, 50}, {202, 52}, false},
      {"released on the button", {200, 110}, {200, 95}, false},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Frame({{'d', c.down}})) << c.what;
    EXPECT_FALSE(Frame({{'m', c.up}})) << c.what;
    EXPECT_EQ(Frame({{'u', c.up}}), c.click) << c.what;
  }
}

TEST_F(PointerTest, APressOnTheButtonDoesNotCountFromAnEarlierPressOnTheWorld) {
  Frame({{'d', {200, 500}}});
  Frame({{'u', {300, 500}}});                // a drag: the remembered press is (200, 500)
  Frame({{'d', {200, 50}}});                 // over the button: not remembered
  EXPECT_FALSE(Frame({{'u', {200, 505}}}));  // released by the old press: still the button's
}

TEST_F(PointerTest, ButtonStatesReadFalseOverTheUserInterface) {
  Frame({{'d', {200, 50}}});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(InputExtend::GetMouseButtonDown(0));
  EXPECT_FALSE(InputExtend::GetMouseButton(0));
  EXPECT_TRUE(InputExtend::IsPointerOverUIObject());
  Frame({{'m', {200, 300}}});
  EXPECT_TRUE(InputExtend::GetMouseButton(0));
  Frame({{'u', {200, 300}}});
  EXPECT_TRUE(InputExtend::GetMouseButtonUp(0));
}

TEST(RayExtendTest, RayMeetsPlane) {
  struct Case {
    const char* what;
    engine::Ray ray;
    Vec3 normal, point;
    bool hit;
    Vec3 at;
  } cases[] = {
      {"straight down onto the ground", {{1, 5, 2}, {0, -1, 0}}, {0, 1, 0}, {0, 0, 0}, true, {1, 0, 2}},
      {"slanted", {{0, 4, 0}, Vec3{0, -1, -1}.Normalized()}, {0, 1, 0}, {0, 0, 0}, true, {0, 0, -4}},
      {"plane behind the origin", {{0, 2, 0}, {0, 1, 0}}, {0, 1, 0}, {0, 0, 0}, true, {0, 0, 0}},
      {"plane through another point", {{3, 3, 3}, {-1, 0, 0}}, {1, 0, 0}, {-2, 9, 9}, true, {-2, 3, 3}},
      {"parallel to the ground", {{1, 2, 3}, {0, 0, 1}}, {0, 1, 0}, {0, 0, 0}, false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vec3 ret{7, 7, 7};
    EXPECT_EQ(RayExtend::GetIntersectionOfRayAndFace(c.ray, c.normal, c.point, ret), c.hit) << c.what;
    EXPECT_NEAR(ret.x, c.at.x, 1e-4f) << c.what;
    EXPECT_NEAR(ret.y, c.at.y, 1e-4f) << c.what;
    EXPECT_NEAR(ret.z, c.at.z, 1e-4f) << c.what;
  }
}

TEST(CoordinateToolsTest, ClampKeepsAPanelOnScreen) {
  engine::Screen::SetSize(540, 960);
  const Vec2 min{-100, -50}, max{100, 50};  // 200 x 100 around its pivot
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{270, 480, 3}, {270, 480, 3}},  // already on screen, z kept
      {{20, 10, 0}, {100, 50, 0}},     // off the bottom-left corner
      {{600, 990, 0}, {440, 910, 0}},  // off the top-right corner
  };
  for (const auto& c : cases) EXPECT_EQ(CoordinateTools::Clamp(c.in, min, max), c.out);
  // Wider than the screen: its left edge stays on the screen.
  EXPECT_EQ(CoordinateTools::Clamp({400, 480, 0}, {-400, -10}, {400, 10}), (Vec3{400, 480, 0}));
  EXPECT_EQ(CoordinateTools::Clamp({0, 480, 0}, {-400, -10}, {400, 10}), (Vec3{400, 480, 0}));
}

class WorldHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    engine::Screen::SetSize(540, 960);
  }
  void TearDown() override { Input::Reset(); }
  engine::World world_;
  engine::FrameLoop loop_{world_};
};

TEST_F(WorldHelpersTest, CoordinateToolsAndMouseDeltaUseTheCamera) {
  auto* go = engine::GameObject::Create("Cam");
  go->transform().SetPosition({0, 10, 0});
  go->transform().SetEulerAngles({90, 0, 0});  // straight down, screen up is +z
  auto* cam = go->AddComponent<engine::Camera>();
  cam->orthographicSize = 4.8f;  // 100 px per unit
  auto* node = engine::GameObject::Create("Node");
  node->transform().SetPosition({1, 0, 2});
  const Vec2 s = CoordinateTools::WorldToScreenPoint(cam, node->transform());
  EXPECT_NEAR(s.x, 370, 1e-3f);
  EXPECT_NEAR(s.y, 680, 1e-3f);
  EXPECT_EQ(CoordinateTools::WorldToScreenPoint(nullptr, Vec3{5, 6, 7}), (Vec2{5, 6}));

  MouseDelta md;
  Vec3 d{9, 9, 9};
  Input::BeginFrame();
  EXPECT_FALSE(md.Update(*cam, 10, d));
  EXPECT_EQ(d, Vec3::Zero());
  Input::QueueDown(0, {100, 100});
  Input::BeginFrame();
  EXPECT_TRUE(md.Update(*cam, 10, d));
  EXPECT_EQ(d, Vec3::Zero());
  for (Vec2 p : {Vec2{150, 100}, Vec2{200, 300}}) {  // measured from the press each time
    Input::QueueMove(p);
    Input::BeginFrame();
    EXPECT_TRUE(md.Update(*cam, 10, d));
  }
  EXPECT_NEAR(d.x, 1.0f, 1e-3f);
  EXPECT_NEAR(d.z, 2.0f, 1e-3f);
  Input::QueueUp(0, {200, 300});
  Input::BeginFrame();
  EXPECT_FALSE(md.Update(*cam, 10, d));
}

TEST_F(WorldHelpersTest, AnimationCompletesOnceOrEveryRound) {
  engine::AnimatorData data;
  data.states = {{"idle", 1.0f, true}, {"open", 0.5f, false}};
  auto* anim = engine::GameObject::Create("Box")->AddComponent<engine::Animator>(data);
  EXPECT_TRUE(SkeletonAnimTools::IsExistState(*anim, "open"));
  EXPECT_FALSE(SkeletonAnimTools::IsExistState(*anim, "close"));

  int opened = 0, rounds = 0;
  SkeletonAnimTools::Play(*anim, "open", false, [&] { ++opened; });
  for (int i = 0; i < 120; ++i) loop_.Tick(0.02);  // 2.4 s of a 0.5 s state
  EXPECT_EQ(opened, 1);

  SkeletonAnimTools::Play(*anim, "open", true, [&] { ++rounds; });  // the same state, looping
  for (int i = 0; i < 130; ++i) loop_.Tick(0.02);                   // 2.6 s: five rounds
  EXPECT_EQ(rounds, 5);
  EXPECT_EQ(opened, 1);  // the earlier play's callback is gone

  SkeletonAnimTools::Play(*anim, "idle", true);  // playing another state ends the calls
  for (int i = 0; i < 60; ++i) loop_.Tick(0.02);
  EXPECT_EQ(rounds, 5);

  EXPECT_TRUE(SkeletonAnimTools::SetStartAnimation(anim->gameObject(), "open"));
  EXPECT_EQ(anim->currentState(), "open");
  anim->Play("idle");
  EXPECT_TRUE(SkeletonAnimTools::ReInit(anim->gameObject()));
  EXPECT_EQ(anim->currentState(), "open");
  EXPECT_FALSE(SkeletonAnimTools::ReInit(*engine::GameObject::Create("Empty")));
}

TEST_F(WorldHelpersTest, FpsTextSmoothsTheFrameTime) {
  auto* fps = engine::GameObject::Create("FPS")->AddComponent<FPSDisplay>();
  for (int i = 0; i < 200; ++i) loop_.Tick(1.0 / 50.0);
  EXPECT_NEAR(fps->deltaTime, 0.02f, 1e-4f);
  EXPECT_EQ(fps->Text(), " FPS:50 20.0 ms");
  loop_.Tick(0.12);  // one slow frame moves it a tenth of the way
  EXPECT_NEAR(fps->deltaTime, 0.03f, 1e-4f);
}

}  // namespace
