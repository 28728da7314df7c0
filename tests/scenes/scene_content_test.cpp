// The shipped level scenes and prefabs hold what the restaurant looks up: for every level
// row and every prefab key the config tables can name, the document reads without a
// logged error and has the objects, tags, child paths and points the simulation finds,
// laid out so that agents can walk between them and the camera can show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/scenefile/SceneDoc.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::nav::Point3;
using nlohmann::json;
namespace sf = engine::scenefile;

// The shipped assets; DINER_SCENES_ASSETS points the check at another assets folder.
const fs::path kGameAssets = [] {
  const char* other = std::getenv("DINER_SCENES_ASSETS");
  return (other && *other ? fs::path(other) : fs::path(DINER_SOURCE_DIR) / "assets") / "GameAssets";
}();

// The camera rig the layouts are made for (tools/scenes/REQUIREMENTS.md): it looks toward
// +z from this height, tilted down by this pitch, on a portrait screen.
constexpr float kCameraHeight = 16.0f;
constexpr float kCameraPitchDeg = 55.0f;
constexpr float kScreenAspect = 1080.0f / 1920.0f;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A table cell as a number, whether the table wrote it as a number or as text.
double Num(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}
int Int(const json& row, const char* key) { return static_cast<int>(Num(row, key)); }
std::string Str(const json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}
std::vector<int> IntList(const std::string& text, char sep = ',') {
  std::vector<int> out;
  if (text.empty()) return out;
  std::stringstream s(text);
  std::string part;
  while (std::getline(s, part, sep)) {
    try {
      out.push_back(std::stoi(part));
    } catch (...) {
      out.push_back(0);
    }
  }
  return out;
}

struct Config {
  json levels, commodities, stars, upgrades, models, consts, equips;

  static json Load(const char* name) {
    auto path = kGameAssets / "Config" / (std::string(name) + ".json");
    if (!fs::exists(path)) return json::array();
    return json::parse(ReadText(path));
  }
  Config()
      : levels(Load("level")), commodities(Load("commodity")), stars(Load("star")),
        upgrades(Load("upgrade")), models(Load("model")), consts(Load("config")),
        equips(Load("equip")) {}

  std::vector<json> CommoditiesOf(int level) const {
    std::vector<json> out;
    for (const auto& c : commodities)
      if (Int(c, "Level") == level) out.push_back(c);
    return out;
  }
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
      if (Int(u, "Level") != level) continue;
      auto parts = IntList(Str(u, "Effect"));
      if (!parts.empty() && parts[0] == attribute) {
        ++count;
        sum += parts.size() > 1 ? parts[1] : 0;
      }
    }
    return {count, sum};
  }
  std::set<int> ModelNumbers(int type) const {
    std::set<int> out;
    for (const auto& m : models)
      if (Int(m, "Type") == type)
        for (int n : IntList(Str(m, "ModelPrefab"))) out.insert(n);
    return out;
  }
  int LeaderModel() const {
    for (const auto& c : consts)
      if (Str(c, "Key") == "LeaderModel") return static_cast<int>(Num(c, "value"));
    return 0;
  }
};

const Config& Cfg() {
  static const Config config;
  return config;
}

// ---- documents, read once; the read's log is kept for the no-error check

struct ReadResult {
  std::optional<sf::SceneDoc> scene;
  std::optional<sf::PrefabDoc> prefab;
  std::vector<engine::LogEntry> log;
  bool exists = false;
};

const ReadResult& Read(const std::string& rel) {
  static std::map<std::string, ReadResult> cache;
  auto it = cache.find(rel);
  if (it != cache.end()) return it->second;
  ReadResult r;
  auto path = kGameAssets / rel;
  r.exists = fs::exists(path);
  if (r.exists) {
    LogCapture capture;
    std::string text = ReadText(path);
    if (path.extension() == ".scene")
      r.scene = sf::ReadScene(text, rel);
    else
      r.prefab = sf::ReadPrefab(text, rel);
    r.log = capture.Entries();
  }
  return cache.emplace(rel, std::move(r)).first->second;
}

std::string SceneKey(const json& level) { return "Scene/" + Str(level, "LevelMap") + ".scene"; }

std::string Problems(const ReadResult& r) {
  std::string out;
  for (const auto& e : r.log)
    if (e.level != LogLevel::Info) out += e.text + "\n";
  return out;
}

// ---- node helpers

