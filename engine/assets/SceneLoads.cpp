/*
 * Turns a loaded scene file into a live scene and later takes it down again. Load records an entry
 * and asks AssetSystem for the file; Update finds entries whose file is done and hands them to
 * Build, which creates and fills the scene, attaches its navigation and runs the callbacks. Unload
 * drops the entry straight away but leaves its completion as a task for Update. The shared State
 * owns entries through unique_ptr while the handle table holds bare pointers to them, so both must
 * change together.
 */
#include "engine/assets/SceneLoads.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "engine/assets/AssetKey.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/nav/SceneNavigation.h"
#include "engine/scene/World.h"
#include "engine/scenefile/SceneBuilder.h"

namespace engine {

namespace {

struct SceneEntry {
  std::string key;
  LoadSceneMode mode = LoadSceneMode::Additive;
  bool activateOnLoad = true;
  bool activated = false;
  int priority = 0;
  int64_t order = 0;
  HandleId file;
  HandleId id;
  bool done = false, failed = false;
  Scene scene;
  BuildResult built;
  std::shared_ptr<nav::NavMesh> nav;
  std::vector<std::function<void(HandleId)>> callbacks;
};

// Something to run once a later frame has come (and, for unloads, the scene is gone).
struct Task {
  int64_t frame;
  Scene gone;  // wait until this scene is no longer loaded; none: no such wait
  std::function<void()> run;
};

struct State {
  HandleTable<SceneEntry> table;
  std::unordered_map<uint64_t, std::unique_ptr<SceneEntry>> entries;
  std::vector<Task> tasks;
  int64_t nextOrder = 0;
  int bakedNavigation = 0;
  int building = 0;  // entries not done yet
};

State& S() {
  static State s;
  return s;
}
const RunStateReset kForget{"SceneLoads", &SceneLoads::Reset};

SceneEntry* Find(HandleId h) { return S().table.Get(h); }

// Destroys the entry, so `e` dangles afterwards. The map key is copied first because erase frees
// the object that holds it. A load dropped before it was built still counts in `building` and is
// taken off here.
void Forget(SceneEntry* e) {
  State& s = S();
  const uint64_t v = e->id.Value();
  if (!e->done) --s.building;
  s.table.Remove(e->id);
  s.entries.erase(v);
}

// "Assets/.../Level1.scene" -> "Assets/.../Level1.nav"
std::string BakedKey(std::string_view sceneKey) {
  // A dot counts as the extension's start just when it comes after the last slash:
  // "Assets/v1.2/Level" has its dot at 9 and slash at 11, so the whole key is kept and gives
  // "Assets/v1.2/Level.nav".
  const size_t slash = sceneKey.rfind('/');
  const size_t dot = sceneKey.rfind('.');
  const size_t end = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)
                         ? dot
                         : sceneKey.size();
  return std::string(sceneKey.substr(0, end)) + ".nav";
}

// A level's mesh is baked ahead beside its scene (scripts/bake-nav): loading the bake
// gives the very mesh a build would, without the build. Only a bake of exactly this input
// is taken; otherwise the mesh is built here.
std::shared_ptr<nav::NavMesh> LevelNavigation(const std::string& sceneKey, const nav::NavInput& input) {
  const std::string key = BakedKey(sceneKey);
  // With the variable set, the bake is written under its bare file name, so scenes of the same
  // name in different folders share one output file. The normal lookup below still follows.
  if (const char* folder = std::getenv("DINER_BAKE_NAV"); folder && *folder) {
    const std::string bake = nav::NavMesh::Bake(input, sceneKey);
    const std::filesystem::path file = std::filesystem::path(folder) / std::filesystem::path(key).filename();
    if (!bake.empty() && WriteTextFile(file, bake))
      Log::Info("navigation of {} baked into {}", sceneKey, file.string());
  }
  if (const auto file = ResolveAssetKey(key, AssetSystem::Root())) {
    if (const auto bytes = ReadTextFile(*file)) {
      if (auto nav = nav::NavMesh::FromBaked(*bytes, input, sceneKey)) {
        ++S().bakedNavigation;
        return nav;
      }
      Log::Warning("navigation of {}: {} is not a bake of this scene; building it", sceneKey, key);
    }
  }
  return nav::NavMesh::Build(input, sceneKey);
}

void Build(SceneEntry& e) {
  // Marked done before any work, so a callback that asks IsDone gets true and an OnLoaded made
  // inside one runs at once. Failed loads pass here too, which keeps `building` in balance.
  e.done = true;
  --S().building;
  auto asset = AssetAs<SceneAsset>(AssetSystem::Result(e.file));
  World* w = World::CurrentOrNull();
  if (!asset || !w) {
    if (!w) Log::Error("scene \"{}\": no world to load it into", e.key);
    e.failed = true;
  } else {
    const auto& doc = asset->doc();
    if (e.mode == LoadSceneMode::Single) {
      for (Scene other : w->scenes())
        if (other != w->persistentScene()) w->UnloadScene(other);
    }
    e.scene = w->CreateScene(doc.name);
    // The new scene is active while its nodes are built; an additive load then hands the role back
    // if the previous scene is still loaded. A single load leaves the new scene active.
    const Scene previous = w->activeScene();
    w->SetActiveScene(e.scene);
    e.built = SceneBuilder::BuildScene(doc, e.key, e.activateOnLoad);
    e.activated = e.activateOnLoad;
    if (e.mode == LoadSceneMode::Additive && w->IsLoaded(previous)) w->SetActiveScene(previous);
    auto input = SceneBuilder::NavigationInput(e.built, doc.navigation);
    if (!input.floorTriangles.empty()) {
      e.nav = LevelNavigation(e.key, input);
      if (e.nav) nav::SceneNavigation::Add(e.scene, e.nav);
    }
  }
  // A callback may call Unload on this very load, which destroys `e`. The list and the id are
  // therefore held locally, and `e` is not touched once the callbacks start.
  auto callbacks = std::move(e.callbacks);
  e.callbacks.clear();
  const HandleId id = e.id;
  for (auto& cb : callbacks) cb(id);
}

void ReleaseLoads(SceneEntry& e) {
  for (HandleId h : e.built.prefabLoads) AssetSystem::Release(h);
  e.built.prefabLoads.clear();
  AssetSystem::Release(e.file);
  e.file = {};
}

}  // namespace

