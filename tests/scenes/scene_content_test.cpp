// The shipped level scenes and prefabs hold what the restaurant looks up. Every level
// scene the level table names is loaded through the asset system, and every prefab key the
// tables can name is instantiated, with nothing logged as a warning or an error; then the
// live objects are searched for the names, tags, child paths and points the simulation
// finds, the walks agents make are tried on the scene's navigation mesh, and everything
// the player taps must come into the camera's view within the level's camera limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"
#include "engine/scenefile/SceneBuilder.h"
#include "engine/ui/Widgets.h"
#include "game/screens/ReckonTimePage.h"

namespace {

namespace fs = std::filesystem;
using engine::Animator;
using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Renderer;
using engine::Transform;
using engine::Vec3;
using engine::nav::Point3;
using nlohmann::json;

// The shipped assets; DINER_SCENES_ASSETS points the check at another assets folder.
const fs::path kAssets = [] {
  // An unset variable and an empty one are treated alike: both fall back to the assets folder
  // under the source tree.
  const char* other = std::getenv("DINER_SCENES_ASSETS");
  return other && *other ? fs::path(other) : fs::path(DINER_SOURCE_DIR) / "assets";
}();
// Derived from kAssets, so it has to stay below it: globals in one source file are initialised
// from top to bottom.
const fs::path kGameAssets = kAssets / "GameAssets";

// The camera rig the layouts are made for (tools/scenes/REQUIREMENTS.md): it looks toward
// -z from this height, tilted down by this pitch, on a portrait screen.
constexpr float kCameraHeight = 16.0f;
constexpr float kCameraPitchDeg = 55.0f;
// Width over height, 0.5625, so a view whose half height is 8 has a half width of 4.5.
constexpr float kScreenAspect = 1080.0f / 1920.0f;
constexpr float kPi = 3.14159265f;

// A file that can't be read comes back as empty text, which isn't valid JSON, so Config::Load
// counts it among the unusable tables.
std::string ReadText(const fs::path& path) { return engine::ReadTextFile(path).value_or(""); }

// ---- config rows (cells may be numbers or texts)

double Num(const json& row, const char* key) {
  // Reads leniently: a missing column, a null, a bool, a nested value or text that doesn't start
  // with a number gives 0. A check that relies on the result can't tell a missing cell from a real
  // zero.
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      // std::stod reads the leading number and ignores what follows, so "12,5" gives 12; text with
      // no leading number throws and becomes 0 below.
      return std::stod(it->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}
// The fraction is cut off toward zero, so 2.9 reads as 2.
int Int(const json& row, const char* key) { return static_cast<int>(Num(row, key)); }
std::string Str(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  // A cell that isn't text is written out as JSON, so the number 5 becomes "5". That lets IntList
  // take a cell holding one bare number as well as one holding a list in text.
  return it->is_string() ? it->get<std::string>() : it->dump();
}
// Splits and converts: "3,,5" gives {3, 0, 5}, empty text gives an empty list, and a separator at
// the very end adds nothing, so "3," gives {3}.
std::vector<int> IntList(const std::string& text, char sep = ',') {
  std::vector<int> out;
  std::stringstream s(text);
  std::string part;
  while (!text.empty() && std::getline(s, part, sep)) {
    try {
      out.push_back(std::stoi(part));
    } catch (...) {
      // A part that isn't a number keeps its place as 0 instead of being dropped, because Upgrades
      // reads the parts by position.
      out.push_back(0);
    }
  }
  return out;
}

struct Config {
  // Tables that were missing, broken or empty; every check below counts on their rows.
  std::vector<std::string> unusable;
  // These stay below `unusable`: members are built in the order of their declaration, and each
  // Load writes into that list while building its table.
  json levels, commodities, stars, upgrades, models, consts, equips;

  // The rows of a table; one that is missing, broken or empty reads as none and is noted
  // in `unusable`.
  static json Load(const char* name, std::vector<std::string>& unusable) {
    auto path = kGameAssets / "Config" / (std::string(name) + ".json");
    // With exceptions turned off, broken JSON parses to a discarded value, which is not an array;
    // a missing file leaves a null. Both then fall into the same branch as an empty table.
    json rows = fs::exists(path) ? json::parse(ReadText(path), nullptr, false) : json();
    if (!rows.is_array() || rows.empty()) {
      unusable.push_back(path.string());
      // An empty array rather than null, so the loops over a table simply run zero times.
      return json::array();
    }
    return rows;
  }
  // The tables are initialised with parentheses on purpose worth keeping: nlohmann's json can take
  // braces as a list and wrap the whole table in another array.
  Config()
      : levels(Load("level", unusable)),
        commodities(Load("commodity", unusable)),
        stars(Load("star", unusable)),
        upgrades(Load("upgrade", unusable)),
        models(Load("model", unusable)),
        consts(Load("config", unusable)),
        equips(Load("equip", unusable)) {}

  // Returns the first row with this Id, or null. The pointer leads into `levels`, so it holds as
  // long as the Config does; for the one from Cfg() that is the whole run.
  const json* Level(int id) const {
    for (const auto& l : levels)
      if (Int(l, "Id") == id) return &l;
    return nullptr;
  }
  size_t CommodityCount(int level) const {
    return static_cast<size_t>(std::count_if(commodities.begin(), commodities.end(),
                                             [&](const json& c) { return Int(c, "Level") == level; }));
  }
  // Follows the ids in the level's StarReward into the star table and counts those that open a
  // facility. With "1,2,3", where stars 2 and 3 have NewFacility 1, the result is 2.
  int NewFacilityStars(const json& level) const {
    int n = 0;
    for (int id : IntList(Str(level, "StarReward")))
      for (const auto& s : stars)
        if (Int(s, "Id") == id && Int(s, "NewFacility") == 1) ++n;
    return n;
  }
  // Upgrade rows of a level with this attribute: their count and the sum of their values.
  std::pair<int, int> Upgrades(int level, int attribute) const {
    int count = 0, sum = 0;
    for (const auto& u : upgrades) {
      auto parts = IntList(Str(u, "Effect"));
      // Effect is read as "attribute,value". For attribute 22, rows with "22,1" and "22,2" in the
      // same level give {2, 3}: two rows, values adding up to 3. A row with no second part still
      // counts, but adds 0.
      if (Int(u, "Level") == level && !parts.empty() && parts[0] == attribute) {
        ++count;
        sum += parts.size() > 1 ? parts[1] : 0;
      }
    }
    return {count, sum};
  }
  // Gathers the ModelPrefab numbers of the given types. The result is a set, so a number listed in
  // several rows or under several types comes out once, in rising order.
  std::set<int> ModelNumbers(std::initializer_list<int> types) const {
    std::set<int> out;
    for (const auto& m : models)
      for (int t : types)
        if (Int(m, "Type") == t)
          for (int n : IntList(Str(m, "ModelPrefab"))) out.insert(n);
    return out;
  }
  int LeaderModel() const {
    // Column lookup is case sensitive: this table is read through "Key" with a capital and "value"
    // without one. When no row matches, 0 stands for no leader.
    for (const auto& c : consts)
      if (Str(c, "Key") == "LeaderModel") return static_cast<int>(Num(c, "value"));
    return 0;
  }
  std::set<int> StaffModels() const {
    auto out = ModelNumbers({2, 3, 4, 5});
    // The leader may be named only in the constants, so it is added separately; the test for above
    // 0 keeps a missing constant from asking for a "ch0" prefab.
    if (LeaderModel() > 0) out.insert(LeaderModel());
    return out;
  }
};

const Config& Cfg() {
  // Built at the first call and then shared, so the tables are read once for the parameter list
  // and the tests alike. The rows stay put, which is what lets LevelScene keep a pointer to one.
  static const Config config;
  return config;
}

// ---- live objects

Transform* Child(const Transform* t, const std::string& path) { return t ? t->Find(path) : nullptr; }
// Walks depth first from `t` itself and stops at the first object that satisfies `pred`. A `pred`
// that returns false throughout makes it visit the whole subtree, which the sprite test uses.
template <class Pred>
bool Any(const Transform& t, Pred pred) {
  if (pred(t.gameObject())) return true;
  for (int i = 0; i < t.childCount(); ++i)
    if (Any(*t.GetChild(i), pred)) return true;
  return false;
}
// One single Animator has to hold all the names; states spread over two Animators in the subtree
// don't satisfy it.
bool HasStates(const Transform& t, std::initializer_list<const char*> names) {
  return Any(t, [&](const GameObject& go) {
    const auto* a = go.GetComponent<Animator>();
    return a && std::all_of(names.begin(), names.end(), [&](const char* n) { return a->HasState(n); });
  });
}
bool HasTable(const Transform& t) {
  // The tag and the Renderer must be on the same object; a tagged parent with a drawn child
  // doesn't count.
  return Any(t, [](const GameObject& go) { return go.CompareTag("table") && go.GetComponent<Renderer>(); });
}
bool Draws(const Transform& t) {
  // A world renderer, or a screen graphic for the overlays built as canvases.
  return Any(t, [](const GameObject& go) {
    return go.GetComponent<Renderer>() != nullptr || go.GetComponent<engine::ui::Graphic>() != nullptr;
  });
}
std::string PathOf(const Transform* t) {
  std::string out;
  // Climbs from the object to its root and puts each parent's name in front, giving text such as
  // "BuildManager/Station/Slot" for failure messages.
  for (; t; t = t->parent()) out = out.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + out;
  return out;
}
Point3 Ground(const Transform* t) {
  // Height is dropped, so points placed above the floor are compared and walked to at floor level.
  Vec3 p = t->position();
  return {p.x, 0, p.z};
}
// Whether `t` faces toward `target` on the ground (within 60 degrees).
bool Faces(const Transform* t, Vec3 target) {
  Vec3 f = t->forward(), p = t->position();
  float dx = target.x - p.x, dz = target.z - p.z, len = std::sqrt(dx * dx + dz * dz);
  // The dot product over the distance is the cosine of the angle, and 0.5 is the cosine of 60
  // degrees. Looking along +z at a target 3 aside and 4 ahead gives 4 / 5 = 0.8, which passes. Two
  // points in the same spot have no direction between them, so the length test rejects them before
  // the division.
  return len > 1e-4f && (f.x * dx + f.z * dz) / len > 0.5f;
}

// Joins the text of each entry that isn't plain information, one per line. Tests compare it with
// "", so a failure prints the messages themselves.
std::string Problems(const LogCapture& log) {
  std::string out;
  for (const auto& e : log.Entries())
    if (e.level != LogLevel::Info) out += e.text + "\n";
  return out;
}

// A world with its frame loop, the assets folder pointed at the shipped assets.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Paths and AssetSystem are reached through static calls and shared by the whole process. The
    // folder is set before anything loads, and TearDown resets both so that one test's assets and
    // paths don't carry over to the next.
    engine::Paths::SetAssetsDir(kAssets);
    engine::AssetSystem::Reset();
  }
  void TearDown() override {
    engine::AssetSystem::Reset();
    engine::Paths::Reset();
  }
  void Frame() { loop_.Tick(1.0 / 60.0); }

