#pragma once
// The world: every scene object of the run, the scenes they belong to, the per-phase
// component lists and the running sequences. One world is current at a time (the App's,
// or one a test makes); GameObject::Create and the handles go through it.
//
// Scenes: the persistent scene ("DontDestroyOnLoad") lives as long as the world; the
// first level scene ("Main") is active at start. CreateScene adds a level scene
// (additively); UnloadScene destroys its objects at the end of the frame and then forgets it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loop/FrameLoop.h"
#include "engine/scene/Object.h"

namespace engine {

class World final : public FramePhases, private detail::SequenceRunner {
 public:
  // Becomes the current world; the previous one is current again when this one dies.
  World();
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Asserts that a world exists.
  static World& Current();
  static World* CurrentOrNull();

  Scene persistentScene() const { return {persistentId_}; }
  Scene activeScene() const { return {activeId_}; }
  // New objects go to the active scene. Refused (Assert) for an unloaded scene.
  void SetActiveScene(Scene s);
  Scene CreateScene(std::string name);
  // Destroys the scene's objects at the end of this frame. The persistent scene cannot be
  // unloaded. When it was active, the first other level scene (or a fresh "Main") becomes active.
  void UnloadScene(Scene s);
  Scene GetSceneByName(std::string_view name) const;
  std::vector<Scene> scenes() const;  // loaded, persistent first
  std::string SceneName(Scene s) const;
  bool IsLoaded(Scene s) const;
  std::vector<GameObject*> RootObjects(Scene s) const;
  // Every object, in creation order (transient pointers).
  std::vector<GameObject*> AllObjects() const;
  size_t ObjectCount() const { return objects_.size(); }

  // Frame phases, in the frame loop's order. Each first starts any component that is due.
  void FixedUpdate() override;
  void Update() override;
  void RunSequences() override;
  void LateUpdate() override;
  // Ends the frame: destroys what Destroy queued (and unloads scenes), repeating until
  // callbacks queue nothing more.
  void FlushDestroyed() override;
  void SendApplicationFocus(bool hasFocus);
  void SendApplicationQuit();
  size_t RunningSequenceCount() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend struct Scene;

  struct SceneInfo {
    uint32_t id;
    std::string name;
    bool unloading = false;
  };
  enum Phase { kFixed = 0, kUpdate = 1, kLate = 2 };

  GameObject* NewObject(std::string name, GameObject* parent);
  void OnAttach(Component* c);
  void Activate(GameObject& go);    // the subtree became active in the hierarchy
  void Deactivate(GameObject& go);  // the subtree became inactive
  void RefreshLive(Component& c);
  void QueueDestroy(GameObject* go);
  void QueueDestroy(Component* c);
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void StartPending();
  void RunPhase(Phase phase);
  void CompactLists();
  void StopSequencesOf(const Component& c);
  SequenceHandle StartSequence(Component& owner, Sequence seq);
  std::shared_ptr<detail::SequenceState> Launch(HandleId owner, Sequence seq);
  std::shared_ptr<detail::SequenceState> LaunchChild(HandleId owner, Sequence child) override;
  void Resume(const std::shared_ptr<detail::SequenceState>& s);
  void Finish(detail::SequenceState& s);
  const SceneInfo* FindScene(uint32_t id) const;

  World* previous_ = nullptr;
  uint32_t persistentId_ = 0, activeId_ = 0, nextSceneId_ = 1;
  std::vector<SceneInfo> scenes_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<ComponentRef> pendingStart_;
  std::vector<Component*> phases_[3];
  // Beside each list entry: 0 only when the component is known not to be live, so the
  // frame's walk passes it without reading the component. Set again whenever it turns live.
  std::vector<uint8_t> mayRun_[3];
  bool needsCompact_ = false;
  std::vector<ObjectRef> destroyObjects_;
  std::vector<ComponentRef> destroyComponents_;
  std::vector<std::shared_ptr<detail::SequenceState>> sequences_;
  // Destroyed objects and components stay allocated until the lists are compacted, so a
  // loop that is running over them never touches freed memory.
  std::vector<std::unique_ptr<GameObject>> graveyard_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  // Children waiting their turn in Activate and Deactivate, which nest: each call pushes
  // its own above the caller's and takes them off again, so no call allocates a list.
  std::vector<ObjectRef> kidStack_;
  std::vector<GameObject*> treeStack_;  // DestroyNow's trees, stacked the same way
  // DestroyNow's list positions of the objects it takes out (nested calls stack the same way).
  static constexpr size_t kNoSlot = ~size_t{0};
  std::vector<size_t> slotStack_;
  int phaseDepth_ = 0;
  bool tearingDown_ = false;
};

}  // namespace engine
