// The engine's own component kinds, as Instantiate copies them.
#include "engine/scenefile/Components.h"

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMarker.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

template <class T>
class ComponentCopyTest : public ::testing::Test {
 protected:
  ComponentCopyTest() {
    RegisterSceneFileComponents();
    RegisterRenderComponents();
  }
  World world_;
};

using EngineComponents = ::testing::Types<Renderer, BoxCollider, Animator, NavMarker, nav::NavAgent, Camera>;
TYPED_TEST_SUITE(ComponentCopyTest, EngineComponents);

// A list row made from a template whose piece was switched off must not show that piece.
TYPED_TEST(ComponentCopyTest, CopyKeepsTheEnabledFlag) {
  GameObject* original = GameObject::Create("Template");
  auto* off = original->AddComponent<TypeParam>();
  auto* on = original->AddComponent<TypeParam>();
  off->SetEnabled(false);

  GameObject* copy = GameObject::Instantiate(*original);
  const std::vector<TypeParam*> copies = copy->GetComponents<TypeParam>();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_FALSE(copies[0]->enabled());
  EXPECT_FALSE(copies[0]->isActiveAndEnabled());
  EXPECT_TRUE(copies[1]->enabled());
  EXPECT_TRUE(copies[1]->isActiveAndEnabled());
  EXPECT_TRUE(on->enabled());
}

// A parameter set on a template before it is copied survives the copy's Awake.
TEST(AnimatorCopy, KeepsParametersSetBeforeTheCopy) {
  World world;
  RegisterSceneFileComponents();
  GameObject* original = GameObject::Create("Template");
  auto* anim = original->AddComponent<Animator>();
  anim->data.parameters.push_back({"speed", AnimParamType::Float, 1.0});
  anim->SetFloat("speed", 2.5f);

  GameObject* copy = GameObject::Instantiate(*original);
  auto* copied = copy->GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FLOAT_EQ(copied->GetFloat("speed"), 2.5f);
  EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 2.5f);
}

}  // namespace
