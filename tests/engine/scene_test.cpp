// Scene objects: lifecycle order, deferred destruction, weak handles, hierarchy, scenes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/loop/FrameLoop.h"
#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

std::vector<std::string> g_events;

// Records every callback as "<object>:<event>".
struct Recorder : Component {
  void Note(const char* e) { g_events.push_back(gameObject().name() + ":" + e); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationFocus(bool f) override { Note(f ? "Focus1" : "Focus0"); }
  void OnApplicationQuit() override { Note("Quit"); }
  std::function<void(Recorder&)> onUpdate;
};

struct Plain : Component {
  int value = 0;
};

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() : loop(world) {
    Time::Reset();
    // No fixed step in a 1/100 s frame unless a test asks for one.
    Time::SetFixedDeltaTime(1.0f);
    g_events.clear();
  }
  void Frame() { loop.Tick(0.01); }
  std::vector<std::string> Take() { return std::exchange(g_events, {}); }
  World world;
  FrameLoop loop;
};

using Events = std::vector<std::string>;

// What the chain gives for a world position when nothing is kept: worked out from the
// locals alone.
Vec3 FreshPosition(const Transform* t) {
  Vec3 p = t->localPosition();
  for (t = t->parent(); t; t = t->parent())
    p = t->localRotation() * Vec3::Scale(t->localScale(), p) + t->localPosition();
  return p;
}

}  // namespace

TEST_F(SceneTest, CallbacksRunInLifecycleOrder) {
  auto* go = GameObject::Create("A");
  go->AddComponent<Recorder>();
  EXPECT_EQ(Take(), (Events{"A:Awake", "A:OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Start", "A:Update", "A:LateUpdate"}));
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "A:LateUpdate"}));
  GameObject::Destroy(go);
  EXPECT_TRUE(Take().empty());  // deferred
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
  Frame();
  EXPECT_TRUE(Take().empty());
}

TEST_F(SceneTest, FixedStepsFollowTheAccumulator) {
  Time::SetFixedDeltaTime(0.02f);
  GameObject::Create("A")->AddComponent<Recorder>();
  Take();
  int fixed = 0;
  for (int i = 0; i < 10; ++i) {  // 10 frames of 0.01 s: 5 fixed steps
    Frame();
    for (auto& e : Take()) fixed += e == "A:FixedUpdate";
  }
  EXPECT_EQ(fixed, 5);
}

TEST_F(SceneTest, ObjectMadeDuringUpdateStartsBeforeItsFirstUpdate) {
  auto* spawner = GameObject::Create("S")->AddComponent<Recorder>();
  Frame();
  Take();
  spawner->onUpdate = [](Recorder& self) {
    GameObject::Create("N")->AddComponent<Recorder>();
    self.onUpdate = nullptr;
  };
  Frame();
  // Awake/OnEnable at once; Start before LateUpdate of this frame; no Update this frame.
  EXPECT_EQ(Take(), (Events{"S:Update", "N:Awake", "N:OnEnable", "N:Start", "S:LateUpdate", "N:LateUpdate"}));
  Frame();
  EXPECT_EQ(Take(), (Events{"S:Update", "N:Update", "S:LateUpdate", "N:LateUpdate"}));
}

TEST_F(SceneTest, DestroyDuringUpdateLetsTheFrameFinish) {
  auto* a = GameObject::Create("A")->AddComponent<Recorder>();
  auto* b = GameObject::Create("B")->AddComponent<Recorder>();
  Frame();
  Take();
  ObjectRef bRef = b->gameObject().Self();
  a->onUpdate = [bRef](Recorder&) { GameObject::Destroy(bRef.Get()); };
  Frame();
  EXPECT_EQ(Take(),
            (Events{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate", "B:OnDisable", "B:OnDestroy"}));
  EXPECT_FALSE(bRef);
  a->onUpdate = nullptr;
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "A:LateUpdate"}));
}