  engine::World world_;
  // Takes world_ in its constructor, so it must stay declared after it.
  engine::FrameLoop loop_{world_};
};

// ---- level scenes

std::vector<int> LevelIds() {
  std::vector<int> out;
  for (const auto& l : Cfg().levels) out.push_back(Int(l, "Id"));
  return out;
}

// Without its tables this check would find nothing to look for, and pass.
TEST(SceneContent, TheTablesItReadsAreThere) {
  // Compared with an empty list, rather than testing for emptiness, so that a failure prints the
  // paths of the bad tables.
  EXPECT_EQ(Cfg().unusable, std::vector<std::string>{}) << "missing, broken or empty";
}

TEST(SceneContent, EveryLevelNamesItsOwnScene) {
  ASSERT_FALSE(Cfg().levels.empty());
  std::set<std::string> keys;
  for (const auto& l : Cfg().levels) {
    EXPECT_FALSE(Str(l, "LevelMap").empty()) << "level " << Int(l, "Id");
    // insert reports false in `second` when the name was already in the set, which is how a shared
    // scene shows up.
    EXPECT_TRUE(keys.insert(Str(l, "LevelMap")).second) << "two levels share a scene: " << Int(l, "Id");
  }
}

// Each test of each level gets its own fixture and loads the scene anew. SetUp reads the level's
// row into flags, loads the scene and keeps what was logged; the tests then only search the loaded
// objects.
class LevelScene : public WorldTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // Comes first because the base class points the asset paths at the folder the load below reads
    // from.
    WorldTest::SetUp();
    row_ = Cfg().Level(GetParam());
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use row_ and
    // scene_ without checking them again.
    ASSERT_NE(row_, nullptr);
    staffType_ = Int(*row_, "StaffType");
    cars_ = Int(*row_, "CustomerType") == 2;
    investor_ = Int(*row_, "IsInvestor") != 0;
    key_ = "Assets/GameAssets/Scene/" + Str(*row_, "LevelMap") + ".scene";
    // Collects for as long as it lives, so it has to exist before the load starts; problems_
    // therefore covers loading only, not what a test does afterwards.
    LogCapture log;
    const auto h = engine::SceneLoads::Load(key_);
    // The load is given frames to finish in, ten at most, so one that never completes ends as a
    // failed assertion instead of a hang.
    for (int i = 0; i < 10 && !engine::SceneLoads::IsDone(h); ++i) Frame();
    ASSERT_TRUE(engine::SceneLoads::IsDone(h)) << key_;
    ASSERT_FALSE(engine::SceneLoads::Failed(h)) << key_;
    scene_ = engine::SceneLoads::GetScene(h);
    problems_ = Problems(log);
  }
  // Looks only among the root objects of this scene and returns null when the name is missing.
  // Child and Children accept that null, so lookups can be chained from it.
  Transform* Root(const std::string& name) const {
    for (auto* go : world_.RootObjects(scene_))
      if (go->name() == name) return &go->transform();
    return nullptr;
  }
  // Counters: children of "CustomerPointManager" but the first and "FurnitureManager",
  // then (when asked) every furniture group's children but its first.
  std::vector<Transform*> Counters(bool withFurniture) const {
    std::vector<Transform*> out;
    Transform* mgr = Root("CustomerPointManager");
    // Results follow child order. With children [first, A, FurnitureManager], where the one
    // furniture group holds [x, B], the result is A, then B if furniture is asked for. The car
    // checks depend on this order, taking the front entry as the window.
    for (int i = 1; mgr && i < mgr->childCount(); ++i) {
      Transform* c = mgr->GetChild(i);
      if (c->gameObject().name() != "FurnitureManager") {
        out.push_back(c);
      } else if (withFurniture) {
        for (int g = 0; g < c->childCount(); ++g)
          for (int j = 1; j < c->GetChild(g)->childCount(); ++j) out.push_back(c->GetChild(g)->GetChild(j));
      }
    }
    return out;
  }
  // A null parent gives an empty list, so a missing manager has to be caught by the caller's own
  // assertion. `from` skips leading children that aren't points.
  std::vector<Transform*> Children(Transform* t, int from = 0) const {
    std::vector<Transform*> out;
    for (int i = from; t && i < t->childCount(); ++i) out.push_back(t->GetChild(i));
    return out;
  }

  // Points into the shared tables from Cfg(); the fixture doesn't own it.
  const json* row_ = nullptr;
  int staffType_ = 1;
  bool cars_ = false, investor_ = false;
  std::string key_, problems_;
  engine::Scene scene_;
};

