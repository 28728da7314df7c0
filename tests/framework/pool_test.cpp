/*
 * Drives the static, keyed ObjectPool and the per-instance SimpleObjectPool through whole object
 * lifetimes in a test world. An object taken from ObjectPool counts as in use under its key;
 * release parks it inactive beneath the pool object, from where a later take hands it out again,
 * or a long idle spell of its key destroys it. Delays, sweeps and destruction show only after time
 * is stepped with Seconds or Frame, so the order of steps and the sums of seconds carry the
 * meaning of each test.
 */
#include <gtest/gtest.h>

#include "asset_support.h"
#include "game/framework/ObjectPool.h"
#include "game/framework/SimpleObjectPool.h"

using engine::GameObject;
using engine::ObjectRef;
using Ostrel::ObjectPool;
using Ostrel::SimpleObjectPool;

namespace {

class Marker : public engine::Component {};

GameObject* Make(const char* name) { return GameObject::Create(name); }

}  // namespace

using PoolTest = AssetWorldTest;

TEST_F(PoolTest, ReleasedObjectsAreReusedOldestFirst) {
  int made = 0;
  // The count rises only when the pool has to make an object, so an unchanged `made` after a take
  // proves reuse.
  auto factory = [&]() -> GameObject* { return Make(("box" + std::to_string(++made)).c_str()); };
  GameObject* parent = Make("Parent");
  GameObject* a = ObjectPool::GetObject<GameObject>("box", factory, parent);
  GameObject* b = ObjectPool::GetObject<GameObject>("box", factory, nullptr);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  a->transform().SetLocalPosition({1, 2, 3});
  ObjectPool::Release(a, 0);
  ObjectPool::Release(b, 0);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), &ObjectPool::PoolObject()->transform());
  EXPECT_EQ(ObjectPool::ParkedCount("box"), 2);

  // `a` was parked before `b`, so first in, first out gives `a` back.
  GameObject* again = ObjectPool::GetObject<GameObject>("box", factory, parent);
  EXPECT_EQ(again, a);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->transform().localPosition(), (engine::Vec3{1, 2, 3}));  // local placement kept
  // Another key does not get this key's objects.
  ObjectPool::GetObject<GameObject>("other", factory, nullptr);
  // `b` is still parked under "box" here, so a third factory call shows that "other" did not draw
  // on it.
  EXPECT_EQ(made, 3);
}

TEST_F(PoolTest, DelayedReleaseParksOnceAndForeignObjectsAreDestroyed) {
  auto factory = [] { return Make("msg"); };
  GameObject* box = ObjectPool::GetObject<GameObject>("msg", std::function<GameObject*()>(factory), nullptr);
  ObjectPool::Release(box, 3);
  // A second request during the wait must not lead to a second parking: one object listed twice
  // could be handed to two callers.
  ObjectPool::Release(box, 3);
  Seconds(2.75);
  EXPECT_TRUE(box->activeSelf());
  Seconds(0.5);
  EXPECT_FALSE(box->activeSelf());
  // 6.75 seconds after the releases, well past the 3-second delay, so a duplicate entry would show
  // in the count by now.
  Seconds(3.5);
  EXPECT_EQ(ObjectPool::ParkedCount("msg"), 1);

  // Never taken from the pool, so release destroys it instead of parking it.
  ObjectRef stranger = Make("stranger");
  ObjectPool::Release(stranger.Get(), 0);
  Frame();
  EXPECT_FALSE(stranger);
  ObjectRef late = Make("late");
  ObjectPool::Release(late.Get(), 1);
  // The delay holds for foreign objects too: alive at 0.5 seconds, gone by 1.25.
  Seconds(0.5);
  EXPECT_TRUE(late);
  Seconds(0.75);
  EXPECT_FALSE(late);
}

TEST_F(PoolTest, IdleKeysLoseTheirObjectsAndActivityRestartsTheCountdown) {
  std::function<GameObject*()> factory = [] { return Make("fx"); };
  GameObject* a = ObjectPool::GetObject<GameObject>("fx", factory, nullptr);
  GameObject* b = ObjectPool::GetObject<GameObject>("fx", factory, nullptr);
  ObjectRef refA = a, refB = b;
  ObjectPool::Release(a, 0);
  Seconds(6);
  ObjectPool::Release(b, 0);  // parking another object restarts the whole key's countdown
  // `a` has now been parked for 14 seconds but its key idle for only 8, so `a` survives on the
  // restarted countdown.
  Seconds(8);
  EXPECT_TRUE(refA);
  EXPECT_EQ(ObjectPool::ParkedCount("fx"), 2);
  // 10.5 seconds after the last parking the key has expired, and both objects go together.
  Seconds(2.5);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refB);
  EXPECT_EQ(ObjectPool::ParkedCount("fx"), 0);
}

// The countdown walks a list of the keys made when it first ran: keys that come later
// count down as well, each on its own clock.
TEST_F(PoolTest, KeysParkedAfterTheCountdownStartedCountDownToo) {
  std::function<GameObject*()> factory = [] { return Make("piece"); };
  const ObjectRef first = ObjectPool::GetObject<GameObject>("first", factory, nullptr);
  ObjectPool::Release(first.Get(), 0);
  Seconds(3.25);
  const ObjectRef second = ObjectPool::GetObject<GameObject>("second", factory, nullptr);
  const ObjectRef third = ObjectPool::GetObject<GameObject>("third", factory, nullptr);
  ObjectPool::Release(second.Get(), 0);
  ObjectPool::Release(third.Get(), 0);
  // "first" has been idle for 10.75 seconds and expires; the other two keys, parked 3.25 seconds
  // later, stand at 7.5.
  Seconds(7.5);
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_TRUE(third);
  Seconds(3);
  EXPECT_FALSE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(ObjectPool::ParkedCount("second") + ObjectPool::ParkedCount("third"), 0);
}