const sf::NodeDesc* Child(const sf::NodeDesc& n, const std::string& name) {
  for (const auto& c : n.children)
    if (c.name == name) return &c;
  return nullptr;
}
const sf::NodeDesc* Path(const sf::NodeDesc& n, const std::string& path) {
  const sf::NodeDesc* cur = &n;
  std::stringstream s(path);
  std::string part;
  while (cur && std::getline(s, part, '/')) cur = Child(*cur, part);
  return cur;
}
const sf::NodeDesc* RootNode(const sf::SceneDoc& doc, const std::string& name) {
  for (const auto& n : doc.nodes)
    if (n.name == name) return &n;
  return nullptr;
}
template <class Pred>
bool Any(const sf::NodeDesc& n, Pred pred) {
  if (pred(n)) return true;
  for (const auto& c : n.children)
    if (Any(c, pred)) return true;
  return false;
}
bool HasStates(const sf::NodeDesc& n, std::initializer_list<const char*> names) {
  return Any(n, [&](const sf::NodeDesc& d) {
    if (!d.animator) return false;
    for (const char* want : names) {
      bool found = false;
      for (const auto& s : d.animator->states) found |= s.name == want;
      if (!found) return false;
    }
    return true;
  });
}
bool Draws(const sf::NodeDesc& n) {
  return Any(n, [](const sf::NodeDesc& d) { return d.renderer.has_value() || !d.prefab.empty(); });
}

// World placement of scene nodes. Scene objects only turn about Y, which the layout
// check relies on.
struct Placed {
  float x = 0, y = 0, z = 0, yaw = 0;
  bool active = true;
};
Placed Place(const Placed& parent, const sf::NodeDesc& n) {
  const auto& t = n.transform;
  float rad = parent.yaw * 3.14159265f / 180.0f;
  float c = std::cos(rad), s = std::sin(rad);
  return {parent.x + t.position.x * c + t.position.z * s, parent.y + t.position.y,
          parent.z - t.position.x * s + t.position.z * c, parent.yaw + t.rotation.y,
          parent.active && n.active};
}
// The placement of a node found by path from a root node of the scene.
std::optional<Placed> PlaceOf(const sf::SceneDoc& doc, const std::string& path) {
  std::stringstream s(path);
  std::string part;
  std::getline(s, part, '/');
  const sf::NodeDesc* cur = RootNode(doc, part);
  if (!cur) return std::nullopt;
  Placed p = Place({}, *cur);
  while (std::getline(s, part, '/')) {
    cur = Child(*cur, part);
    if (!cur) return std::nullopt;
    p = Place(p, *cur);
  }
  return p;
}
template <class Fn>
void Walk(const sf::NodeDesc& n, const Placed& parent, const std::string& prefix, Fn&& fn) {
  Placed p = Place(parent, n);
  std::string path = prefix.empty() ? n.name : prefix + "/" + n.name;
  fn(n, p, path);
  for (const auto& c : n.children) Walk(c, p, path, fn);
}
template <class Fn>
void WalkScene(const sf::SceneDoc& doc, Fn&& fn) {
  for (const auto& n : doc.nodes) Walk(n, Placed{}, "", fn);
}

// The navigation input of a scene: the top faces of active floor nodes and the boxes of
// active obstacles, as the level's walkable area is made from them.
engine::nav::NavInput NavInputOf(const sf::SceneDoc& doc) {
  engine::nav::NavInput in;
  in.settings = {doc.navigation.agentRadius, doc.navigation.agentHeight, doc.navigation.maxClimb,
                 doc.navigation.cellSize};
  WalkScene(doc, [&](const sf::NodeDesc& n, const Placed& p, const std::string&) {
    if (!p.active || n.nav == sf::NavMark::None) return;
    sf::BoundsData b;
    if (n.collider)
      b = {n.collider->center, n.collider->size};
    else if (n.renderer)
      b = n.renderer->LocalBounds();
    else
      return;
    const auto& sc = n.transform.scale;
    float rad = p.yaw * 3.14159265f / 180.0f, c = std::cos(rad), s = std::sin(rad);
    auto corner = [&](float lx, float lz) {
      lx *= sc.x;
      lz *= sc.z;
      return Point3{p.x + lx * c + lz * s, 0, p.z - lx * s + lz * c};
    };
    float hx = b.size.x / 2, hz = b.size.z / 2;
    Point3 k[4] = {corner(b.center.x - hx, b.center.z - hz), corner(b.center.x + hx, b.center.z - hz),
                   corner(b.center.x + hx, b.center.z + hz), corner(b.center.x - hx, b.center.z + hz)};
    float y0 = p.y + (b.center.y - b.size.y / 2) * sc.y, y1 = p.y + (b.center.y + b.size.y / 2) * sc.y;
    if (n.nav == sf::NavMark::Floor) {
      for (auto& q : k) q.y = y1;
      for (int i : {0, 1, 2, 0, 2, 3}) in.floorTriangles.push_back(k[i]);
    } else {
      engine::nav::NavObstacle o;
      for (int i = 0; i < 4; ++i) o.corners[i] = k[i];
      o.minY = y0;
      o.maxY = y1;
      in.obstacles.push_back(o);
    }
  });
  return in;
}