TEST_F(SceneTest, MadeAndDestroyedInTheSameFrameNeverUpdates) {
  auto* a = GameObject::Create("A")->AddComponent<Recorder>();
  Frame();
  Take();
  a->onUpdate = [](Recorder& self) {
    GameObject::Destroy(GameObject::Create("T"));
    auto* n = GameObject::Create("N");
    n->AddComponent<Recorder>();
    GameObject::Destroy(n);
    self.onUpdate = nullptr;
  };
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "N:Awake", "N:OnEnable", "N:Start", "A:LateUpdate", "N:LateUpdate",
                            "N:OnDisable", "N:OnDestroy"}));
  EXPECT_EQ(world.ObjectCount(), 1u);
}

TEST_F(SceneTest, HandlesReadAsNoneAfterTheEndOfFrame) {
  auto* go = GameObject::Create("A");
  auto* child = GameObject::Create("C", go);
  Ref<Plain> comp(child->AddComponent<Plain>());
  ObjectRef ref = go->Self(), childRef = child->Self();
  EXPECT_EQ(ref.Get(), go);
  GameObject::Destroy(go);
  EXPECT_TRUE(ref && childRef && comp);  // still there during the frame
  EXPECT_TRUE(go->IsDestroying());
  world.FlushDestroyed();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(comp);
  EXPECT_EQ(comp.Get(), nullptr);
  // A new object in a reused slot does not answer to the old handle.
  auto* fresh = GameObject::Create("B");
  EXPECT_FALSE(ref);
  EXPECT_NE(ObjectRef(fresh), ref);
  ScopedAssertThrow guard;
  EXPECT_THROW((void)ref->name(), AssertionFailure);
}

TEST_F(SceneTest, HandlesFromATornDownWorldStayDead) {
  ObjectRef stale;
  {
    World inner;
    stale = GameObject::Create("X")->Self();
    EXPECT_TRUE(stale);
  }
  EXPECT_EQ(&World::Current(), &world);
  GameObject::Create("Y");
  EXPECT_FALSE(stale);
}

TEST_F(SceneTest, DestroyingAComponentKeepsTheObject) {
  auto* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>();
  Ref<Recorder> ref(r);
  Frame();
  Take();
  GameObject::Destroy(r);
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(go->Self());
}