TEST_P(LevelScene, LoadsWithoutProblemsAndHasItsManagers) {
  EXPECT_EQ(problems_, "") << key_;
  for (const char* name :
       {"BuildManager", "OrderManager", "DynCanvas", "CustomerPointManager", "CustomerManager", "NPCManager"})
    EXPECT_NE(Root(name), nullptr) << name;
  // Comparing both sides makes this work in two directions: the manager must be there when the
  // level needs it and absent when it doesn't.
  EXPECT_EQ(Root("TakeOrderPointManager") != nullptr, staffType_ == 2);
  EXPECT_EQ(Root("InvestorManager") != nullptr, investor_);
  EXPECT_EQ(Root("XDwindow") != nullptr, cars_);
  EXPECT_TRUE(engine::SceneLoads::Navigation(scene_)) << "no walkable floor";
}

TEST_P(LevelScene, OneStationPerCommodityWithRootSlotsAndTables) {
  Transform* builds = Root("BuildManager");
  ASSERT_NE(builds, nullptr);
  ASSERT_EQ(static_cast<size_t>(builds->childCount()), Cfg().CommodityCount(GetParam()));
  // One slot to begin with and one for each star that opens a facility. Two such stars need 3
  // slots, so the station must have at least 4 children, counting "Root" at index 0.
  const int slotsNeeded = 1 + Cfg().NewFacilityStars(*row_);
  for (Transform* station : Children(builds)) {
    SCOPED_TRACE(PathOf(station));
    ASSERT_GE(station->childCount(), 1 + slotsNeeded);
    const auto& root = station->GetChild(0)->gameObject();
    EXPECT_EQ(root.name(), "Root");
    EXPECT_EQ(root.tag(), "Root");
    // The table may sit anywhere below, since HasTable searches the whole subtree.
    EXPECT_TRUE(HasTable(root.transform()));
    for (Transform* slot : Children(station, 1)) {
      EXPECT_EQ(slot->gameObject().tag(), "Production") << PathOf(slot);
      EXPECT_TRUE(HasTable(*slot)) << PathOf(slot);
      EXPECT_TRUE(HasStates(*slot, {"idle1", "idle2"})) << PathOf(slot);
      Transform* point = Child(slot, "ProductionPoint");
      // Fatal, because Faces on the next line reads through the pointer.
      ASSERT_NE(point, nullptr) << PathOf(slot);
      EXPECT_TRUE(Faces(point, slot->position())) << PathOf(point) << " turns away from its slot";
    }
  }
}