struct LevelCase {
  json row;
  int id = 0;
  int staffType = 1;
  bool cars = false;
  bool investor = false;
  const sf::SceneDoc* doc = nullptr;
};

std::vector<LevelCase> Levels() {
  std::vector<LevelCase> out;
  for (const auto& row : Cfg().levels) {
    LevelCase c;
    c.row = row;
    c.id = Int(row, "Id");
    c.staffType = Int(row, "StaffType");
    c.cars = Int(row, "CustomerType") == 2;
    c.investor = Int(row, "IsInvestor") != 0;
    const auto& r = Read(SceneKey(row));
    if (r.scene) c.doc = &*r.scene;
    out.push_back(c);
  }
  return out;
}

// Counters of a level: direct children of "CustomerPointManager" but the first and
// "FurnitureManager", then the counters of every furniture group (all but its first child).
std::vector<std::string> CounterPaths(const sf::SceneDoc& doc, bool withFurniture) {
  std::vector<std::string> out;
  const auto* mgr = RootNode(doc, "CustomerPointManager");
  if (!mgr) return out;
  for (size_t i = 1; i < mgr->children.size(); ++i) {
    const auto& c = mgr->children[i];
    if (c.name == "FurnitureManager") {
      if (!withFurniture) continue;
      for (const auto& g : c.children)
        for (size_t j = 1; j < g.children.size(); ++j)
          out.push_back("CustomerPointManager/FurnitureManager/" + g.name + "/" + g.children[j].name);
    } else {
      out.push_back("CustomerPointManager/" + c.name);
    }
  }
  return out;
}

// The scenes are made for the level table; without it there is nothing to check against.
bool NoTables() { return !fs::exists(kGameAssets / "Config" / "level.json"); }

TEST(SceneContent, EveryLevelNamesItsOwnScene) {
  if (NoTables()) GTEST_SKIP() << "no level table under " << kGameAssets / "Config";
  ASSERT_FALSE(Cfg().levels.empty());
  std::set<std::string> keys;
  for (const auto& l : Levels()) {
    EXPECT_FALSE(Str(l.row, "LevelMap").empty()) << "level " << l.id;
    EXPECT_TRUE(keys.insert(Str(l.row, "LevelMap")).second) << "two levels share a scene: " << l.id;
  }
}

TEST(SceneContent, EveryLevelSceneReadsWithoutProblems) {
  for (const auto& l : Levels()) {
    const auto& r = Read(SceneKey(l.row));
    EXPECT_TRUE(r.exists) << SceneKey(l.row);
    EXPECT_TRUE(r.scene.has_value()) << SceneKey(l.row);
    EXPECT_EQ(Problems(r), "") << SceneKey(l.row);
  }
}

TEST(SceneContent, ManagersExistWherePlayNeedsThem) {
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    for (const char* name : {"BuildManager", "OrderManager", "DynCanvas", "CustomerPointManager",
                             "CustomerManager", "NPCManager"})
      EXPECT_NE(RootNode(*l.doc, name), nullptr) << name;
    EXPECT_EQ(RootNode(*l.doc, "TakeOrderPointManager") != nullptr, l.staffType == 2);
    EXPECT_EQ(RootNode(*l.doc, "InvestorManager") != nullptr, l.investor);
    EXPECT_EQ(RootNode(*l.doc, "XDwindow") != nullptr, l.cars);
  }
}

