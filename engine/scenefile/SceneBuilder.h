#pragma once
// Builds scene objects from scene and prefab documents.
//
// Objects of one document are built inactive and switched to their own active flags when
// the whole document is there, so every Awake sees its siblings and its fields. Prefab
// instances inside a document load their prefab at once through the prefab source (the
// asset system's, which keeps it while the built objects' owner holds the returned
// handles). Bad pieces are logged with the file and the node's path and left out; the rest
// is built. One build makes at most 20000 objects (prefabs nested wide and deep would
// make millions): past that one line is logged and the rest is left out, and a build logs
// at most 50 error lines.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/nav/NavMesh.h"
#include "engine/scene/Object.h"
#include "engine/scenefile/SceneDoc.h"

namespace engine {

struct BuildResult {
  std::vector<ObjectRef> roots;
  std::vector<bool> rootActive;       // each root's own active flag from the document
  std::vector<HandleId> prefabLoads;  // prefab-source handles the build took; release them when done
};

// Where prefab instances inside a document find their prefab. `load` answers the prefab
// document of a key at once (none when it cannot be loaded) with a handle that keeps it;
// `release` gives a handle back. The asset system installs its own as the program starts
// (AssetSystem.cpp); without a source, prefab instances are logged and skipped.
struct PrefabSource {
  struct Loaded {
    std::shared_ptr<const scenefile::PrefabDoc> doc;
    HandleId handle;
  };
  Loaded (*load)(std::string_view key) = nullptr;
  void (*release)(HandleId handle) = nullptr;
};

class SceneBuilder {
 public:
  // A new object tree for `doc` under `parent` (null: the root of the active scene),
  // keeping the prefab root's local placement. Null when the document is unusable.
  // `file` names the document in messages.
  static GameObject* Instantiate(const scenefile::PrefabDoc& doc, std::string_view file, GameObject* parent,
                                 BuildResult* result = nullptr);
  // Every root node of `doc` into the world's active scene. When `activate` is false the
  // roots stay inactive (ActivateRoots switches them on later).
  static BuildResult BuildScene(const scenefile::SceneDoc& doc, std::string_view file, bool activate = true);
  static void ActivateRoots(const BuildResult& built);

  // The navigation input of the objects marked floor or obstacle in a build, in world
  // space: active ones only, taking each root's document flag as its state.
  static nav::NavInput NavigationInput(const BuildResult& built, const scenefile::NavSettingsData& s);

  // Turns {"node": path, "id": n} written by the builder into the object; none otherwise.
  static ObjectRef NodeRef(const nlohmann::json& value);

  static void SetPrefabSource(PrefabSource source);
};

}  // namespace engine