TEST_P(LevelScene, CountersFurnitureAndOrderPointsHaveTheirSpots) {
  EXPECT_FALSE(Counters(false).empty()) << "a level needs a counter";
  // Furniture counters are held to the same rules as the ones there from the start, although their
  // groups are still inactive.
  for (Transform* counter : Counters(true)) {
    SCOPED_TRACE(PathOf(counter));
    Transform* sales = Child(counter, "SalesPrePos");
    Transform* pos = Child(counter, "Pos");
    // These two are fatal because the facing checks below read through both; MoneyPos is only
    // looked for, so its absence lets the rest run.
    ASSERT_NE(sales, nullptr);
    ASSERT_NE(pos, nullptr);
    EXPECT_NE(Child(counter, "MoneyPos"), nullptr);
    EXPECT_TRUE(Faces(sales, counter->position())) << "customers face the counter";
    EXPECT_TRUE(Faces(pos, sales->position())) << "the clerk faces the customer";
  }
  Transform* furniture = Child(Root("CustomerPointManager"), "FurnitureManager");
  ASSERT_NE(furniture, nullptr);
  // Uses the number of upgrade rows with attribute 28, not the sum of their values: each row
  // stands for one furniture group.
  ASSERT_EQ(furniture->childCount(), Cfg().Upgrades(GetParam(), 28).first);
  for (Transform* group : Children(furniture)) {
    EXPECT_FALSE(group->gameObject().activeSelf()) << PathOf(group) << " shows before it is bought";
    // Child 0 carries the effect point and Counters skips it, so two children is the least that
    // still leaves one counter in the group.
    ASSERT_GE(group->childCount(), 2) << PathOf(group);
    EXPECT_NE(Child(group->GetChild(0), "FxPos"), nullptr) << PathOf(group);
  }
  // From here on only StaffType 2 is concerned; other levels have no TakeOrderPointManager.
  if (staffType_ != 2) return;
  auto points = Children(Root("TakeOrderPointManager"), 1);
  ASSERT_FALSE(points.empty());
  for (Transform* p : points)
    for (const char* spot : {"SalesPrePos", "MoneyPos", "Pos"})
      EXPECT_NE(Child(p, spot), nullptr) << PathOf(p) << " " << spot;
}

TEST_P(LevelScene, StaffPointsAreEmptyAndEnoughForEveryHire) {
  Transform* npc = Root("NPCManager");
  ASSERT_NE(npc, nullptr);
  // StaffType 2 nests its points in groups and tells the two kinds apart by tag; other levels hang
  // the points directly under NPCManager.
  if (staffType_ == 2) {
    int recep = 0, prod = 0;
    for (Transform* group : Children(npc))
      for (Transform* point : Children(group)) {
        EXPECT_EQ(point->childCount(), 0) << PathOf(point) << " would count as taken";
        (point->gameObject().CompareTag("RecepPoint") ? recep : prod)++;
      }
    // One point for the staff present at the start plus the sum of the upgrade values, not the
    // number of rows. Rows worth 1 and 2 need 1 + 3 = 4 points.
    EXPECT_GE(recep, 1 + Cfg().Upgrades(GetParam(), 29).second);
    EXPECT_GE(prod, 1 + Cfg().Upgrades(GetParam(), 30).second);
  } else {
    for (Transform* point : Children(npc)) EXPECT_EQ(point->childCount(), 0) << PathOf(point);
    // The same sum as above for a single kind of staff, with attribute 22.
    EXPECT_GE(npc->childCount(), 1 + Cfg().Upgrades(GetParam(), 22).second);
  }
}