TEST_F(PoolTest, SweepDropsObjectsDestroyedWhileInUse) {
  std::function<GameObject*()> factory = [] { return Make("npc"); };
  GameObject* a = ObjectPool::GetObject<GameObject>("npc", factory, nullptr);
  ObjectPool::GetObject<GameObject>("npc", factory, nullptr);
  EXPECT_EQ(ObjectPool::InUseCount(), 2);
  GameObject::Destroy(a);
  // The record of a destroyed object stays in the in-use count until a sweep: still 2 after 4
  // seconds, 1 by 5.25.
  Seconds(4);
  EXPECT_EQ(ObjectPool::InUseCount(), 2);
  Seconds(1.25);
  EXPECT_EQ(ObjectPool::InUseCount(), 1);
}

// The pool object gone (its scene torn down) while a piece is out: releasing the piece
// makes the pool object anew, which forgets the records the release was looking at.
TEST_F(PoolTest, ReleaseAfterThePoolObjectIsGoneForgetsThePieceSafely) {
  std::function<GameObject*()> factory = [] { return Make("npc"); };
  GameObject* a = ObjectPool::GetObject<GameObject>("npc", factory, nullptr);
  GameObject::DontDestroyOnLoad(a);
  // DestroyImmediate acts within the call, so the release below finds no pool object.
  GameObject::DestroyImmediate(ObjectPool::PoolObject());
  ObjectPool::Release(a, 0);
  EXPECT_EQ(ObjectPool::InUseCount(), 0);
  EXPECT_EQ(ObjectPool::ParkedCount("npc"), 0);
  ASSERT_NE(ObjectPool::PoolObject(), nullptr);
}

TEST_F(PoolTest, ClearCancelsDelayedParksAndDestroysEverything) {
  std::function<GameObject*()> factory = [] { return Make("box"); };
  ObjectRef waiting = ObjectPool::GetObject<GameObject>("box", factory, nullptr);
  ObjectRef parked = ObjectPool::GetObject<GameObject>("box", factory, nullptr);
  ObjectRef inUse = ObjectPool::GetObject<GameObject>("other", factory, nullptr);
  ObjectPool::Release(parked.Get(), 0);
  // Still waiting when the full Clear runs; the 3 seconds stepped afterwards pass the moment at
  // which an uncancelled release would have parked it.
  ObjectPool::Release(waiting.Get(), 2);

  ObjectRef keyOnlyParked = ObjectPool::GetObject<GameObject>("third", factory, nullptr);
  ObjectPool::Release(keyOnlyParked.Get(), 0);
  ObjectPool::Clear("third");
  Frame();
  EXPECT_FALSE(keyOnlyParked);
  EXPECT_TRUE(inUse);

  ObjectPool::Clear();
  Seconds(3);
  EXPECT_FALSE(waiting);
  EXPECT_FALSE(parked);
  EXPECT_FALSE(inUse);
  EXPECT_EQ(ObjectPool::InUseCount(), 0);
  EXPECT_EQ(ObjectPool::ParkedCount("box"), 0);
}

TEST_F(PoolTest, AsyncTakeAndComponentTypes) {
  GameObject* made = nullptr;
  ObjectPool::GetObjectAsync(
      "card",
      [&](GameObject* pooled, ObjectPool::AddPool addPool) {
        // With nothing parked, the callback gets no object but a function that records the one it
        // makes as in use. It runs before GetObjectAsync returns, which the check after the call
        // relies on.
        ASSERT_FALSE(pooled);
        ASSERT_TRUE(addPool);
        made = Make("card");
        made->AddComponent<Marker>();
        addPool(made);
      },
      nullptr);
  ASSERT_TRUE(ObjectPool::IsInUse(made));
  ObjectPool::Release(made, 0);
  bool reused = false;
  // With an object parked, the callback gets that object and an empty `addPool`, since the pool
  // already knows it.
  ObjectPool::GetObjectAsync(
      "card", [&](GameObject* pooled, ObjectPool::AddPool addPool) { reused = pooled == made && !addPool; },
      nullptr);
  EXPECT_TRUE(reused);
  // Releasing a component parks the object it sits on.
  ObjectPool::Release(made->GetComponent<Marker>(), 0);
  // Taken as a component type: the parked object's component.
  Marker* m = ObjectPool::GetObject<Marker>(
      "card", [] { return Make("x")->AddComponent<Marker>(); }, nullptr);
  EXPECT_EQ(&m->gameObject(), made);
}

TEST_F(PoolTest, SimplePoolReusesFreeRowsLastAmongSiblings) {
  int made = 0;
  SimpleObjectPool pool([&] { return Make(("row" + std::to_string(++made)).c_str()); });
  GameObject* list = Make("List");
  GameObject* header = GameObject::Create("Header", list);
  GameObject* r1 = pool.Create(list);
  GameObject* r2 = pool.Create(list);
  EXPECT_EQ(r2->transform().GetSiblingIndex(), 2);
  pool.Release(r1);
  pool.Release(r1);  // already free: nothing changes
  EXPECT_EQ(pool.FreeCount(), 1);
  EXPECT_FALSE(r1->activeSelf());
  EXPECT_EQ(r1->transform().parent(), &list->transform());
  // `r1` was at index 1, between the header and `r2`. Reuse moves it to the end, index 2, so rows
  // appear in the order they were taken.
  GameObject* again = pool.Create(list);
  EXPECT_EQ(again, r1);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->transform().GetSiblingIndex(), 2);
  EXPECT_EQ(header->transform().GetSiblingIndex(), 0);
}
