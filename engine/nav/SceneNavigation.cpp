/*
 * Keeps pairs of a scene and a weak mesh in one list shared by the static methods, so a lookup
 * hands out a mesh only while something else still owns it.
 */
#include "engine/nav/SceneNavigation.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/RunState.h"
#include "engine/scene/World.h"

namespace engine::nav {

namespace {
// In the order they were added.
std::vector<std::pair<Scene, std::weak_ptr<NavMesh>>>& Meshes() {
  static std::vector<std::pair<Scene, std::weak_ptr<NavMesh>>> meshes;
  return meshes;
}
const RunStateReset kForget{"SceneNavigation", [] { Meshes().clear(); }};
}  // namespace

void SceneNavigation::Add(Scene s, std::weak_ptr<NavMesh> mesh) { Meshes().emplace_back(s, std::move(mesh)); }

void SceneNavigation::Remove(Scene s) {
  std::erase_if(Meshes(), [s](const auto& p) { return p.first == s; });
}

std::shared_ptr<NavMesh> SceneNavigation::Of(Scene s) {
  // The first entry for the scene answers, even when its mesh is gone and a later entry has a live
  // one.
  for (auto& [scene, mesh] : Meshes())
    if (scene == s) return mesh.lock();
  return nullptr;
}

std::shared_ptr<NavMesh> SceneNavigation::Active() {
  auto& meshes = Meshes();
  World* w = World::CurrentOrNull();
  // Newest first; a loaded scene whose mesh is gone is passed over for an older one.
  for (auto it = meshes.rbegin(); it != meshes.rend(); ++it)
    if (w && w->IsLoaded(it->first))
      if (auto m = it->second.lock()) return m;
  return nullptr;
}

void SceneNavigation::Clear() { Meshes().clear(); }

}  // namespace engine::nav