TEST_P(LevelScene, CustomersHaveSpawnExitAndCarsARoute) {
  Transform* mgr = Root("CustomerManager");
  ASSERT_NE(mgr, nullptr);
  EXPECT_NE(Child(mgr, "StartPos"), nullptr);
  EXPECT_NE(Child(mgr, "EndPos"), nullptr);
  if (investor_) {
    EXPECT_NE(Child(Root("InvestorManager"), "CreatPoint"), nullptr);
  }
  if (!cars_) return;
  // The route runs in child order: start, order point, holding points, pickup, end.
  auto route = Children(mgr);
  // Five is the shortest complete route: start, order point, one holding point, pickup and end.
  ASSERT_GE(route.size(), 5u);
  EXPECT_EQ(route.front()->gameObject().name(), "StartPos");
  EXPECT_EQ(route.back()->gameObject().name(), "EndPos");
  // Positions in the route, with -1 for not found yet.
  int order = -1, pickup = -1, firstHold = -1, lastHold = -1;
  for (int i = 0; i < static_cast<int>(route.size()); ++i) {
    const auto& go = route[i]->gameObject();
    if (go.name() == "CustomerOrder") order = i;
    if (go.name() == "CustomerPickup") pickup = i;
    if (go.CompareTag("HoldingPoint")) {
      // Only the first and last holding points are kept: if the order point precedes the first and
      // the pickup follows the last, all those between are in order too.
      if (firstHold < 0) firstHold = i;
      lastHold = i;
    }
  }
  ASSERT_GE(order, 0);
  ASSERT_GE(firstHold, 0);
  EXPECT_LT(order, firstHold);
  EXPECT_LT(lastHold, pickup);
  // The pickup is at the window, where the clerk hands the order over.
  Transform* window = Child(Counters(false).front(), "SalesPrePos");
  ASSERT_NE(window, nullptr);
  Vec3 a = route[pickup]->position(), b = window->position();
  EXPECT_LT(std::hypot(a.x - b.x, a.z - b.z), 2.5f) << "pickup far from the window";
  auto calls = Children(Root("XDwindow"));
  ASSERT_FALSE(calls.empty());
  for (Transform* c : calls) {
    // Read from the call object itself, not its children, unlike the HasStates searches.
    const auto* anim = c->gameObject().GetComponent<Animator>();
    ASSERT_NE(anim, nullptr) << PathOf(c);
    EXPECT_TRUE(std::any_of(anim->data.parameters.begin(), anim->data.parameters.end(), [](const auto& p) {
      return p.name == "IsPlay" && p.type == engine::AnimParamType::Bool;
    })) << PathOf(c);
  }
}

// Every walk staff and customers make must find a path that ends on its target: a point
// inside an obstacle or cut off from the floor would leave an agent stuck for ever.
TEST_P(LevelScene, AgentsCanWalkBetweenThePointsTheyUse) {
  auto mesh = engine::SceneLoads::Navigation(scene_);
  ASSERT_TRUE(mesh);
  // An assertion that fails inside a lambda returns from the lambda alone, so one broken walk is
  // reported and the remaining ones are still tried.
  auto reach = [&](const std::string& from, Point3 a, const std::string& to, Point3 b) {
    auto corners = mesh->FindPath(a, b);
    ASSERT_FALSE(corners.empty()) << from << " -> " << to;
    // Finding some path isn't enough: its last corner must lie within 0.35 of the target on the
    // ground. Height is left out of the distance.
    EXPECT_LT(std::hypot(corners.back().x - b.x, corners.back().z - b.z), 0.35f)
        << from << " -> " << to << " stops short";
  };
  auto walk = [&](Transform* from, Transform* to) {
    // Lookups that found nothing arrive here as null and are reported as failed walks, so the
    // lists below needn't be filtered.
    ASSERT_TRUE(from && to);
    reach(PathOf(from), Ground(from), PathOf(to), Ground(to));
  };

  std::vector<Transform*> takers, makers, slots, passes;
  Transform* npc = Root("NPCManager");
  ASSERT_NE(npc, nullptr);
  if (staffType_ == 2) {
    for (Transform* g : Children(npc))
      for (Transform* p : Children(g))
        (p->gameObject().CompareTag("RecepPoint") ? takers : makers).push_back(p);
  } else {
    // Without separate kinds the same staff do both jobs, so each point is tried as a start for
    // both sorts of walk.
    takers = makers = Children(npc);
  }
  for (Transform* st : Children(Root("BuildManager")))
    for (Transform* slot : Children(st, 1)) slots.push_back(Child(slot, "ProductionPoint"));
  // Empty when the level has no TakeOrderPointManager, as Children gives nothing for a null
  // parent.
  passes = Children(Root("TakeOrderPointManager"), 1);
  auto counters = Counters(true);
  ASSERT_FALSE(takers.empty());
  ASSERT_FALSE(makers.empty());

  for (Transform* t : takers)
    for (Transform* c : counters) walk(t, Child(c, "Pos"));
  for (Transform* m : makers)
    for (Transform* s : slots) walk(m, s);
  // With StaffType 2 an order changes hands at a pass: makers come from the slots to its "Pos",
  // takers from their own points to its "SalesPrePos". Otherwise the product is carried from the
  // slot straight to the counter.
  if (staffType_ == 2) {
    for (Transform* s : slots)
      for (Transform* p : passes) walk(s, Child(p, "Pos"));
    for (Transform* t : takers)
      for (Transform* p : passes) walk(t, Child(p, "SalesPrePos"));
  } else {
    for (Transform* s : slots)
      for (Transform* c : counters) walk(s, Child(c, "Pos"));
  }
  if (cars_) {
    // Reception clerks hand the order over at the window's front point.
    for (Transform* t : takers) walk(t, Child(counters.front(), "SalesPrePos"));
    // Car levels stop here: their customers follow the fixed route, so there are no queue walks to
    // try.
    return;
  }
  // Customers walk in to each counter's queue, several places deep, and out again.
  Transform* start = Child(Root("CustomerManager"), "StartPos");
  Transform* end = Child(Root("CustomerManager"), "EndPos");
  ASSERT_TRUE(start && end);
  for (Transform* c : counters) {
    Transform* front = Child(c, "SalesPrePos");
    // Depth 0 is the spot at the counter itself and 5 the sixth place in line.
    for (int depth = 0; depth < 6; ++depth) {
      Point3 q = Ground(front);
      // The queue grows toward +z, one unit per place: with the front at z 4, the places run from
      // 4 to 9.
      q.z += static_cast<float>(depth);
      reach(PathOf(start), Ground(start), PathOf(front) + " +" + std::to_string(depth), q);
    }
    walk(front, end);
  }
}