TEST(SceneContent, OneStationPerCommodityWithRootSlotsAndTables) {
  auto table = [](const sf::NodeDesc& n) {
    return Any(n, [](const sf::NodeDesc& d) { return d.tag == "table" && d.renderer.has_value(); });
  };
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    const auto* builds = RootNode(*l.doc, "BuildManager");
    ASSERT_NE(builds, nullptr);
    ASSERT_EQ(builds->children.size(), Cfg().CommoditiesOf(l.id).size());
    size_t slotsNeeded = 1 + static_cast<size_t>(Cfg().NewFacilityStars(l.row));
    for (const auto& station : builds->children) {
      SCOPED_TRACE(station.name);
      ASSERT_GE(station.children.size(), 1 + slotsNeeded);
      const auto& root = station.children[0];
      EXPECT_EQ(root.name, "Root");
      EXPECT_EQ(root.tag, "Root");
      EXPECT_TRUE(table(root));
      for (size_t i = 1; i < station.children.size(); ++i) {
        const auto& slot = station.children[i];
        EXPECT_EQ(slot.tag, "Production") << slot.name;
        EXPECT_TRUE(table(slot)) << slot.name;
        EXPECT_NE(Child(slot, "ProductionPoint"), nullptr) << slot.name;
        EXPECT_TRUE(HasStates(slot, {"idle1", "idle2"})) << slot.name;
      }
    }
  }
}

TEST(SceneContent, CountersFurnitureAndOrderPointsHaveTheirSpots) {
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    EXPECT_FALSE(CounterPaths(*l.doc, false).empty()) << "a level needs a counter";
    for (const auto& path : CounterPaths(*l.doc, true)) {
      const auto* counter = Path(*RootNode(*l.doc, "CustomerPointManager"), path.substr(path.find('/') + 1));
      ASSERT_NE(counter, nullptr) << path;
      for (const char* spot : {"SalesPrePos", "MoneyPos", "Pos"}) EXPECT_NE(Child(*counter, spot), nullptr) << path << " " << spot;
    }
    const auto* furniture = Path(*RootNode(*l.doc, "CustomerPointManager"), "FurnitureManager");
    ASSERT_NE(furniture, nullptr);
    ASSERT_EQ(furniture->children.size(), static_cast<size_t>(Cfg().Upgrades(l.id, 28).first));
    for (const auto& group : furniture->children) {
      EXPECT_FALSE(group.active) << group.name << " shows before it is bought";
      ASSERT_GE(group.children.size(), 2u) << group.name;
      EXPECT_NE(Child(group.children[0], "FxPos"), nullptr) << group.name;
    }
    if (l.staffType == 2) {
      const auto* points = RootNode(*l.doc, "TakeOrderPointManager");
      ASSERT_NE(points, nullptr);
      ASSERT_GE(points->children.size(), 2u);
      for (size_t i = 1; i < points->children.size(); ++i)
        for (const char* spot : {"SalesPrePos", "MoneyPos", "Pos"})
          EXPECT_NE(Child(points->children[i], spot), nullptr) << points->children[i].name << " " << spot;
    }
  }
}

TEST(SceneContent, StaffPointsAreEmptyAndEnoughForEveryHire) {
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    const auto* npc = RootNode(*l.doc, "NPCManager");
    ASSERT_NE(npc, nullptr);
    if (l.staffType == 2) {
      int recep = 0, prod = 0;
      for (const auto& group : npc->children)
        for (const auto& point : group.children) {
          EXPECT_TRUE(point.children.empty()) << point.name << " would count as taken";
          (point.tag == "RecepPoint" ? recep : prod)++;
        }
      EXPECT_GE(recep, 1 + Cfg().Upgrades(l.id, 29).second);
      EXPECT_GE(prod, 1 + Cfg().Upgrades(l.id, 30).second);
    } else {
      for (const auto& point : npc->children) EXPECT_TRUE(point.children.empty()) << point.name;
      EXPECT_GE(static_cast<int>(npc->children.size()), 1 + Cfg().Upgrades(l.id, 22).second);
    }
  }
}