TEST_F(SceneTest, ActivationDrivesEnableDisableAndDefersAwake) {
  auto* parent = GameObject::Create("P");
  auto* child = GameObject::Create("C", parent);
  parent->SetActive(false);
  child->AddComponent<Recorder>();
  EXPECT_TRUE(Take().empty());  // no Awake on an inactive object
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  Frame();
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Events{"C:Awake", "C:OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (Events{"C:Start", "C:Update", "C:LateUpdate"}));
  parent->SetActive(false);
  EXPECT_EQ(Take(), (Events{"C:OnDisable"}));
  Frame();
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  Frame();
  EXPECT_EQ(Take(), (Events{"C:OnEnable", "C:Update", "C:LateUpdate"}));  // Start only once
}

TEST_F(SceneTest, DisabledComponentStartsWhenFirstEnabled) {
  auto* r = GameObject::Create("A")->AddComponent<Recorder>();
  r->SetEnabled(false);
  Take();
  Frame();
  EXPECT_TRUE(Take().empty());
  r->SetEnabled(true);
  Frame();
  EXPECT_EQ(Take(), (Events{"A:OnEnable", "A:Start", "A:Update", "A:LateUpdate"}));
}

TEST_F(SceneTest, FocusAndQuitReachOnlyLiveComponents) {
  GameObject::Create("A")->AddComponent<Recorder>();
  auto* b = GameObject::Create("B")->AddComponent<Recorder>();
  b->SetEnabled(false);
  Take();
  world.SendApplicationFocus(false);
  world.SendApplicationQuit();
  EXPECT_EQ(Take(), (Events{"A:Focus0", "A:Quit"}));
}

TEST_F(SceneTest, ExceptionInUpdateIsLoggedAndOthersRun) {
  auto* a = GameObject::Create("A")->AddComponent<Recorder>();
  GameObject::Create("B")->AddComponent<Recorder>();
  Frame();
  Take();
  a->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  LogCapture log;
  Frame();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(Take(), (Events{"A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

TEST_F(SceneTest, GetComponentVariants) {
  auto* root = GameObject::Create("R");
  auto* mid = GameObject::Create("M", root);
  auto* leaf = GameObject::Create("L", mid);
  auto* p1 = leaf->AddComponent<Plain>();
  auto* p2 = mid->AddComponent<Plain>();
  EXPECT_EQ(root->GetComponent<Plain>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Plain>(), p2);  // depth first, nearer first
  EXPECT_EQ(root->GetComponentsInChildren<Plain>(), (std::vector<Plain*>{p2, p1}));
  EXPECT_EQ(leaf->GetComponentInParent<Plain>(), p1);
  EXPECT_EQ(leaf->GetComponentInParent<Component>(), p1);
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Plain>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Plain>(true), p2);
}

TEST_F(SceneTest, FindByPathAndName) {
  auto* canvas = GameObject::Create("Canvas");
  auto* top = GameObject::Create("Top", canvas);
  auto* gold = GameObject::Create("Gold", top);
  EXPECT_EQ(GameObject::Find("Canvas/Top/Gold"), gold);
  EXPECT_EQ(GameObject::Find("/Canvas/Top"), top);
  EXPECT_EQ(GameObject::Find("Gold"), gold);
  EXPECT_EQ(GameObject::Find("Top/Gold"), nullptr);  // a path starts at a root
  EXPECT_EQ(GameObject::Find("Canvas/Nope"), nullptr);
  EXPECT_EQ(canvas->transform().Find("Top/Gold"), &gold->transform());
  top->SetActive(false);
  EXPECT_EQ(GameObject::Find("Canvas/Top/Gold"), nullptr);              // only active ones
  EXPECT_EQ(canvas->transform().Find("Top/Gold"), &gold->transform());  // children: any
}

TEST_F(SceneTest, WorldTransformsComposeAndSurviveReparenting) {
  auto* parent = GameObject::Create("P");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalEulerAngles({0, 90, 0});
  parent->transform().SetLocalScale({2, 2, 2});
  auto* child = GameObject::Create("C", parent);
  child->transform().SetLocalPosition({0, 0, 1});
  Vec3 p = child->transform().position();
  // Yaw 90 turns +Z onto +X; scale 2 doubles it.
  EXPECT_NEAR(p.x, 12.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  child->transform().SetParent(nullptr, true);
  EXPECT_NEAR(child->transform().position().x, 12.0f, 1e-4f);
  EXPECT_NEAR(child->transform().localScale().x, 2.0f, 1e-4f);
  EXPECT_NEAR(child->transform().eulerAngles().y, 90.0f, 1e-3f);
  child->transform().SetParent(&parent->transform(), false);
  EXPECT_NEAR(child->transform().localPosition().x, 12.0f, 1e-4f);
  ScopedAssertThrow guard;
  EXPECT_THROW(parent->transform().SetParent(&child->transform()), AssertionFailure);
}

// World position and rotation are kept between calls: every change above an object, in
// any order of asking, must still reach it, bit for bit as a fresh computation gives.
TEST_F(SceneTest, KeptWorldValuesFollowEveryChangeAbove) {
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B", a);
  auto* c = GameObject::Create("C", b);
  c->transform().SetLocalPosition({0, 0, 1});
  auto expectSame = [&](const char* step) {
    Vec3 got = c->transform().position(), want = FreshPosition(&c->transform());
    EXPECT_TRUE(got.x == want.x && got.y == want.y && got.z == want.z) << step;
  };
  expectSame("start");
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"grandparent moved",
       [&] {
         a->transform().SetLocalPosition({3, 0, 0});
       }},
      {"grandparent turned",
       [&] {
         a->transform().SetLocalEulerAngles({0, 90, 0});
       }},
      {"parent scaled",
       [&] {
         b->transform().SetLocalScale({2, 1, 2});
       }},
      {"parent placed in the world",
       [&] {
         b->transform().SetPosition({1, 2, 3});
       }},
      {"parent rotated",
       [&] {
         b->transform().Rotate({0, 30, 0});
       }},
      {"parent looks at a point",
       [&] {
         b->transform().LookAt({5, 0, 5});
       }},
      {"parent taken out", [&] { b->transform().SetParent(nullptr, false); }},
      {"parent put back", [&] { b->transform().SetParent(&a->transform(), false); }},
      {"object moved under the grandparent", [&] { c->transform().SetParent(&a->transform(), false); }},
  };
  for (const auto& [step, change] : changes) {
    (void)c->transform().position();  // keep a value, then change something above
    (void)c->transform().rotation();
    change();
    expectSame(step);
  }
  // Setting a value a transform already holds keeps what is kept below it, and an object
  // made under a kept one still hears of every later change above.
  (void)c->transform().position();
  b->transform().SetLocalPosition(b->transform().localPosition());
  b->transform().SetPosition(b->transform().position());
  b->transform().SetRotation(b->transform().rotation());
  expectSame("parent set to where it stands");
  auto* d = GameObject::Create("D", c);
  d->transform().SetLocalPosition({1, 0, 0});
  const Vec3 dLocalInC = d->transform().localPosition();
  (void)d->transform().position();
  a->transform().SetLocalPosition({-2, 1, 0});
  const Vec3 dWant = c->transform().localToWorldMatrix().MultiplyPoint(dLocalInC);
  const Vec3 dGot = d->transform().position();
  EXPECT_NEAR(dGot.x, dWant.x, 1e-4f);
  EXPECT_NEAR(dGot.y, dWant.y, 1e-4f);
  EXPECT_NEAR(dGot.z, dWant.z, 1e-4f);
  expectSame("grandparent moved with a child below");
  // The rotation follows too: a turn of the root turns the leaf's forward.
  const Vec3 before = c->transform().forward();
  a->transform().SetLocalEulerAngles({0, 180, 0});
  EXPECT_GT((c->transform().forward() - before).Length(), 0.5f);
}

// A move or a new scale leaves the world rotations kept below as they are, while a turn
// forgets everything below: whichever values were asked for before (rotations only,
// positions only, or both), every level must answer bit for bit as a fresh computation.
TEST_F(SceneTest, KeptRotationsOutliveMovesAndNotTurns) {
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B", a);
  auto* c = GameObject::Create("C", b);
  auto* other = GameObject::Create("Other");
  other->transform().SetLocalEulerAngles({0, 45, 0});
  b->transform().SetLocalPosition({0.5f, 0, -1});
  b->transform().SetLocalEulerAngles({0, 30, 0});
  c->transform().SetLocalPosition({0, 0, 1});
  c->transform().SetLocalEulerAngles({10, 0, 0});
  std::function<Quat(const Transform*)> freshRotation = [&](const Transform* t) {
    return t->parent() ? freshRotation(t->parent()) * t->localRotation() : t->localRotation();
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"root moved",
       [&] {
         a->transform().SetLocalPosition({3, 0, 1});
       }},
      {"middle placed in the world",
       [&] {
         b->transform().SetPosition({1, 2, 3});
       }},
      {"root scaled",
       [&] {
         a->transform().SetLocalScale({2, 1, 0.5f});
       }},
      {"middle turned",
       [&] {
         b->transform().SetLocalEulerAngles({0, -60, 0});
       }},
      {"root moved again",
       [&] {
         a->transform().Translate({0, 0, -2});
       }},
      {"root set in world space", [&] { a->transform().SetRotation(Quat::Euler(0, 90, 5)); }},
      {"leaf turned",
       [&] {
         c->transform().Rotate({0, 15, 0});
       }},
      {"leaf moved",
       [&] {
         c->transform().SetPosition({-1, 0, 4});
       }},
      {"middle under another parent", [&] { b->transform().SetParent(&other->transform(), false); }},
      {"that parent turned",
       [&] {
         other->transform().SetLocalEulerAngles({0, 100, 0});
       }},
      {"that parent moved",
       [&] {
         other->transform().SetLocalPosition({0, 1, 0});
       }},
  };
  for (int asked = 0; asked < 3; ++asked) {
    for (const auto& [step, change] : changes) {
      // Forget what the checks kept, then keep only what this round asks for.
      for (GameObject* top : {a, other}) {
        Transform& t = top->transform();
        if (asked == 0) t.SetLocalPosition(t.localPosition());
        if (asked == 1) t.SetLocalRotation(t.localRotation());
      }
      for (const GameObject* go : {a, b, c}) {
        if (asked != 1) (void)go->transform().rotation();
        if (asked != 0) (void)go->transform().position();
      }
      change();
      for (const GameObject* go : {c, b, a}) {
        const Transform& t = go->transform();
        EXPECT_TRUE(SameBits(t.rotation(), freshRotation(&t))) << step << ": " << go->name() << " " << asked;
        EXPECT_TRUE(SameBits(t.position(), FreshPosition(&t))) << step << ": " << go->name() << " " << asked;
      }
    }
  }
}

// SetRotation keeps its last world input and parent rotation with the local rotation they
// gave. Setting the same world rotation again after each change of what the local one
// depends on must give, bit for bit, what the full computation gives from the locals.
TEST_F(SceneTest, SetRotationAgainFollowsEveryChangeAbove) {
  auto* a = GameObject::Create("A");
  auto* b = GameObject::Create("B", a);
  auto* c = GameObject::Create("C", b);
  auto* flat = GameObject::Create("Flat");  // a parent that does not turn
  a->transform().SetLocalEulerAngles({0, 40, 0});
  b->transform().SetLocalEulerAngles({10, 0, 0});
  Quat world = Quat::Euler(5, 70, 0);
  auto expectFresh = [&](const char* step) {
    c->transform().SetRotation(world);
    Quat parentWorld{};
    for (const Transform* t = c->transform().parent(); t; t = t->parent())
      parentWorld = t->localRotation() * parentWorld;
    const Quat q = world.Normalized();
    const Quat want = c->transform().parent() ? (parentWorld.Inverse() * q).Normalized() : q;
    const Quat got = c->transform().localRotation();
    EXPECT_EQ(0, std::memcmp(&want, &got, sizeof want)) << step;
  };
  expectFresh("start");
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing changed", [] {}},
      {"own local rotation changed",
       [&] {
         c->transform().SetLocalEulerAngles({0, 0, 30});
       }},
      {"parent turned",
       [&] {
         b->transform().Rotate({0, 15, 0});
       }},
      {"grandparent turned",
       [&] {
         a->transform().SetLocalEulerAngles({0, -20, 5});
       }},
      {"parent set in world space", [&] { b->transform().SetRotation(Quat::Euler(0, 90, 0)); }},
      {"world input changed", [&] { world = Quat::Euler(0, 71, 0); }},
      {"world input unnormalised",
       [&] {
         world = {0, 0.5f, 0, 0.5f};
       }},
      {"world input -0 for 0",
       [&] {
         world = {-0.0f, 0.5f, 0, 0.5f};
       }},
      {"moved to the root", [&] { c->transform().SetParent(nullptr, true); }},
      {"under a parent without a turn", [&] { c->transform().SetParent(&flat->transform(), true); }},
      {"back under the chain", [&] { c->transform().SetParent(&b->transform(), true); }},
  };
  for (const auto& [step, change] : changes) {
    change();
    expectFresh(step);
  }
}

// Points through chains of plain containers (at the origin, unturned, unscaled) and turned,
// scaled levels: every point, zeros, infinities and NaN included, must come out bit for bit
// as the arithmetic of every level gives it (unit scales skip their division).
TEST_F(SceneTest, PointsThroughAChainMatchTheFullArithmetic) {
  auto* root = GameObject::Create("Root");  // leaves points alone
  auto* mid = GameObject::Create("Mid", root);
  auto* box = GameObject::Create("Box", mid);  // leaves points alone, under a turned parent
  auto* leaf = GameObject::Create("Leaf", box);
  mid->transform().SetLocalPosition({1.5f, 0, -0.25f});
  mid->transform().SetLocalEulerAngles({0, 180, 0});
  mid->transform().SetLocalScale({1, 2, 1});
  auto* negZero = GameObject::Create("NegZero", leaf);  // an offset of -0 is not "none"
  negZero->transform().SetLocalPosition({-0.0f, 0, 0});
  auto* under = GameObject::Create("Under", negZero);
  auto full = [](const Transform* t, Vec3 p) {
    for (; t; t = t->parent()) p = t->localRotation() * Vec3::Scale(t->localScale(), p) + t->localPosition();
    return p;
  };
  std::function<Vec3(const Transform*, Vec3)> fullInverse = [&](const Transform* t, Vec3 w) {
    if (!t) return w;
    const Vec3 p = fullInverse(t->parent(), w);
    const Vec3 r = t->localRotation().Inverse() * (p - t->localPosition());
    auto inv = [](float v) { return std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; };
    const Vec3 s = t->localScale();
    return Vec3{r.x * inv(s.x), r.y * inv(s.y), r.z * inv(s.z)};
  };
  // Bit for bit, -0 against 0 included; any NaN counts as the same as any other, since
  // which operand's NaN comes out of a fused multiply-add differs between processors.
  auto same = [](Vec3 a, Vec3 b) {
    const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
      if (!(std::isnan(x[i]) && std::isnan(y[i])) && std::memcmp(&x[i], &y[i], sizeof x[i]) != 0)
        return false;
    return true;
  };
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<Vec3> points = {
      {1, 2, 3},    {0, 2, 3},   {-0.0f, 2, 3},   {1, -0.0f, 3},          {1, 2, 0},        {inf, 2, 3},
      {1, -inf, 3}, {nan, 2, 3}, {1e-40f, -2, 3}, {-7.25f, 0.047f, 9.3f}, {-0.0f, -0.0f, 0}};
  for (const GameObject* go : {root, mid, box, leaf, negZero, under}) {
    const Transform& t = go->transform();
    for (const Vec3& p : points) {
      EXPECT_TRUE(same(t.TransformPoint(p), full(&t, p)))
          << go->name() << " forward " << p.x << "," << p.y << "," << p.z;
      EXPECT_TRUE(same(t.InverseTransformPoint(p), fullInverse(&t, p)))
          << go->name() << " inverse " << p.x << "," << p.y << "," << p.z;
    }
  }
  // Placing an object by its world position goes through the parent's inverse.
  for (const Vec3& p : points) {
    leaf->transform().SetPosition(p);
    EXPECT_TRUE(same(leaf->transform().localPosition(), fullInverse(&box->transform(), p))) << p.x;
    EXPECT_TRUE(
        same(leaf->transform().position(), full(&box->transform(), leaf->transform().localPosition())));
  }
}

// Through an unturned, unscaled transform only a zero's sign could change. Every mix of signed
// zeros, tiny, huge and ordinary values, at offsets of +0, -0 and more, must come out as the
// full arithmetic gives it, forward and inverse; and the transform must be taken for plain
// only while it is, whichever way its rotation or scale was last written.
TEST_F(SceneTest, PointsThroughUnturnedTransformsKeepEveryZeroSign) {
  auto* parent = GameObject::Create("Parent");
  auto* node = GameObject::Create("Node", parent);
  parent->transform().SetLocalScale({2, 2, 2});
  const float tiny = 1e-40f, big = 3e38f, inf = std::numeric_limits<float>::infinity();
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, tiny, -big, inf};
  auto full = [](const Transform* t, Vec3 p) {
    for (; t; t = t->parent()) p = t->localRotation() * Vec3::Scale(t->localScale(), p) + t->localPosition();
    return p;
  };
  std::function<Vec3(const Transform*, Vec3)> fullInverse = [&](const Transform* t, Vec3 w) {
    if (!t) return w;
    const Vec3 r = t->localRotation().Inverse() * (fullInverse(t->parent(), w) - t->localPosition());
    const Vec3 s = t->localScale();
    return Vec3{r.x * (s.x == 1.0f ? 1.0f : 1.0f / s.x), r.y * (s.y == 1.0f ? 1.0f : 1.0f / s.y),
                r.z * (s.z == 1.0f ? 1.0f : 1.0f / s.z)};
  };
  // Any NaN counts as any other: fused multiply-adds pick the operand's NaN differently.
  auto same = [](Vec3 a, Vec3 b) {
    const float x[3] = {a.x, a.y, a.z}, y[3] = {b.x, b.y, b.z};
    for (int i = 0; i < 3; ++i)
      if (!(std::isnan(x[i]) && std::isnan(y[i])) && !SameBits(x[i], y[i])) return false;
    return true;
  };
  auto checkAll = [&](const char* step) {
    const Transform* t = &node->transform();
    for (float x : values)
      for (float y : values)
        for (float z : values) {
          const Vec3 p{x, y, z};
          ASSERT_TRUE(same(t->TransformPoint(p), full(t, p))) << step << " " << x << "," << y << "," << z;
          ASSERT_TRUE(same(t->InverseTransformPoint(p), fullInverse(t, p)))
              << step << " " << x << "," << y << "," << z;
        }
  };
  Transform& t = node->transform();
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"fresh", [] {}},
      {"offset -0",
       [&] {
         t.SetLocalPosition({-0.0f, 0, -0.0f});
       }},
      {"offset all -0",
       [&] {
         t.SetLocalPosition({-0.0f, -0.0f, -0.0f});
       }},
      {"offset far",
       [&] {
         t.SetLocalPosition({2.5f, -0.0f, -big});
       }},
      {"turned",
       [&] {
         t.SetLocalEulerAngles({0, 90, 0});
       }},
      {"turned back", [&] { t.SetLocalRotation(Quat{}); }},
      {"set in world space", [&] { t.SetRotation(Quat::Euler(0, 30, 0)); }},
      {"set back in world space", [&] { t.SetRotation(Quat{}); }},
      {"turned by -0 parts",
       [&] {
         t.SetLocalRotation({-0.0f, 0, -0.0f, 1});
       }},
      {"plain again", [&] { t.SetLocalRotation(Quat{}); }},
      {"scaled",
       [&] {
         t.SetLocalScale({1, 0.5f, 1});
       }},
      {"unscaled", [&] { t.SetLocalScale(Vec3::One()); }},
      {"taken out keeping its scale", [&] { t.SetParent(nullptr, true); }},
      {"rescaled by hand", [&] { t.SetLocalScale(Vec3::One()); }},
  };
  for (const auto& [step, change] : changes) {
    change();
    checkAll(step);
  }
}