// The camera slides along z between the level's limits: everything the player taps must
// come into its view somewhere in that range.
TEST_P(LevelScene, CameraRangeShowsEverythingThePlayerTaps) {
  const float pitch = kCameraPitchDeg * kPi / 180.0f;
  const float base = static_cast<float>(Num(*row_, "CameraBase")),
              lo = static_cast<float>(Num(*row_, "CameraMin")),
              hi = static_cast<float>(Num(*row_, "CameraMax")),
              size = static_cast<float>(Num(*row_, "CameraSize"));
  EXPECT_LE(lo, base);
  EXPECT_LE(base, hi);
  ASSERT_GT(size, 0.0f);
  // Size is taken as half the height of an orthographic view. Tilting stretches the strip of
  // ground it covers by 1 / sin(pitch): at 55 degrees a size of 8 reaches about 9.77 either way
  // along z, while across it stays 8 * 0.5625 = 4.5.
  const float halfDepth = size / std::sin(pitch), halfWidth = size * kScreenAspect;
  // The camera looks toward -z, so the ground it centres on lies that far below its own z.
  const float groundOffset = kCameraHeight / std::tan(pitch);
  // Joins the views at both ends of the slide. With lo 0, hi 10 and size 8, the ground seen runs
  // from about -20.97 to 8.56. Anything between comes into view at some camera position, because
  // the slide is continuous.
  const float zMin = lo - groundOffset - halfDepth, zMax = hi - groundOffset + halfDepth;
  std::vector<Transform*> taps;
  // Starts at child 0, so a station's "Root" is checked along with its slots.
  for (Transform* st : Children(Root("BuildManager")))
    for (Transform* c : Children(st)) taps.push_back(c);
  for (Transform* c : Counters(true)) taps.push_back(Child(c, "MoneyPos"));
  if (investor_) taps.push_back(Child(Root("InvestorManager"), "CreatPoint"));
  for (Transform* g : Children(Root("NPCManager"))) {
    // Handles both NPCManager layouts: a child without children is itself a point, while a group
    // contributes the points inside it.
    if (g->childCount() == 0) taps.push_back(g);
    for (Transform* p : Children(g)) taps.push_back(p);
  }
  for (Transform* t : taps) {
    ASSERT_NE(t, nullptr);
    Vec3 p = t->position();
    EXPECT_TRUE(p.z >= zMin && p.z <= zMax)
        << PathOf(t) << " at z " << p.z << " outside [" << zMin << ", " << zMax << "]";
    // The camera moves only along z, so sideways there is one fixed strip centred on x 0.
    EXPECT_LE(std::fabs(p.x), halfWidth) << PathOf(t) << " at x " << p.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::ValuesIn(LevelIds()),
                         [](const ::testing::TestParamInfo<int>& level) {
                           // gtest needs a unique name for each parameter, so level Ids mustn't
                           // repeat.
                           return "Level" + std::to_string(level.param);
                         });

// ---- prefabs

std::vector<std::string> PrefabKeys() {
  // Keys are relative to GameAssets/, the form Make expects. The list may hold repeats, for
  // instance when two commodities share a prefab.
  std::vector<std::string> out;
  const auto& cfg = Cfg();
  for (int n : cfg.ModelNumbers({1})) out.push_back("Prefab/ch/npc" + std::to_string(n) + ".prefab");
  for (int n : cfg.StaffModels()) out.push_back("Prefab/ch/ch" + std::to_string(n) + ".prefab");
  out.push_back("Prefab/ch/car.prefab");
  // Both columns are taken as they are, without the test for empty cells used for BeginEffect and
  // the equipment below, so a commodity is expected to name both prefabs.
  for (const auto& c : cfg.commodities)
    for (const char* col : {"Commodity_Prefab", "Prefect_Prefab"})
      out.push_back("Prefab/product/" + Str(c, col) + ".prefab");
  for (const char* p : {"pricetag", "pricetagAni", "product", "InvestorPre"})
    out.push_back(std::string("Prefab/product/") + p + ".prefab");
  out.push_back("Prefab/fx_cardbox.prefab");
  // A set, so a level's BeginEffect that is already among the fixed names is tried once.
  std::set<std::string> fx = {"fx_caidai", "fx_coinget", "fx_waiting",       "fx_cardbox_open",
                              "uiInstant", "uiPerfect",  "fx_advertiser_end"};
  for (const auto& l : cfg.levels)
    if (!Str(l, "BeginEffect").empty()) fx.insert(Str(l, "BeginEffect"));
  for (const auto& f : fx) out.push_back("Fx/" + f + ".prefab");
  for (const char* u : {"ReckonTimePage", "ReckonTime", "OrderDemand", "OrderDemands", "BoostGuide"})
    out.push_back(std::string("UI/") + u + ".prefab");
  for (const auto& e : cfg.equips)
    if (!Str(e, "Prefab").empty()) out.push_back("equipment/" + Str(e, "Prefab") + ".prefab");
  return out;
}

// Make does the work for these tests: it registers the UI components, loads the prefab, waits for
// it and instantiates it with no parent.
class Prefabs : public WorldTest {
 protected:
  // An instance of the prefab under `key` (below GameAssets/), logging into `log`.
  GameObject* Make(const std::string& key, LogCapture* log = nullptr) {
    std::unique_ptr<LogCapture> own;
    // LogCapture collects simply by being alive, so `log` isn't handed on to anything. Without one
    // from the caller, a private one lives until Make returns and its entries are dropped.
    if (!log) log = (own = std::make_unique<LogCapture>()).get();
    // Done ahead of the load and the instantiation, so the component types are known by the time a
    // prefab that uses them is built.
    engine::ui::RegisterUIComponents();
    // The overlay pieces' own components.
    ReckonTimePage::Register();
    const auto h = engine::AssetSystem::Load("Assets/GameAssets/" + key);
    // Blocks until the load has ended, so no frames need to be ticked here, unlike with the
    // scenes.
    engine::AssetSystem::WaitForCompletion(h);
    auto prefab = engine::AssetAs<engine::Prefab>(engine::AssetSystem::Result(h));
    // Null means the key didn't load as a prefab; callers either assert on it or skip the key.
    if (!prefab) return nullptr;
    return engine::SceneBuilder::Instantiate(prefab->doc(), prefab->key(), nullptr);
  }
};

TEST_F(Prefabs, EveryKeyTheTablesCanNameInstantiatesWithoutProblems) {
  for (const auto& key : PrefabKeys()) {
    // A fresh capture for each key, opened before Make, ties loading and instantiation messages to
    // the prefab that caused them.
    LogCapture log;
    GameObject* go = Make(key, &log);
    ASSERT_NE(go, nullptr) << key;
    EXPECT_EQ(Problems(log), "") << key;
    // This page is only required to instantiate without problems; it is exempt from having
    // something to draw.
    if (key != "UI/ReckonTimePage.prefab") {
      EXPECT_TRUE(Draws(go->transform())) << key << " draws nothing";
    }
  }
}

TEST_F(Prefabs, CharactersCarryTheirAnimatorAndAttachPoints) {
  for (int n : Cfg().ModelNumbers({1})) {
    GameObject* go = Make("Prefab/ch/npc" + std::to_string(n) + ".prefab");
    ASSERT_NE(go, nullptr) << n;
    EXPECT_TRUE(HasStates(go->transform(), {"idle1", "idle2"})) << go->name();
  }
  for (int n : Cfg().StaffModels()) {
    GameObject* go = Make("Prefab/ch/ch" + std::to_string(n) + ".prefab");
    ASSERT_NE(go, nullptr) << n;
    EXPECT_TRUE(HasStates(go->transform(), {"idle1", "idle2"})) << go->name();
    // Paths start below the prefab's root and must match exactly, mixed capitals included.
    for (const char* path : {"PointMono/ProductPos", "ProDuctItem/productPOS", "ProDuctItem/pricePOS",
                             "HeadEquip", "BodyEquip", "HandEquip", "Head", "Body"})
      EXPECT_NE(Child(&go->transform(), path), nullptr) << go->name() << " lacks " << path;
  }
}

// Customers, each staff kind and the protagonist read apart at a glance by their clothes.
TEST_F(Prefabs, CharacterKindsWearDistinctColours) {
  // Gives the colour of the "Body" child's Renderer as text, or nothing if the prefab, the child
  // or the Renderer is missing.
  auto bodyColour = [&](const std::string& key) -> std::optional<std::string> {
    GameObject* go = Make(key);
    Transform* body = go ? Child(&go->transform(), "Body") : nullptr;
    const Renderer* r = body ? body->gameObject().GetComponent<Renderer>() : nullptr;
    if (!r) return std::nullopt;
    return engine::scenefile::ColorText(r->data.color);
  };
  std::map<int, std::set<std::string>> byKind;
  std::set<int> seen;
  const int leader = Cfg().LeaderModel();
  // Type 5 goes first so that the leader's model is claimed for that kind. When the constants name
  // a leader, it is the only model taken for type 5.
  for (int type : {5, 2, 3, 4})
    for (int n : type == 5 && leader > 0 ? std::set<int>{leader} : Cfg().ModelNumbers({type})) {
      // A model counts for the first kind that lists it. If leader 7 also appears under type 2, it
      // is kept under 5 only; otherwise kinds 5 and 2 would share its colour and the test would
      // fail.
      if (!seen.insert(n).second) continue;
      auto c = bodyColour("Prefab/ch/ch" + std::to_string(n) + ".prefab");
      ASSERT_TRUE(c.has_value()) << "ch" << n;
      byKind[type].insert(*c);
    }
  for (int n : Cfg().ModelNumbers({1}))
    if (auto c = bodyColour("Prefab/ch/npc" + std::to_string(n) + ".prefab")) byKind[1].insert(*c);
  // Each pair of kinds is compared once, as `b` starts after `a`. Models of the same kind may
  // share a colour.
  for (auto a = byKind.begin(); a != byKind.end(); ++a)
    for (auto b = std::next(a); b != byKind.end(); ++b)
      for (const auto& c : a->second)
        EXPECT_EQ(b->second.count(c), 0u) << "kinds " << a->first << " and " << b->first << " share " << c;
}

TEST_F(Prefabs, ProductsTagsAndOverlayPiecesHaveWhatIsLookedUp) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> needs = {
      {"Prefab/product/pricetag.prefab", {"Sprite", "Text"}},
      {"Prefab/product/pricetagAni.prefab", {"Tag/Sprite", "Tag/Text"}},
      {"Prefab/product/product.prefab", {"productPOS", "pricePOS"}},
      {"UI/ReckonTime.prefab", {"TimeIcon"}},
      {"UI/OrderDemand.prefab", {"OrderItem/GoodsIcon", "OrderItem/numBg/num"}},
      {"UI/BoostGuide.prefab",
       {"Canvas/BoostGuide/btnBoostNew/Layout/lblReward", "Canvas/BoostGuide/btnBoostNew/Layout/txtTime"}},
  };
  // Being non-fatal, the path check reports all the missing children of a prefab in one run.
  for (const auto& [key, paths] : needs) {
    GameObject* go = Make(key);
    ASSERT_NE(go, nullptr) << key;
    for (const auto& p : paths) EXPECT_NE(Child(&go->transform(), p), nullptr) << key << " lacks " << p;
  }
  GameObject* tagAni = Make("Prefab/product/pricetagAni.prefab");
  EXPECT_TRUE(tagAni && HasStates(tagAni->transform(), {"pricetagup", "pricetagup2"}));
  GameObject* bubble = Make("UI/OrderDemand.prefab");
  // Fatal, because the next check reads through the child; the order of the two conditions keeps a
  // null bubble from being used.
  ASSERT_TRUE(bubble && Child(&bubble->transform(), "OrderItem"));
  EXPECT_FALSE(Child(&bubble->transform(), "OrderItem")->gameObject().activeSelf())
      << "a fresh bubble shows no item until filled";
  GameObject* investor = Make("Prefab/product/InvestorPre.prefab");
  ASSERT_NE(investor, nullptr);
  EXPECT_EQ(investor->tag(), "InvestorObjMono");
  GameObject* cardbox = Make("Prefab/fx_cardbox.prefab");
  ASSERT_NE(cardbox, nullptr);
  EXPECT_NE(cardbox->GetComponent<engine::BoxCollider>(), nullptr)
      << "taps find the card box by its own collider";

  // A car order of the most lines any car level can draw gets one bubble per line.
  int lines = 1;
  for (const auto& l : Cfg().levels) {
    if (Int(l, "CustomerType") != 2) continue;
    lines = std::max(lines, static_cast<int>(Cfg().CommodityCount(Int(l, "Id"))));
    // Order_Max is split at '|'. A car level with 3 commodities and "2|4" raises the need to 4,
    // the larger of the two sources; across levels the highest need wins.
    for (int entry : IntList(Str(l, "Order_Max"), '|')) lines = std::max(lines, entry);
  }
  GameObject* group = Make("UI/OrderDemands.prefab");
  ASSERT_NE(group, nullptr);
  // Spare bubbles are allowed, but the loop below holds them to the same layout as the needed
  // ones.
  EXPECT_GE(group->transform().childCount(), lines);
  for (int i = 0; i < group->transform().childCount(); ++i)
    EXPECT_NE(Child(group->transform().GetChild(i), "OrderItem/GoodsIcon"), nullptr);
}

