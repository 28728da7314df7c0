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

// State names are compared word-wise: every length up to past 16 bytes, with the names
// told apart at their first, middle or last byte, must match exactly as string equality.
TEST(AnimatorStates, FoundByExactName) {
  World world;
  GameObject* go = GameObject::Create("Machine");
  auto* anim = go->AddComponent<Animator>();
  const std::string letters = "abcdefghijklmnopqrstu";
  std::vector<std::string> names;
  for (size_t n = 1; n <= letters.size(); ++n) names.push_back(letters.substr(0, n));
  for (const std::string& n : names) anim->data.states.push_back({n, float(n.size()), false});
  EXPECT_FALSE(anim->HasState(""));
  for (const std::string& n : names) {
    EXPECT_FLOAT_EQ(anim->StateLength(n), float(n.size())) << n;
    for (size_t at : {size_t{0}, n.size() / 2, n.size() - 1}) {
      std::string other = n;
      other[at] = 'Z';
      EXPECT_FALSE(anim->HasState(other)) << n << " vs " << other;
    }
  }
}

}  // namespace