// Component lookups are remembered per type: asking again, for a base type, for a type
// the object lacks, and after the components change must answer as the first time.
TEST_F(SceneTest, RepeatedLookupsByBaseAndMissingTypesStayRight) {
  auto* go = GameObject::Create("G");
  auto* rec = go->AddComponent<Recorder>();
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(go->GetComponent<Recorder>(), rec);
    EXPECT_EQ(go->GetComponent<Component>(), rec);
    EXPECT_EQ(go->GetComponent<Plain>(), nullptr);
  }
  auto* plain = go->AddComponent<Plain>();
  EXPECT_EQ(go->GetComponent<Plain>(), plain);
  EXPECT_EQ(go->GetComponents<Component>(), (std::vector<Component*>{rec, plain}));
  GameObject::Destroy(rec);
  Frame();
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(go->GetComponent<Component>(), plain);
}

TEST_F(SceneTest, SiblingOrder) {
  auto* p = GameObject::Create("P");
  auto* a = GameObject::Create("a", p);
  auto* b = GameObject::Create("b", p);
  auto* c = GameObject::Create("c", p);
  c->transform().SetSiblingIndex(0);
  EXPECT_EQ(p->transform().GetChild(0), &c->transform());
  EXPECT_EQ(a->transform().GetSiblingIndex(), 1);
  a->transform().SetAsLastSibling();
  EXPECT_EQ(p->transform().GetChild(2), &a->transform());
  b->transform().SetSiblingIndex(99);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 2);
}