TEST(SceneContent, CustomersHaveSpawnExitAndCarsARoute) {
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    const auto* mgr = RootNode(*l.doc, "CustomerManager");
    ASSERT_NE(mgr, nullptr);
    EXPECT_NE(Child(*mgr, "StartPos"), nullptr);
    EXPECT_NE(Child(*mgr, "EndPos"), nullptr);
    if (l.investor) {
      const auto* inv = RootNode(*l.doc, "InvestorManager");
      ASSERT_NE(inv, nullptr);
      EXPECT_NE(Child(*inv, "CreatPoint"), nullptr);
    }
    if (!l.cars) continue;
    // The route runs in child order: start, order point, holding points, pickup, end.
    const auto& route = mgr->children;
    ASSERT_GE(route.size(), 5u);
    EXPECT_EQ(route.front().name, "StartPos");
    EXPECT_EQ(route.back().name, "EndPos");
    int order = -1, pickup = -1, firstHold = -1, lastHold = -1;
    for (int i = 0; i < static_cast<int>(route.size()); ++i) {
      if (route[i].name == "CustomerOrder") order = i;
      if (route[i].name == "CustomerPickup") pickup = i;
      if (route[i].tag == "HoldingPoint") {
        if (firstHold < 0) firstHold = i;
        lastHold = i;
      }
    }
    ASSERT_GE(order, 0);
    ASSERT_GE(firstHold, 0);
    EXPECT_LT(order, firstHold);
    EXPECT_LT(lastHold, pickup);
    const auto* window = RootNode(*l.doc, "XDwindow");
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(window->children.empty());
    for (const auto& c : window->children) {
      bool isPlay = c.animator && std::any_of(c.animator->parameters.begin(), c.animator->parameters.end(),
                                              [](const sf::AnimParamData& p) {
                                                return p.name == "IsPlay" && p.type == sf::AnimParamType::Bool;
                                              });
      EXPECT_TRUE(isPlay) << c.name;
    }
  }
}

// Every walk the staff and customers make must find a path that ends on its target: a
// point inside an obstacle or cut off from the floor would leave an agent stuck for ever.
TEST(SceneContent, AgentsCanWalkBetweenThePointsTheyUse) {
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    const auto& doc = *l.doc;
    auto mesh = engine::nav::NavMesh::Build(NavInputOf(doc), Str(l.row, "LevelMap"));
    ASSERT_NE(mesh, nullptr);
    auto at = [&](const std::string& path) {
      auto p = PlaceOf(doc, path);
      EXPECT_TRUE(p.has_value()) << path;
      return p ? Point3{p->x, 0, p->z} : Point3{};
    };
    auto reach = [&](const std::string& from, const std::string& to, Point3 a, Point3 b) {
      auto corners = mesh->FindPath(a, b);
      ASSERT_FALSE(corners.empty()) << from << " -> " << to;
      float dx = corners.back().x - b.x, dz = corners.back().z - b.z;
      EXPECT_LT(std::sqrt(dx * dx + dz * dz), 0.35f) << from << " -> " << to << " stops short";
    };
    auto walk = [&](const std::string& from, const std::string& to) { reach(from, to, at(from), at(to)); };

    std::vector<std::string> staff, makers, takers;
    const auto* npc = RootNode(doc, "NPCManager");
    ASSERT_NE(npc, nullptr);
    if (l.staffType == 2) {
      for (const auto& g : npc->children)
        for (const auto& p : g.children)
          (p.tag == "RecepPoint" ? takers : makers).push_back("NPCManager/" + g.name + "/" + p.name);
    } else {
      for (const auto& p : npc->children) takers.push_back("NPCManager/" + p.name);
      makers = takers;
    }
    std::vector<std::string> slots;
    for (const auto& st : RootNode(doc, "BuildManager")->children)
      for (size_t i = 1; i < st.children.size(); ++i)
        slots.push_back("BuildManager/" + st.name + "/" + st.children[i].name + "/ProductionPoint");
    std::vector<std::string> passes;
    if (const auto* tp = RootNode(doc, "TakeOrderPointManager"))
      for (size_t i = 1; i < tp->children.size(); ++i) passes.push_back("TakeOrderPointManager/" + tp->children[i].name);

    auto counters = CounterPaths(doc, true);
    ASSERT_FALSE(takers.empty());
    ASSERT_FALSE(makers.empty());
    for (const auto& t : takers)
      for (const auto& c : counters) walk(t, c + "/Pos");
    for (const auto& m : makers)
      for (const auto& s : slots) walk(m, s);
    if (l.staffType == 2) {
      for (const auto& s : slots)
        for (const auto& p : passes) walk(s, p + "/Pos");
      for (const auto& t : takers)
        for (const auto& p : passes) walk(t, p + "/SalesPrePos");
    } else {
      for (const auto& s : slots)
        for (const auto& c : counters) walk(s, c + "/Pos");
    }
    if (l.cars) {
      // Reception clerks hand the order over at the window's front point.
      for (const auto& t : takers) walk(t, counters.front() + "/SalesPrePos");
      continue;
    }
    // Customers walk in to each counter's queue, a few places deep, and out again.
    for (const auto& c : counters) {
      Point3 front = at(c + "/SalesPrePos");
      for (int depth = 0; depth < 6; ++depth) {
        Point3 q{front.x, 0, front.z + static_cast<float>(depth)};
        reach("CustomerManager/StartPos", c + " queue " + std::to_string(depth), at("CustomerManager/StartPos"), q);
      }
      reach(c + "/SalesPrePos", "CustomerManager/EndPos", front, at("CustomerManager/EndPos"));
    }
  }
}