// Every sprite a prefab draws, and every sprite the tables name, is in the atlas.
TEST_F(Prefabs, SpritesComeFromTheShippedAtlas) {
  LogCapture log;
  const auto h = engine::AssetSystem::Load("Assets/GameAssets/Atlas/GameFlowAtlas.spriteatlas");
  engine::AssetSystem::WaitForCompletion(h);
  auto atlas = engine::AssetAs<engine::SpriteAtlas>(engine::AssetSystem::Result(h));
  ASSERT_TRUE(atlas);
  EXPECT_EQ(Problems(log), "");
  // Icon and banner columns of every table, and the frame pictures of the constants.
  std::vector<std::string> unusable;
  for (const char* table :
       {"level", "commodity", "upgrade", "treasure", "equip", "store", "box", "signin", "config"}) {
    // Loaded afresh by name because several of these tables aren't members of Config. Unusable
    // ones go into the local list, which is checked after the loop.
    for (const auto& row : Config::Load(table, unusable)) {
      for (const auto& [column, cell] : row.items()) {
        // Numbers and empty cells name no picture.
        if (!cell.is_string() || cell.get<std::string>().empty()) continue;
        std::string lower = column;
        // Lower case makes the match below independent of how a column is spelled: both "Icon" and
        // "ShopICON" contain "icon". The unsigned char matters, as tolower isn't defined for
        // negative values.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return std::tolower(ch); });
        const std::string name = cell.get<std::string>();
        // Columns are picked by name, except in "config", where a picture name can sit in a
        // general value column; there the text itself must start with "frame_".
        const bool named = lower.find("icon") != std::string::npos ||
                           lower.find("banner") != std::string::npos ||
                           (std::string(table) == "config" && name.rfind("frame_", 0) == 0);
        if (named) {
          EXPECT_TRUE(atlas->GetSprite(name)) << table << "." << column << ": " << name;
        }
      }
    }
  }
  EXPECT_EQ(unusable, std::vector<std::string>{}) << "tables whose pictures went unchecked";
  for (const auto& key : PrefabKeys()) {
    GameObject* go = Make(key);
    // Keys that fail to instantiate are reported by the test that goes through every key, so here
    // they are passed over.
    if (!go) continue;
    // Any serves as a plain walk over the tree here; its result is ignored.
    Any(go->transform(), [&](const GameObject& o) {
      const auto* r = o.GetComponent<Renderer>();
      // Only renderers of the sprite kind are looked at; other kinds don't take their picture from
      // this atlas check.
      if (r && r->data.kind == engine::RendererKind::Sprite) {
        EXPECT_EQ(r->data.atlas, "GameFlowAtlas") << key << " " << o.name();
        EXPECT_TRUE(atlas->GetSprite(r->data.sprite)) << key << " " << o.name() << ": " << r->data.sprite;
      }
      // Returning true would end the walk at this object and leave the rest of the prefab
      // unchecked.
      return false;
    });
  }
}

}  // namespace
