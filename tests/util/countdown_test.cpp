/*
 * Counts how often a countdown calls its refresh and completion actions over quarter-second
 * frames. SetContent refreshes at once and restarts the time; after that the frames drive both
 * actions. The interval can also come from scene fields, which needs the component registered
 * before it is created by name.
 */
#include "game/util/CountDown.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/scene/ComponentRegistry.h"
#include "util/quarter_app.h"

namespace {

class CountDownTest : public QuarterSecondAppTest {};

}  // namespace

TEST_F(CountDownTest, RefreshesEachIntervalAndCompletesWhenTimeRunsOut) {
  auto* cd = engine::GameObject::Create("txtCD")->AddComponent<CountDown>();
  int refreshes = 0, completes = 0;
  cd->SetContent(
      2.5f, [&] { ++refreshes; }, [&] { ++completes; });
  EXPECT_EQ(refreshes, 1);
  app_->StepFrames(3);
  EXPECT_EQ(refreshes, 1);
  app_->StepFrame();  // 1 s
  EXPECT_EQ(refreshes, 2);
  app_->StepFrames(4);  // 2 s
  EXPECT_EQ(refreshes, 3);
  app_->StepFrame();
  EXPECT_EQ(completes, 0);
  app_->StepFrame();  // 2.5 s: the time has reached 0
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(refreshes, 3);
  // Until new content is set, every frame reports completion again.
  app_->StepFrames(2);
  EXPECT_EQ(completes, 3);
  cd->SetContent(
      10.0f, [&] { ++refreshes; }, [&] { ++completes; });
  app_->StepFrame();
  EXPECT_EQ(completes, 3);
  // The fourth refresh came from SetContent itself; one frame is too short for another.
  EXPECT_EQ(refreshes, 4);
}

TEST_F(CountDownTest, IntervalComesFromSceneFields) {
  CountDown::Register();
  engine::GameObject* go = engine::GameObject::Create("txt");
  auto* cd = dynamic_cast<CountDown*>(
      engine::ComponentRegistry::Create(*go, "CountDown", nlohmann::json{{"interval", 0.5}}));
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->interval, 0.5f);
  int refreshes = 0;
  cd->SetContent(5.0f, [&] { ++refreshes; }, {});
  app_->StepFrames(4);
  // Four frames are 1 s: one refresh at once, then at 0.5 s and 1 s.
  EXPECT_EQ(refreshes, 3);
}
