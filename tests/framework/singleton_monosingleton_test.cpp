/*
 * Checks which component MonoSingleton answers with: none at first, then the latest one added, and
 * none again once that one is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/scene/World.h"
#include "game/framework/MonoSingleton.h"

namespace {
class Manager : public Ostrel::MonoSingleton<Manager> {};
}  // namespace

TEST(MonoSingleton, TheNewestInstanceAnswersUntilItIsDestroyed) {
  engine::World world;
  EXPECT_EQ(Manager::I(), nullptr);
  auto* first = engine::GameObject::Create("first")->AddComponent<Manager>();
  EXPECT_EQ(Manager::I(), first);
  auto* second = engine::GameObject::Create("second")->AddComponent<Manager>();
  EXPECT_EQ(Manager::I(), second);

  engine::GameObject::Destroy(&second->gameObject());
  // Destroy only marks the object; the flush carries it out, so the check below needs it.
  world.FlushDestroyed();
  // The earlier instance does not come back: callers see none.
  EXPECT_EQ(Manager::I(), nullptr);
  (void)first;
}

TEST(MonoSingleton, AnInstanceOnAnInactiveObjectIsStillTheOne) {
  engine::World world;
  engine::GameObject* go = engine::GameObject::Create("off");
  go->SetActive(false);
  // Added after the object was switched off, so registration cannot depend on being active.
  auto* m = go->AddComponent<Manager>();
  EXPECT_EQ(Manager::I(), m);
}