// The camera slides along z between the level's limits: everything the player taps must
// come into its view somewhere in that range.
TEST(SceneContent, CameraRangeShowsEverythingThePlayerTaps) {
  const float pitch = kCameraPitchDeg * 3.14159265f / 180.0f;
  const float groundOffset = kCameraHeight / std::tan(pitch);
  for (const auto& l : Levels()) {
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_NE(l.doc, nullptr);
    float base = static_cast<float>(Num(l.row, "CameraBase")), lo = static_cast<float>(Num(l.row, "CameraMin")),
          hi = static_cast<float>(Num(l.row, "CameraMax")), size = static_cast<float>(Num(l.row, "CameraSize"));
    EXPECT_LE(lo, base);
    EXPECT_LE(base, hi);
    ASSERT_GT(size, 0.0f);
    float halfDepth = size / std::sin(pitch), halfWidth = size * kScreenAspect;
    float zMin = lo + groundOffset - halfDepth, zMax = hi + groundOffset + halfDepth;
    std::vector<std::string> taps;
    for (const auto& st : RootNode(*l.doc, "BuildManager")->children)
      for (const auto& c : st.children) taps.push_back("BuildManager/" + st.name + "/" + c.name);
    for (const auto& c : CounterPaths(*l.doc, true)) taps.push_back(c + "/MoneyPos");
    if (l.investor) taps.push_back("InvestorManager/CreatPoint");
    if (const auto* npc = RootNode(*l.doc, "NPCManager"))
      WalkScene(*l.doc, [&](const sf::NodeDesc& n, const Placed&, const std::string& path) {
        if (path.rfind("NPCManager/", 0) == 0 && n.children.empty()) taps.push_back(path);
        (void)npc;
      });
    for (const auto& t : taps) {
      auto p = PlaceOf(*l.doc, t);
      ASSERT_TRUE(p.has_value()) << t;
      EXPECT_TRUE(p->z >= zMin && p->z <= zMax) << t << " at z " << p->z << " outside [" << zMin << ", " << zMax << "]";
      EXPECT_LE(std::fabs(p->x), halfWidth) << t << " at x " << p->x;
    }
  }
}

// ---- prefabs

struct PrefabCase {
  std::string key;  // under GameAssets/
  std::string why;
};

std::vector<PrefabCase> PrefabKeys() {
  std::vector<PrefabCase> out;
  const auto& cfg = Cfg();
  for (int n : cfg.ModelNumbers(1)) out.push_back({"Prefab/ch/npc" + std::to_string(n) + ".prefab", "customer model"});
  std::set<int> staff;
  for (int type : {2, 3, 4, 5})
    for (int n : cfg.ModelNumbers(type)) staff.insert(n);
  if (cfg.LeaderModel() > 0) staff.insert(cfg.LeaderModel());
  for (int n : staff) out.push_back({"Prefab/ch/ch" + std::to_string(n) + ".prefab", "staff model"});
  out.push_back({"Prefab/ch/car.prefab", "car"});
  for (const auto& c : cfg.commodities)
    for (const char* col : {"Commodity_Prefab", "Prefect_Prefab"})
      out.push_back({"Prefab/product/" + Str(c, col) + ".prefab", std::string(col) + " of " + Str(c, "Id")});
  for (const char* p : {"pricetag", "pricetagAni", "product", "InvestorPre"})
    out.push_back({std::string("Prefab/product/") + p + ".prefab", "product model"});
  out.push_back({"Prefab/fx_cardbox.prefab", "card box"});
  std::set<std::string> fx = {"fx_caidai", "fx_coinget", "fx_waiting", "fx_cardbox_open", "uiInstant", "uiPerfect",
                              "fx_advertiser_end"};
  for (const auto& l : cfg.levels)
    if (!Str(l, "BeginEffect").empty()) fx.insert(Str(l, "BeginEffect"));
  for (const auto& f : fx) out.push_back({"Fx/" + f + ".prefab", "effect"});
  for (const char* u : {"ReckonTimePage", "ReckonTime", "OrderDemand", "OrderDemands", "BoostGuide"})
    out.push_back({std::string("UI/") + u + ".prefab", "overlay piece"});
  for (const auto& e : cfg.equips)
    if (!Str(e, "Prefab").empty()) out.push_back({"equipment/" + Str(e, "Prefab") + ".prefab", "equipment"});
  return out;
}

