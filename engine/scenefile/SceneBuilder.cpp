/*
 * Turns parsed scene and prefab documents into live objects in two passes. BuildNode walks the
 * nodes, creates the objects, expands prefab instances and queues the listed components, each with
 * the scope its references are looked up in. CreateComponents then works through the queue once
 * all objects exist, so a reference may point to a node later in the document. Roots are switched
 * on last, here or by the caller through ActivateRoots. Build holds the state of one run; its
 * prefab load handles are either released here or handed over in the BuildResult. NavigationInput
 * reads the built roots back as floor triangles and obstacles.
 */
#include "engine/scenefile/SceneBuilder.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMarker.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/scenefile/Components.h"
#include "engine/scenefile/Fields.h"

namespace engine {

using nlohmann::json;
using scenefile::NodeDesc;

namespace {

// Counts instances open inside one another, not instances in the document: the eighth level is
// built, the ninth skipped.
constexpr int kMaxPrefabDepth = 8;
// The largest level scene makes about 420 objects. A document that nests prefabs wide as
// well as deep (ten children, eight deep: 10^8) stops here instead of hanging the game.
constexpr int kMaxObjectsPerBuild = 20000;
// Past this many error lines a build logs no more of them (the rest are of the same kind).
constexpr int kMaxErrorLinesPerBuild = 50;

// Plain pointers, so the source is in place before any constructor runs at start-up.
PrefabSource g_prefabs;

void ReleaseAll(const std::vector<HandleId>& loads) {
  if (g_prefabs.release)
    for (HandleId h : loads) g_prefabs.release(h);
}

// Where the node references of a component are looked up: a prefab's root, or the roots
// of a scene.
struct RefScope {
  // Runs parallel to names. A root destroyed during the build gives null from Get, and FindInScope
  // passes over it.
  std::vector<ObjectRef> roots;
  std::vector<std::string> names;  // the name each root has in its document
  void Add(GameObject* go, std::string name) {
    roots.push_back(go);
    names.push_back(std::move(name));
  }
};

// desc points into the source document or a merged copy owned by Build, so both must last until
// CreateComponents is done. The scope is shared because the outermost one gets its roots only
// after the components were queued.
struct PendingComponent {
  ObjectRef object;
  const scenefile::ComponentDesc* desc;
  std::shared_ptr<RefScope> scope;
  std::string path;  // node path for messages
};

struct Build {
  std::string file;
  std::vector<PendingComponent> components;
  std::vector<std::string> prefabStack;
  std::vector<HandleId> loads;
  std::vector<std::shared_ptr<const scenefile::PrefabDoc>> prefabs;  // keeps descs alive during the build
  // Held by pointer so that growing the list moves no node; queued components and BuildNode calls
  // in progress point into them.
  std::vector<std::unique_ptr<NodeDesc>> merged;

  int objects = 0;
  bool full = false;
  // Mutable because ResolveRefs reports through a const Build. Errors logged by Fields are not
  // counted.
  mutable int errors = 0;

