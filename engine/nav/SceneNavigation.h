#pragma once
// The navigation meshes of the loaded level scenes. Whoever builds a scene's mesh adds it
// here (the scene loader); agents walk on the active one. Meshes are held weakly: the
// loader owns them and they go with their scene.
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/scene/Object.h"

namespace engine::nav {

class SceneNavigation {
 public:
  static void Add(Scene s, std::weak_ptr<NavMesh> mesh);
  static void Remove(Scene s);
  // The mesh added for `s`; none when there is none or it is gone.
  static std::shared_ptr<NavMesh> Of(Scene s);
  // The mesh of the most recently added scene of the current world that is still loaded.
  static std::shared_ptr<NavMesh> Active();
  static void Clear();
};

}  // namespace engine::nav