TEST_F(SceneTest, UnloadingASceneSparesPersistentObjects) {
  Scene level = world.CreateScene("Level1");
  world.SetActiveScene(level);
  auto* kept = GameObject::Create("Timer");
  GameObject::DontDestroyOnLoad(kept);
  auto* gone = GameObject::Create("Counter");
  auto* child = GameObject::Create("Child", gone);
  EXPECT_EQ(child->scene(), level);
  ObjectRef keptRef = kept->Self(), goneRef = gone->Self();
  world.UnloadScene(level);
  EXPECT_NE(world.activeScene(), level);
  world.FlushDestroyed();
  EXPECT_TRUE(keptRef);
  EXPECT_EQ(kept->scene(), world.persistentScene());
  EXPECT_FALSE(goneRef);
  EXPECT_FALSE(level.IsValid());
}

namespace {
struct Spinner : Component {
  float speed = 1.0f;
  void ReadFields(const nlohmann::json& f) override { speed = f.value("speed", speed); }
  void Update() override { transform().Rotate({0, speed, 0}); }
};
}  // namespace

TEST_F(SceneTest, RegistryCreatesByNameAndInstantiateCopies) {
  RegisterComponentType<Spinner>("Spinner");
  auto* go = GameObject::Create("Row");
  go->SetTag("Template");
  auto* s = static_cast<Spinner*>(ComponentRegistry::Create(*go, "Spinner", {{"speed", 3.5}}));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->speed, 3.5f);
  GameObject::Create("Label", go)->SetActive(false);
  {
    LogCapture log;
    EXPECT_EQ(ComponentRegistry::Create(*go, "Nope"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nope"));
  }
  auto* copy = GameObject::Instantiate(*go);
  EXPECT_NE(copy, go);
  EXPECT_EQ(copy->tag(), "Template");
  ASSERT_NE(copy->GetComponent<Spinner>(), nullptr);
  EXPECT_EQ(copy->GetComponent<Spinner>()->speed, 3.5f);
  ASSERT_EQ(copy->transform().childCount(), 1);
  EXPECT_FALSE(copy->transform().GetChild(0)->gameObject().activeSelf());
  Frame();
  EXPECT_NEAR(copy->transform().localEulerAngles().y, 3.5f, 1e-3f);
}

TEST_F(SceneTest, DestroyImmediateRunsCallbacksAndClearsHandlesAtOnce) {
  auto* go = GameObject::Create("A");
  go->AddComponent<Recorder>();
  auto* other = GameObject::Create("B")->AddComponent<Recorder>();
  Frame();
  Take();
  ObjectRef ref = go->Self();
  // From inside another component's Update: the loop must not touch the freed component.
  other->onUpdate = [ref](Recorder& self) {
    GameObject::DestroyImmediate(ref.Get());
    self.onUpdate = nullptr;
  };
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_EQ(Take(), (Events{"A:Update", "B:Update", "A:OnDisable", "A:OnDestroy", "B:LateUpdate"}));
}

// The frame's walk passes over components it found not live; each must be back in its own
// place, in the same frame, as soon as it turns live again, also after the lists closed up.
TEST_F(SceneTest, PassedOverComponentsRunAgainInTheirPlaceOnceLive) {
  auto* a = GameObject::Create("A")->AddComponent<Recorder>();
  auto* gone = GameObject::Create("X");
  gone->AddComponent<Recorder>();
  auto* b = GameObject::Create("B")->AddComponent<Recorder>();
  auto* c = GameObject::Create("C")->AddComponent<Recorder>();
  Frame();
  b->gameObject().SetActive(false);
  c->SetEnabled(false);
  GameObject::Destroy(gone);  // closes the lists up: everything after it moves
  Frame();
  Frame();
  Take();
  const Ref<Recorder> bRef(b), cRef(c);
  a->onUpdate = [bRef, cRef](Recorder& self) {
    bRef->gameObject().SetActive(true);
    cRef->SetEnabled(true);
    self.onUpdate = nullptr;
  };
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "B:OnEnable", "C:OnEnable", "B:Update", "C:Update", "A:LateUpdate",
                            "B:LateUpdate", "C:LateUpdate"}));
  // Off and on again between frames, and off again from inside the walk.
  b->gameObject().SetActive(false);
  Frame();
  b->gameObject().SetActive(true);
  a->onUpdate = [cRef](Recorder& self) {
    cRef->SetEnabled(false);
    self.onUpdate = nullptr;
  };
  Take();
  Frame();
  EXPECT_EQ(Take(), (Events{"A:Update", "C:OnDisable", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

// A tree taken out of the middle of the world's list leaves the rest in creation order,
// with one made by an OnDestroy under the tree going too.
TEST_F(SceneTest, DestroyedTreeLeavesTheOthersInCreationOrder) {
  GameObject::Create("A");
  auto* root = GameObject::Create("R");
  auto* r1 = GameObject::Create("R1", root);
  GameObject::Create("B");
  GameObject::Create("R2", root);
  auto* grandchild = GameObject::Create("R3", r1);
  struct Spawner : Component {
    void OnDestroy() override { GameObject::Create("late", &gameObject()); }
  };
  grandchild->AddComponent<Spawner>();
  GameObject::Create("C");
  GameObject::Destroy(root);
  Frame();
  std::vector<std::string> names;
  for (GameObject* go : world.AllObjects()) names.push_back(go->name());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(world.ObjectCount(), 3u);
}