  void Error(const std::string& path, std::string_view what) const {
    ++errors;
    if (errors <= kMaxErrorLinesPerBuild) Log::Error("{}: node \"{}\": {}", file, path, what);
    // The 50th error is logged and this notice follows it at once; from the 51st on they are only
    // counted.
    if (errors == kMaxErrorLinesPerBuild)
      Log::Error("{}: more than {} errors; the rest are not logged", file, kMaxErrorLinesPerBuild);
  }
  // False once the build has made as many objects as a build may; logged the first time.
  bool Room(const std::string& path) {
    if (objects < kMaxObjectsPerBuild) return true;
    if (!full)
      Log::Error("{}: more than {} objects (at node \"{}\"); the rest is not built", file,
                 kMaxObjectsPerBuild, path);
    full = true;
    return false;
  }
};

// For \"Door/Frame/Handle\" the part before the first slash picks the root by its document name,
// and Transform::Find looks up \"Frame/Handle\" below it. When that fails, the search goes on, so
// a later root of the same name can still match. Without a slash the root itself is the result.
GameObject* FindInScope(const RefScope& scope, std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (size_t i = 0; i < scope.roots.size(); ++i) {
    GameObject* go = scope.roots[i].Get();
    if (!go || scope.names[i] != first) continue;
    if (slash == std::string_view::npos) return go;
    if (Transform* t = go->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// Whether `v` holds any {"node": path} for ResolveRefs to replace.
bool HasRefs(const json& v) {
  if (v.is_object()) {
    // Keep this test the same as the one in ResolveRefs, or references would be left unresolved or
    // fields copied for nothing. An object with further members beside \"node\" is ordinary data
    // and is searched inside.
    if (v.size() == 1 && v.contains("node") && v["node"].is_string()) return true;
    for (const auto& e : v) {
      if (HasRefs(e)) return true;
    }
  } else if (v.is_array()) {
    for (const auto& e : v) {
      if (HasRefs(e)) return true;
    }
  }
  return false;
}

// Replaces every {"node": path} inside `v` by the object's id.
void ResolveRefs(json& v, const RefScope& scope, const Build& b, const std::string& where) {
  if (v.is_object()) {
    if (v.size() == 1 && v.contains("node") && v["node"].is_string()) {
      const std::string path = v["node"].get<std::string>();
      GameObject* go = FindInScope(scope, path);
      if (!go) b.Error(where, fmt::format("reference to \"{}\" finds no object", path));
      // The id is added beside the path, and 0 stands for a path that found nothing. NodeRef later
      // accepts it only as an unsigned number.
      v["id"] = go ? go->handleId().Value() : 0;
      return;
    }
    for (auto& [k, e] : v.items()) ResolveRefs(e, scope, b, where);
  } else if (v.is_array()) {
    for (auto& e : v) ResolveRefs(e, scope, b, where);
  }
}

// Adds the node's built-in components during the first pass, so they are already there when the
// listed components are created.
void ApplyData(GameObject& go, const NodeDesc& n) {
  Transform& t = go.transform();
  t.SetLocalPosition(ToVec3(n.transform.position));
  t.SetLocalEulerAngles(ToVec3(n.transform.rotation));
  t.SetLocalScale(ToVec3(n.transform.scale));
  go.SetTag(n.tag);
  if (n.renderer) go.AddComponent<Renderer>(*n.renderer);
  if (n.collider) go.AddComponent<BoxCollider>(*n.collider);
  if (n.animator) go.AddComponent<Animator>(*n.animator);
  if (n.nav != NavMark::None) go.AddComponent<NavMarker>(n.nav);
}

// The prefab root merged with the overrides of the instance node `inst`.
const NodeDesc* MergeInstance(Build& b, const NodeDesc& inst, const std::string& path) {
  if (static_cast<int>(b.prefabStack.size()) >= kMaxPrefabDepth) {
    b.Error(path, fmt::format("prefabs nested deeper than {}; node skipped", kMaxPrefabDepth));
    return nullptr;
  }
  // The stack holds only the instances still open above this node, so two instances of one prefab
  // side by side are allowed, while one inside itself is refused before it is loaded again.
  for (const auto& k : b.prefabStack)
    if (k == inst.prefab) {
      b.Error(path, fmt::format("prefab \"{}\" contains itself; node skipped", inst.prefab));
      return nullptr;
    }
  PrefabSource::Loaded loaded;
  if (g_prefabs.load) loaded = g_prefabs.load(inst.prefab);
  // Kept before the document is checked, so a load that gives a handle but no document is still
  // released or handed over.
  if (loaded.handle) b.loads.push_back(loaded.handle);
  if (!loaded.doc) {
    b.Error(path, fmt::format("prefab \"{}\" cannot be loaded; node skipped", inst.prefab));
    return nullptr;
  }
  b.prefabs.push_back(loaded.doc);
  // A copy, because the loaded document is shared. Only what the instance node sets replaces the
  // prefab's values: one that gives just a transform keeps the prefab's name, renderer and
  // children. A renderer, collider, animator or transform is replaced whole, not member by member.
  auto m = std::make_unique<NodeDesc>(loaded.doc->root);
  if (inst.hasName) m->name = inst.name;
  if (inst.hasTag) m->tag = inst.tag;
  if (inst.hasActive) m->active = inst.active;
  if (inst.hasTransform) m->transform = inst.transform;
  if (inst.renderer) m->renderer = inst.renderer;
  if (inst.collider) m->collider = inst.collider;
  if (inst.animator) m->animator = inst.animator;
  if (inst.hasNav) m->nav = inst.nav;
  m->prefab.clear();
  b.merged.push_back(std::move(m));
  return b.merged.back().get();
}

// Declared ahead because BuildChildren and BuildNode call each other; the default argument may
// stand only here.
GameObject* BuildNode(Build& b, const NodeDesc& node, GameObject* parent,
                      const std::shared_ptr<RefScope>& scope, const std::string& parentPath,
                      bool forceInactive, bool* activeOut = nullptr);

void BuildChildren(Build& b, const NodeDesc& n, GameObject& go, const std::shared_ptr<RefScope>& scope,
                   const std::string& path) {
  for (const NodeDesc& c : n.children) BuildNode(b, c, &go, scope, path, false);
}

// Builds a node and its subtree, depth first. Null means the object limit was reached or the
// prefab could not be merged, and then the node's children are skipped too. With forceInactive the
// object stays off and activeOut tells the caller which flag to apply later.
GameObject* BuildNode(Build& b, const NodeDesc& node, GameObject* parent,
                      const std::shared_ptr<RefScope>& scope, const std::string& parentPath,
                      bool forceInactive, bool* activeOut) {
  const NodeDesc* n = &node;
  std::shared_ptr<RefScope> ownScope = scope;
  bool isInstance = false;
  // The final name is known only after the merge, so errors before that use the instance's own
  // name or else the prefab's.
  const std::string provisional = node.hasName ? node.name : node.prefab;
  std::string path = parentPath.empty() ? provisional : parentPath + "/" + provisional;
  if (!b.Room(path)) return nullptr;
  if (!node.prefab.empty()) {
    n = MergeInstance(b, node, path);
    if (!n) return nullptr;
    isInstance = true;
    path = parentPath.empty() ? n->name : parentPath + "/" + n->name;
  }
  GameObject* go = GameObject::Create(n->name, parent);
  ++b.objects;
  // Built inactive; the document's flags are applied when everything exists.
  go->SetActive(false);
  ApplyData(*go, *n);
  if (isInstance) {
    // The prefab's own references start at its root, under the name the prefab gives it.
    ownScope = std::make_shared<RefScope>();
    b.prefabStack.push_back(node.prefab);
    // prefabs.back() is still this instance's document, as nothing has been loaded since the
    // merge. Its root name is used because the instance may rename the object: \"LeftDoor\", made
    // from a prefab with root \"Door\", still resolves \"Door/Handle\".
    ownScope->Add(go, b.prefabs.back()->root.name);
  }
  for (const auto& c : n->components) b.components.push_back({go, &c, ownScope, path});
  BuildChildren(b, *n, *go, ownScope, path);
  if (isInstance) {
    // Popped before the outer document's additions are built, so a child added here may be another
    // instance of the same prefab without counting as nested in itself.
    b.prefabStack.pop_back();
    // Children and components the instance node adds belong to the outer document.
    for (const auto& c : node.components) b.components.push_back({go, &c, scope, path});
    for (const NodeDesc& c : node.children) BuildNode(b, c, go, scope, path, false);
  }
  // A child can take its flag now, since the root above it is still off and keeps it inactive in
  // the hierarchy.
  if (!forceInactive) go->SetActive(n->active);
  if (activeOut) *activeOut = n->active;
  return go;
}

void CreateComponents(Build& b) {
  RegisterSceneFileComponents();
  for (PendingComponent& p : b.components) {
    // Creating an earlier component can run code that destroys objects; what is still queued for
    // them is dropped.
    GameObject* go = p.object.Get();
    if (!go) continue;
    if (!ComponentRegistry::Has(p.desc->type)) {
      b.Error(p.path, fmt::format("unknown component type \"{}\"; component skipped", p.desc->type));
      continue;
    }
    Fields::SetPlace(b.file, p.path);
    // Fields without node references are read as the document has them, uncopied.
    if (HasRefs(p.desc->fields)) {
      // The description is const and may serve other builds, while the ids belong to the objects
      // of this one, so they go into a copy.
      json fields = p.desc->fields;
      ResolveRefs(fields, *p.scope, b, p.path);
      ComponentRegistry::Create(*go, p.desc->type, fields);
    } else {
      ComponentRegistry::Create(*go, p.desc->type, p.desc->fields);
    }
  }
  // Back to \"code\", so later reads outside a build do not name the last node.
  Fields::SetPlace({});
}

}  // namespace

ObjectRef SceneBuilder::NodeRef(const json& v) {
  if (!v.is_object() || !v.contains("id") || !v["id"].is_number_unsigned()) return {};
  const std::uint64_t value = v["id"].get<std::uint64_t>();
  // The low 32 bits are the first part of the handle and the high 32 the second:
  // 0x0000000300000007 gives {7, 3}.
  const HandleId id{static_cast<uint32_t>(value & 0xffffffffu), static_cast<uint32_t>(value >> 32)};
  return ObjectRef(detail::ResolveObject(id));
}

// With a result, the root is appended to it and the caller takes over the load handles; without
// one they are released as soon as the build is done. When no root can be built they are released
// in both cases and the result stays untouched.
GameObject* SceneBuilder::Instantiate(const scenefile::PrefabDoc& doc, std::string_view file,
                                      GameObject* parent, BuildResult* result) {
  Build b;
  b.file = std::string(file);
  auto scope = std::make_shared<RefScope>();
  bool active = true;
  GameObject* root = BuildNode(b, doc.root, parent, scope, "", true, &active);
  if (!root) {
    ReleaseAll(b.loads);
    return nullptr;
  }
  // The queued components share this scope, which was empty during the walk; it must hold the root
  // before their paths are resolved.
  scope->Add(root, root->name());
  CreateComponents(b);
  // Comes after the components, so the tree turns active with all of them in place.
  root->SetActive(active);
  if (result) {
    result->roots.push_back(root);
    result->rootActive.push_back(active);
    result->prefabLoads.insert(result->prefabLoads.end(), b.loads.begin(), b.loads.end());
  } else {
    ReleaseAll(b.loads);
  }
  return root;
}

BuildResult SceneBuilder::BuildScene(const scenefile::SceneDoc& doc, std::string_view file, bool activate) {
  Build b;
  b.file = std::string(file);
  BuildResult out;
  auto scope = std::make_shared<RefScope>();
  // One scope takes all roots, so components can refer to any root of the scene. A root that
  // cannot be built is left out of both lists, which keeps roots and rootActive matched by index.
  for (const NodeDesc& n : doc.nodes) {
    bool active = true;
    GameObject* go = BuildNode(b, n, nullptr, scope, "", true, &active);
    if (!go) continue;
    scope->Add(go, go->name());
    out.roots.push_back(go);
    out.rootActive.push_back(active);
  }
  CreateComponents(b);
  // Includes the loads of instances that were skipped; from here on releasing them is up to the
  // caller.
  out.prefabLoads = std::move(b.loads);
  if (activate) ActivateRoots(out);
  return out;
}

// Applies to the whole process. Without a load function every prefab instance is skipped with an
// error.
void SceneBuilder::SetPrefabSource(PrefabSource source) { g_prefabs = source; }

void SceneBuilder::ActivateRoots(const BuildResult& built) {
  // Roots destroyed since the build resolve to null and are passed over.
  for (size_t i = 0; i < built.roots.size(); ++i)
    if (GameObject* go = built.roots[i].Get()) go->SetActive(built.rootActive[i]);
}

nav::NavInput SceneBuilder::NavigationInput(const BuildResult& built, const scenefile::NavSettingsData& s) {
  nav::NavInput in;
  in.settings = {.agentRadius = s.agentRadius,
                 .agentHeight = s.agentHeight,
                 .maxClimb = s.maxClimb,
                 .cellSize = s.cellSize};
  // Roots count as their document flags say (they may still be waiting for activation).
  std::vector<GameObject*> stack;
  for (size_t i = 0; i < built.roots.size(); ++i)
    if (GameObject* go = built.roots[i].Get(); go && built.rootActive[i]) stack.push_back(go);
  while (!stack.empty()) {
    GameObject* go = stack.back();
    stack.pop_back();
    // An inactive child cuts off its whole subtree. Children are pushed before the marker is
    // checked, so an unmarked object does not hide marked ones below it.
    for (Transform* c : go->transform().children())
      if (c->gameObject().activeSelf()) stack.push_back(&c->gameObject());
    auto* marker = go->GetComponent<NavMarker>();
    if (!marker || marker->mark == NavMark::None) continue;
    Vec3 center, size;
    bool round = false;
    // The collider's box wins over the renderer's bounds when an object has both.
    if (auto* col = go->GetComponent<BoxCollider>()) {
      center = ToVec3(col->data.center);
      size = ToVec3(col->data.size);
    } else if (auto* ren = go->GetComponent<Renderer>()) {
      const auto lb = ren->data.LocalBounds();
      center = ToVec3(lb.center);
      size = ToVec3(lb.size);
      // Only a solid other than a box, with no bounds of its own, gets a round floor; everything
      // else is treated as a rectangle.
      round =
          ren->data.kind == RendererKind::Solid && ren->data.shape != SolidShape::Box && !ren->data.bounds;
    } else {
      Log::Warning("navigation: \"{}\" is marked but has no collider or renderer", go->name());
      continue;
    }
    const Matrix4x4 m = go->transform().localToWorldMatrix();
    const Vec3 h = size * 0.5f;
    if (marker->mark == NavMark::Floor) {
      // The floor is the top face of the local box: a centre at 0.5 with height 1 gives y = 1.
      const float y = center.y + h.y;
      if (round) {
        constexpr int kSides = 16;
        const Vec3 mid = m.MultiplyPoint({center.x, y, center.z});
        // A fan of 16 triangles around mid, 22.5 degrees each; at i = 4, a0 is a quarter turn and
        // the point lies h.z from the centre along z. Unequal h.x and h.z give an ellipse.
        for (int i = 0; i < kSides; ++i) {
          const float a0 = 2 * kPi * i / kSides, a1 = 2 * kPi * (i + 1) / kSides;
          in.floorTriangles.push_back(mid);
          in.floorTriangles.push_back(
              m.MultiplyPoint({center.x + h.x * std::cos(a0), y, center.z + h.z * std::sin(a0)}));
          in.floorTriangles.push_back(
              m.MultiplyPoint({center.x + h.x * std::cos(a1), y, center.z + h.z * std::sin(a1)}));
        }
      } else {
        const Vec3 a = m.MultiplyPoint({center.x - h.x, y, center.z - h.z});
        const Vec3 bb = m.MultiplyPoint({center.x + h.x, y, center.z - h.z});
        const Vec3 c = m.MultiplyPoint({center.x + h.x, y, center.z + h.z});
        const Vec3 d = m.MultiplyPoint({center.x - h.x, y, center.z + h.z});
        // Two triangles sharing the diagonal a-c, wound the same way round as the fan above.
        in.floorTriangles.insert(in.floorTriangles.end(), {a, bb, c, a, c, d});
      }
    } else {
      nav::NavObstacle o;
      // The bottom face, listed in order around its edge and transformed point by point, so the
      // footprint follows the object's rotation. The height range is taken from the world box
      // instead.
      const Vec3 local[4] = {{center.x - h.x, center.y - h.y, center.z - h.z},
                             {center.x + h.x, center.y - h.y, center.z - h.z},
                             {center.x + h.x, center.y - h.y, center.z + h.z},
                             {center.x - h.x, center.y - h.y, center.z + h.z}};
      for (int i = 0; i < 4; ++i) o.corners[i] = m.MultiplyPoint(local[i]);
      const Bounds wb = WorldBox(go->transform(), center, size);
      o.minY = wb.min().y;
      o.maxY = wb.max().y;
      in.obstacles.push_back(o);
    }
  }
  return in;
}

}  // namespace engine