// Each call makes its own entry, even for a key already loaded, so one file can give several
// scenes. The table's pointer stays good after the move into the map, since the entry itself is on
// the heap.
HandleId SceneLoads::Load(std::string_view key, LoadSceneMode mode, bool activateOnLoad, int priority) {
  State& s = S();
  auto e = std::make_unique<SceneEntry>();
  e->key = std::string(key);
  e->mode = mode;
  e->activateOnLoad = activateOnLoad;
  e->priority = priority;
  e->order = s.nextOrder++;
  e->file = AssetSystem::Load(key);
  e->id = s.table.Add(e.get());
  const HandleId id = e->id;
  s.entries.emplace(id.Value(), std::move(e));
  ++s.building;
  return id;
}

void SceneLoads::OnLoaded(HandleId h, std::function<void(HandleId)> callback) {
  SceneEntry* e = Find(h);
  if (!e || !callback) return;
  if (e->done)
    callback(h);
  else
    e->callbacks.push_back(std::move(callback));
}

bool SceneLoads::IsValid(HandleId h) { return Find(h) != nullptr; }
bool SceneLoads::IsDone(HandleId h) {
  SceneEntry* e = Find(h);
  return e && e->done;
}
bool SceneLoads::Failed(HandleId h) {
  SceneEntry* e = Find(h);
  return e && e->done && e->failed;
}
Scene SceneLoads::GetScene(HandleId h) {
  SceneEntry* e = Find(h);
  return e ? e->scene : Scene{};
}

void SceneLoads::Activate(HandleId h, std::function<void()> done) {
  SceneEntry* e = Find(h);
  if (!e) return;
  if (e->done && !e->failed && !e->activated) {
    SceneBuilder::ActivateRoots(e->built);
    e->activated = true;
  }
  if (done) S().tasks.push_back({Time::frameCount(), {}, std::move(done)});
}

void SceneLoads::Unload(HandleId h, std::function<void()> done) {
  SceneEntry* e = Find(h);
  if (!e) return;
  // Copied because Forget destroys the entry before the task is queued. A load not yet built has
  // no scene, so its task waits for a later frame alone.
  Scene scene = e->scene;
  if (World* w = World::CurrentOrNull(); w && scene.id != 0 && w->IsLoaded(scene)) w->UnloadScene(scene);
  nav::SceneNavigation::Remove(scene);
  ReleaseLoads(*e);
  Forget(e);
  if (done) S().tasks.push_back({Time::frameCount(), scene, std::move(done)});
}

std::shared_ptr<nav::NavMesh> SceneLoads::Navigation(Scene s) { return nav::SceneNavigation::Of(s); }

std::shared_ptr<nav::NavMesh> SceneLoads::ActiveNavigation() { return nav::SceneNavigation::Active(); }

void SceneLoads::Update() {
  State& s = S();
  // Most frames have no scene loading and nothing to run: the loaded scenes stay listed.
  if (s.tasks.empty() && s.building == 0) return;
  std::vector<SceneEntry*> due;
  for (auto& [id, e] : s.entries)
    if (!e->done && AssetSystem::IsDone(e->file)) due.push_back(e.get());
  std::sort(due.begin(), due.end(), [](const SceneEntry* a, const SceneEntry* b) {
    // Priorities 100, 200, 100 requested in that order are built second, first, third.
    return a->priority != b->priority ? a->priority > b->priority : a->order < b->order;
  });
  // Callbacks run by Build can unload other due entries, leaving pointers in `due` dangling. Ids
  // are looked up again instead, and a forgotten one is skipped.
  std::vector<HandleId> ids;
  for (SceneEntry* e : due) ids.push_back(e->id);
  for (HandleId id : ids)
    if (SceneEntry* e = Find(id); e && !e->done) Build(*e);

  World* w = World::CurrentOrNull();
  std::vector<Task> ready;
  std::vector<Task> waiting;
  for (auto& t : s.tasks) {
    // A task queued in frame 10 runs in frame 11 at the earliest, and later if its scene is still
    // loaded. Without a world the scene counts as gone.
    const bool gone = t.gone.id == 0 || !w || !w->IsLoaded(t.gone);
    (t.frame < Time::frameCount() && gone ? ready : waiting).push_back(std::move(t));
  }
  // Stored before anything runs, because a task may queue further tasks into this list.
  s.tasks = std::move(waiting);
  for (auto& t : ready) t.run();
}

int SceneLoads::BakedNavigationLoads() { return S().bakedNavigation; }

void SceneLoads::Reset() {
  State& s = S();
  s.bakedNavigation = 0;
  for (auto& [id, e] : s.entries) s.table.Remove(e->id);
  s.entries.clear();
  s.building = 0;
  s.tasks.clear();
  nav::SceneNavigation::Clear();
}

}  // namespace engine
