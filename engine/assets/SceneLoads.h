#pragma once
// Level scenes loaded by key from scene files, additively beside the persistent scene (or
// alone, replacing the other level scenes). A load completes on a later frame: the file is
// read, a world scene is made and filled, and its navigation mesh is built from the nodes
// marked floor and obstacle (or loaded from "<scene>.nav" beside the scene file when that
// was baked from exactly the same floor and obstacles; scripts/bake-nav makes them). Unloading destroys the
// scene's objects at the end of the frame and completes on the frame after.
//
// Main thread only; needs a current World. Loads belong to the world that was current
// when they were built: a test that makes a new World calls AssetSystem::Reset (which
// forgets scene loads too) first.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Handle.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Object.h"

namespace engine {

enum class LoadSceneMode { Single, Additive };

class SceneLoads {
 public:
  // Starts loading the scene file `key`. With activateOnLoad false the scene's objects are
  // built but stay inactive until Activate. `priority` orders scene builds that become
  // due in the same frame (higher first). Answers the load's handle.
  static HandleId Load(std::string_view key, LoadSceneMode mode = LoadSceneMode::Additive,
                       bool activateOnLoad = true, int priority = 100);
  // Runs when the scene is built (at once if it is); a failed load runs it with the handle
  // reading Failed. Nothing runs for an invalid handle.
  static void OnLoaded(HandleId h, std::function<void(HandleId)> callback);
  static bool IsValid(HandleId h);
  static bool IsDone(HandleId h);
  static bool Failed(HandleId h);
  static Scene GetScene(HandleId h);
  // Switches the roots of a scene loaded with activateOnLoad false to their own flags;
  // `done` runs on the next frame. Already active: `done` runs on the next frame too.
  static void Activate(HandleId h, std::function<void()> done);
  // Unloads the scene and forgets the handle; `done` runs once its objects are gone (the
  // frame after). A load still in progress is dropped and `done` runs the same way.
  static void Unload(HandleId h, std::function<void()> done);

  // The navigation mesh of a loaded scene, or of the most recently loaded scene that has one.
  static std::shared_ptr<nav::NavMesh> Navigation(Scene s);
  static std::shared_ptr<nav::NavMesh> ActiveNavigation();

  // Progresses loads, activations and unloads; called once per frame by the asset system.
  static void Update();
  static void Reset();
  // How many level meshes came from a bake beside their scene since the last Reset.
  static int BakedNavigationLoads();
};

}  // namespace engine