const sf::NodeDesc* PrefabRoot(const std::string& key) {
  const auto& r = Read(key);
  return r.prefab ? &r.prefab->root : nullptr;
}

TEST(PrefabContent, EveryKeyTheTablesNameReadsWithoutProblems) {
  for (const auto& p : PrefabKeys()) {
    const auto& r = Read(p.key);
    EXPECT_TRUE(r.exists) << p.key << " (" << p.why << ")";
    EXPECT_TRUE(r.prefab.has_value()) << p.key;
    EXPECT_EQ(Problems(r), "") << p.key;
    if (!r.prefab) continue;
    // A prefab instance inside names a prefab that is shipped too.
    Any(r.prefab->root, [&](const sf::NodeDesc& n) {
      if (!n.prefab.empty()) {
        const std::string prefix = "Assets/GameAssets/";
        EXPECT_EQ(n.prefab.rfind(prefix, 0), 0u) << p.key << ": " << n.prefab;
        EXPECT_TRUE(fs::exists(kGameAssets / n.prefab.substr(prefix.size()))) << p.key << ": " << n.prefab;
      }
      return false;
    });
    if (p.key != "UI/ReckonTimePage.prefab") {
      EXPECT_TRUE(Draws(r.prefab->root)) << p.key << " draws nothing";
    }
  }
}

TEST(PrefabContent, CharactersCarryTheirAnimatorAndAttachPoints) {
  const auto& cfg = Cfg();
  for (int n : cfg.ModelNumbers(1)) {
    const auto* root = PrefabRoot("Prefab/ch/npc" + std::to_string(n) + ".prefab");
    ASSERT_NE(root, nullptr) << n;
    EXPECT_TRUE(HasStates(*root, {"idle1", "idle2"})) << "npc" << n;
  }
  std::set<int> staff;
  for (int type : {2, 3, 4, 5})
    for (int n : cfg.ModelNumbers(type)) staff.insert(n);
  if (cfg.LeaderModel() > 0) staff.insert(cfg.LeaderModel());
  for (int n : staff) {
    std::string name = "ch" + std::to_string(n);
    const auto* root = PrefabRoot("Prefab/ch/" + name + ".prefab");
    ASSERT_NE(root, nullptr) << name;
    EXPECT_TRUE(HasStates(*root, {"idle1", "idle2"})) << name;
    for (const char* path : {"PointMono/ProductPos", "ProDuctItem/productPOS", "ProDuctItem/pricePOS", "HeadEquip",
                             "BodyEquip", "HandEquip", "Head", "Body"})
      EXPECT_NE(Path(*root, path), nullptr) << name << " lacks " << path;
  }
}

// Customers, each staff kind and the protagonist read apart at a glance by their clothes.
TEST(PrefabContent, CharacterKindsWearDistinctColours) {
  const auto& cfg = Cfg();
  auto bodyColour = [](const std::string& key) -> std::optional<std::string> {
    const auto* root = PrefabRoot(key);
    if (!root) return std::nullopt;
    const auto* body = Child(*root, "Body");
    if (!body || !body->renderer) return std::nullopt;
    return sf::ColorText(body->renderer->color);
  };
  std::map<int, std::set<std::string>> byKind;
  std::set<int> seen;
  int leader = cfg.LeaderModel();
  for (int type : {5, 2, 3, 4})
    for (int n : type == 5 && leader > 0 ? std::set<int>{leader} : cfg.ModelNumbers(type)) {
      if (!seen.insert(n).second) continue;
      if (auto c = bodyColour("Prefab/ch/ch" + std::to_string(n) + ".prefab")) byKind[type].insert(*c);
    }
  for (int n : cfg.ModelNumbers(1))
    if (auto c = bodyColour("Prefab/ch/npc" + std::to_string(n) + ".prefab")) byKind[1].insert(*c);
  for (auto a = byKind.begin(); a != byKind.end(); ++a)
    for (auto b = std::next(a); b != byKind.end(); ++b)
      for (const auto& c : a->second)
        EXPECT_EQ(b->second.count(c), 0u) << "kinds " << a->first << " and " << b->first << " share " << c;
}

TEST(PrefabContent, ProductsTagsAndOverlayPiecesHaveWhatIsLookedUp) {
  struct Need {
    std::string key;
    std::vector<std::string> paths;
  };
  const std::vector<Need> needs = {
      {"Prefab/product/pricetag.prefab", {"Sprite", "Text"}},
      {"Prefab/product/pricetagAni.prefab", {"Tag/Sprite", "Tag/Text"}},
      {"Prefab/product/product.prefab", {"productPOS", "pricePOS"}},
      {"UI/ReckonTime.prefab", {"TimeIcon"}},
      {"UI/OrderDemand.prefab", {"OrderItem/GoodsIcon", "OrderItem/numBg/num"}},
      {"UI/BoostGuide.prefab", {"Canvas/BoostGuide/btnBoostNew/Layout/lblReward",
                                "Canvas/BoostGuide/btnBoostNew/Layout/txtTime"}},
  };
  for (const auto& need : needs) {
    const auto* root = PrefabRoot(need.key);
    ASSERT_NE(root, nullptr) << need.key;
    for (const auto& p : need.paths) EXPECT_NE(Path(*root, p), nullptr) << need.key << " lacks " << p;
  }
  const auto* tagAni = PrefabRoot("Prefab/product/pricetagAni.prefab");
  EXPECT_TRUE(tagAni && HasStates(*tagAni, {"pricetagup", "pricetagup2"}));
  const auto* bubble = PrefabRoot("UI/OrderDemand.prefab");
  ASSERT_NE(bubble, nullptr);
  EXPECT_FALSE(Child(*bubble, "OrderItem")->active) << "a fresh bubble shows no item until filled";
  const auto* investor = PrefabRoot("Prefab/product/InvestorPre.prefab");
  ASSERT_NE(investor, nullptr);
  EXPECT_EQ(investor->tag, "InvestorObjMono");
  const auto* cardbox = PrefabRoot("Prefab/fx_cardbox.prefab");
  ASSERT_NE(cardbox, nullptr);
  EXPECT_TRUE(cardbox->collider.has_value()) << "taps find the card box through its own collider";

  // A car order of the most lines any car level can draw gets one bubble per line.
  size_t lines = 1;
  for (const auto& l : Cfg().levels) {
    if (Int(l, "CustomerType") != 2) continue;
    lines = std::max(lines, Cfg().CommoditiesOf(Int(l, "Id")).size());
    for (const auto& entry : IntList(Str(l, "Order_Max"), '|')) lines = std::max(lines, static_cast<size_t>(entry));
  }
  const auto* group = PrefabRoot("UI/OrderDemands.prefab");
  ASSERT_NE(group, nullptr);
  EXPECT_GE(group->children.size(), lines);
}

// Every sprite a scene or prefab draws, and every commodity icon, is in the atlas.
TEST(PrefabContent, SpritesComeFromTheShippedAtlas) {
  auto path = kGameAssets / "Atlas" / "GameFlowAtlas.spriteatlas";
  ASSERT_TRUE(fs::exists(path));
  LogCapture capture;
  auto atlas = sf::ReadAtlas(ReadText(path), "Atlas/GameFlowAtlas.spriteatlas");
  ASSERT_TRUE(atlas.has_value());
  EXPECT_EQ(capture.Count(LogLevel::Error) + capture.Count(LogLevel::Warning), 0u);
  std::set<std::string> names;
  for (const auto& s : atlas->sprites) names.insert(s.name);
  for (const auto& c : Cfg().commodities) EXPECT_EQ(names.count(Str(c, "Commodity_Icon")), 1u) << Str(c, "Commodity_Icon");
  auto check = [&](const sf::NodeDesc& root, const std::string& file) {
    Any(root, [&](const sf::NodeDesc& n) {
      if (n.renderer && n.renderer->kind == sf::RendererKind::Sprite) {
        EXPECT_EQ(n.renderer->atlas, "GameFlowAtlas") << file << " " << n.name;
        EXPECT_EQ(names.count(n.renderer->sprite), 1u) << file << " " << n.name << ": " << n.renderer->sprite;
      }
      return false;
    });
  };
  for (const auto& p : PrefabKeys())
    if (const auto* root = PrefabRoot(p.key)) check(*root, p.key);
  for (const auto& l : Levels()) {
    if (!l.doc) continue;
    for (const auto& n : l.doc->nodes) check(n, SceneKey(l.row));
  }
}

}  // namespace
