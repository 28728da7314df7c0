/*
 * Runs the life of a scene tree: it owns every scene record and game object, fires component
 * callbacks and steps the coroutines that components start. A component woken by OnAttach or
 * Activate passes through RefreshLive, which queues it in pendingStart_; the next RunPhase calls
 * its Start and enters it in the per-phase lists that later frames walk. Destroy requests pile up
 * as handles until FlushDestroyed runs them, and removed objects wait in graveyard_ until
 * CompactLists has dropped the raw pointers the phase lists still hold. Callbacks can re-enter
 * nearly all of this, so loops go by index or over handles and flags are set before a callback
 * runs.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/loop/Time.h"

namespace engine {
namespace {
// Points to the world made last and not yet destroyed, as long as worlds go in reverse order of
// making; each world remembers the one before it in previous_.
World* g_current = nullptr;

// Contains a throwing callback: the error is logged with the object's name and the caller goes on,
// so one component cannot cut short a loop over the others or leave a teardown half done.
template <class F>
void Guarded(const Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Error("{} of a component on \"{}\" threw: {}", what, c.gameObject().name(), e.what());
  } catch (...) {
    Log::Error("{} of a component on \"{}\" threw", what, c.gameObject().name());
  }
}
}  // namespace

World::World() : previous_(g_current) {
  g_current = this;
  // The persistent scene is made first and the level scene "Main" second, so a new world always
  // has an active scene for NewObject to fall back on.
  persistentId_ = nextSceneId_++;
  scenes_.push_back({persistentId_, "DontDestroyOnLoad"});
  activeId_ = nextSceneId_++;
  scenes_.push_back({activeId_, "Main"});
}

World::~World() {
  // This world becomes current for the teardown, so that callbacks which ask for the current world
  // reach the one being destroyed. At the end the earlier world comes back if this one was
  // current; otherwise whichever was current stays.
  World* keep = g_current;
  g_current = this;
  tearingDown_ = true;
  // By index: a frame's destructors may start sequences while this runs.
  for (size_t i = 0; i < sequences_.size(); ++i) Finish(*std::shared_ptr(sequences_[i]));
  sequences_.clear();
  // Callbacks may make objects while others go; a few rounds settle it.
  for (int round = 0; round < 8 && !objects_.empty(); ++round) {
    // Handles, not pointers: destroying one root may run a callback that destroys another, whose
    // handle then reads as none and is skipped.
    std::vector<ObjectRef> roots;
    for (auto& o : objects_)
      if (!o->transform_.parent_) roots.push_back(o->Self());
    for (auto& r : roots)
      if (GameObject* go = r.Get()) DestroyNow(go);
    for (size_t i = 0; i < sequences_.size(); ++i) Finish(*std::shared_ptr(sequences_[i]));
    sequences_.clear();
  }
  objects_.clear();
  graveyard_.clear();
  deadComponents_.clear();
  g_current = keep == this ? previous_ : keep;
}

World& World::Current() {
  Assert(g_current != nullptr, "no current World: make an engine::World or an engine::App first");
  return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

// ---- scenes ----

const World::SceneInfo* World::FindScene(uint32_t id) const {
  for (auto& s : scenes_)
    if (s.id == id) return &s;
  return nullptr;
}

bool World::IsLoaded(Scene s) const {
  auto* info = FindScene(s.id);
  return info && !info->unloading;
}

std::string World::SceneName(Scene s) const {
  auto* info = FindScene(s.id);
  return info ? info->name : std::string();
}

void World::SetActiveScene(Scene s) {
  bool ok = IsLoaded(s) && s.id != persistentId_;
  Assert(ok, "SetActiveScene needs a loaded level scene");
  if (ok) activeId_ = s.id;
}

Scene World::CreateScene(std::string name) {
  uint32_t id = nextSceneId_++;
  scenes_.push_back({id, std::move(name)});
  return {id};
}

void World::UnloadScene(Scene s) {
  if (s.id == persistentId_) {
    Assert(false, "the persistent scene cannot be unloaded");
    return;
  }
  // A second unload of the same scene stops here, because IsLoaded is already false once the
  // unloading flag is set.
  if (!IsLoaded(s)) return;
  for (auto& info : scenes_)
    if (info.id == s.id) info.unloading = true;
  // Only the roots are queued, since DestroyNow takes their whole tree. The scene's record stays
  // in scenes_ until FlushDestroyed erases it.
  for (GameObject* go : RootObjects(s)) QueueDestroy(go);
  // Keeps the active scene valid: the earliest-made level scene still loaded takes over, and if
  // there is none a new one is made. Unloading the sole "Main" thus gives another "Main" under a
  // new id.
  if (activeId_ == s.id) {
    activeId_ = 0;
    for (auto& info : scenes_)
      if (!info.unloading && info.id != persistentId_) {
        activeId_ = info.id;
        break;
      }
    if (activeId_ == 0) activeId_ = CreateScene("Main").id;
  }
}

Scene World::GetSceneByName(std::string_view name) const {
  // With duplicate names the scene created first wins.
  for (auto& s : scenes_)
    if (!s.unloading && s.name == name) return {s.id};
  return {};
}

std::vector<Scene> World::scenes() const {
  std::vector<Scene> out;
  for (auto& s : scenes_)
    if (!s.unloading) out.push_back({s.id});
  return out;
}

std::vector<GameObject*> World::RootObjects(Scene s) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->sceneId_ == s.id && !o->transform_.parent_) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (auto& o : objects_) out.push_back(o.get());
  return out;
}

// ---- objects and lifecycle ----

GameObject* World::NewObject(std::string name, GameObject* parent) {
  auto go =
      std::unique_ptr<GameObject>(new GameObject(std::move(name), parent ? parent->sceneId_ : activeId_));
  GameObject* raw = go.get();
  // The handle must exist before anything can ask for Self(), which the teardown and the child
  // walks rely on.
  raw->id_ = detail::objectTable.Add(raw);
  if (parent) {
    raw->transform_.parent_ = &parent->transform_;
    parent->transform_.children_.push_back(&raw->transform_);
    ++detail::hierarchyVersion;
    // A child made under an inactive parent starts inactive in the hierarchy although its own
    // activeSelf_ is true, so OnAttach holds back Awake for its components.
    raw->activeInHierarchy_ = parent->activeInHierarchy_;
  }
  objects_.push_back(std::move(go));
  return raw;
}

void World::OnAttach(Component* c) {
  GameObject& go = *c->owner_;
  if (!go.activeInHierarchy_) return;  // Awake waits for activation
  // Set before the call, so that a nested activation during Awake does not run Awake a second
  // time.
  c->awoken_ = true;
  Guarded(*c, "Awake", [&] { c->Awake(); });
  RefreshLive(*c);
}

// Brings live_ in line with the flags it derives from and fires OnEnable or OnDisable only on a
// change, so calling it again with nothing changed does nothing. Whoever changes one of those
// flags has to call it, or the cached live_ goes stale.
void World::RefreshLive(Component& c) {
  bool live = c.enabled_ && c.awoken_ && !c.dead_ && c.owner_->activeInHierarchy_;
  if (live == c.live_) return;
  // Stored before the callback: an OnEnable that disables its own component re-enters here and
  // must see live_ as true to register the change.
  c.live_ = live;
  if (live) {
    // RunPhase clears this byte when it meets a component that is not live and does not look at it
    // again, so it has to be set here or the component would stay skipped.
    for (int p = 0; p < 3; ++p)
      if (c.phaseSlot_[p] >= 0) mayRun_[p][size_t(c.phaseSlot_[p])] = 1;
    // startQueued_ keeps a component that is switched off and on before the next phase from being
    // queued twice.
    if (!c.started_ && !c.startQueued_) {
      c.startQueued_ = true;
      pendingStart_.push_back(ComponentRef(&c));
    }
    Guarded(c, "OnEnable", [&] { c.OnEnable(); });
  } else {
    Guarded(c, "OnDisable", [&] { c.OnDisable(); });
  }
}

void World::Activate(GameObject& go) {
  go.activeInHierarchy_ = true;
  ObjectRef self = go.Self();
  // Callbacks may add components: index, and re-check the object after each.
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    if (c->dead_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      Guarded(*c, "Awake", [&] { c->Awake(); });
      // The callback may have destroyed or deactivated the object, in which case the remaining
      // components and the children must not be woken.
      if (!self.Get() || !go.activeInHierarchy_) return;
    }
    RefreshLive(*c);
    if (!self.Get() || !go.activeInHierarchy_) return;
  }
  // The children as they are now, on the shared stack (callbacks below may re-parent them).
  const size_t base = kidStack_.size();
  for (Transform* t : go.transform_.children_) kidStack_.push_back(t->gameObject().Self());
  const size_t end = kidStack_.size();
  for (size_t i = base; i < end; ++i) {
    // Conditions are checked anew per child because a sibling's callbacks may have destroyed,
    // moved or already activated it. A child with activeSelf_ false stays off, along with
    // everything below it.
    GameObject* child = kidStack_[i].Get();
    if (child && child->activeSelf_ && !child->activeInHierarchy_ &&
        child->transform_.parent_ == &go.transform_ && go.activeInHierarchy_)
      Activate(*child);
  }
  kidStack_.resize(base);
}

// Mirror of Activate: the object's own components go first, then its children. The children's
// activeSelf_ is left alone, which is how a later Activate knows which of them to bring back.
void World::Deactivate(GameObject& go) {
  go.activeInHierarchy_ = false;
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component* c = go.components_[i].get();
    // Sequences stop before OnDisable runs, so none is left suspended on an inactive object.
    StopSequencesOf(*c);
    RefreshLive(*c);
  }
  const size_t base = kidStack_.size();
  for (Transform* t : go.transform_.children_) kidStack_.push_back(t->gameObject().Self());
  const size_t end = kidStack_.size();
  for (size_t i = base; i < end; ++i) {
    GameObject* child = kidStack_[i].Get();
    if (child && child->activeInHierarchy_ && child->transform_.parent_ == &go.transform_ &&
        !go.activeInHierarchy_)
      Deactivate(*child);
  }
  kidStack_.resize(base);
}

// The flag makes repeated requests harmless, and a handle is stored because the object may be gone
// by the time the queue is flushed.
void World::QueueDestroy(GameObject* go) {
  if (go->destroying_) return;
  go->destroying_ = true;
  destroyObjects_.push_back(go->Self());
}

void World::QueueDestroy(Component* c) {
  if (c->destroying_ || c->dead_) return;
  c->destroying_ = true;
  destroyComponents_.push_back(ComponentRef(c));
}

// Lists parents before their descendants; DestroyNow reads the result backwards to get descendants
// before parents.
static void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* t : go.transform().children()) CollectTree(t->gameObject(), out);
}

void World::DestroyNow(GameObject* root) {
  // The tree and handles to it live on the shared stacks (callbacks below may destroy or
  // activate others, which stack theirs above and take them off again).
  const size_t treeBase = treeStack_.size();
  CollectTree(*root, treeStack_);
  const size_t refBase = kidStack_.size();
  for (size_t i = treeBase; i < treeStack_.size(); ++i) {
    GameObject* go = treeStack_[i];
    go->destroying_ = true;
    kidStack_.push_back(go->Self());
  }
  const size_t refEnd = kidStack_.size();
  treeStack_.resize(treeBase);
  // OnDisable for everything first, then OnDestroy, parents before children.
  for (size_t k = refBase; k < refEnd; ++k) {
    GameObject* go = kidStack_[k].Get();
    if (!go) continue;
    // With this false RefreshLive works out not live and fires OnDisable, and StartSequence
    // refuses new sequences on the object.
    go->activeInHierarchy_ = false;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      StopSequencesOf(*c);
      RefreshLive(*c);
    }
  }
  for (size_t k = refBase; k < refEnd; ++k) {
    GameObject* go = kidStack_[k].Get();
    if (!go) continue;
    for (size_t i = 0; i < go->components_.size(); ++i) {
      Component* c = go->components_[i].get();
      StopSequencesOf(*c);
      // dead_ is still false for the whole tree during this pass, so an OnDestroy can reach
      // sibling components through GetComponent, and handles still resolve. Both end in the
      // removal loop further down.
      if (c->awoken_ && !c->dead_) {
        c->awoken_ = false;  // OnDestroy once
        Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
      }
    }
  }
  // Children made under the tree by those callbacks go too.
  GameObject* const top = kidStack_[refBase].Get();
  kidStack_.resize(refBase);
  if (!top) return;
  CollectTree(*top, treeStack_);
  const size_t treeEnd = treeStack_.size();
  top->transform_.Detach();
  // Where each object sits in the list, found from the newest end (what goes is mostly made
  // lately: bubbles, customers); the list is closed up once for the whole tree. Children go
  // first, as the tree is walked from its end.
  auto treeAt = [&](size_t j) { return treeStack_[treeEnd - 1 - j]; };
  const size_t base = slotStack_.size();
  for (size_t j = 0; j < treeEnd - treeBase; ++j) {
    GameObject* go = treeAt(j);
    for (auto& c : go->components_) {
      StopSequencesOf(*c);
      c->live_ = false;
      c->dead_ = true;
      ++detail::hierarchyVersion;
      detail::componentTable.Remove(c->id_);
    }
    detail::objectTable.Remove(go->id_);
    auto pos = std::find_if(objects_.rbegin(), objects_.rend(), [go](auto& p) { return p.get() == go; });
    // Turns a reverse iterator into a forward index: in a list of four, a match on the last
    // element gives 3. No object is taken out during this loop, so the slots all refer to the same
    // layout.
    slotStack_.push_back(pos == objects_.rend() ? kNoSlot : size_t(std::next(pos).base() - objects_.begin()));
  }
  // The loop above finishes sequences, whose frames may (in principle) change the list:
  // then each object is looked for again, one at a time.
  bool intact = true;
  size_t first = objects_.size();
  for (size_t k = base; k < slotStack_.size(); ++k) {
    const size_t slot = slotStack_[k];
    if (slot == kNoSlot) continue;
    if (slot >= objects_.size() || objects_[slot].get() != treeAt(k - base)) intact = false;
    first = std::min(first, slot);
  }
  for (size_t k = base; k < slotStack_.size(); ++k) {
    GameObject* go = treeAt(k - base);
    if (intact) {
      // Moving the pointer out leaves a null in its slot, so the other recorded slots stay right
      // until the list is closed up.
      if (slotStack_[k] != kNoSlot) graveyard_.push_back(std::move(objects_[slotStack_[k]]));
      continue;
    }
    auto pos = std::find_if(objects_.rbegin(), objects_.rend(), [go](auto& p) { return p.get() == go; });
    if (pos != objects_.rend()) {
      graveyard_.push_back(std::move(*pos));
      objects_.erase(std::next(pos).base());
    }
  }
  slotStack_.resize(base);
  treeStack_.resize(treeBase);
  // For objects A, B, C, D with B and D destroyed, slots 1 and 3 are null and first is 1; one pass
  // from there leaves A, C in their old order.
  if (intact && first < objects_.size())
    objects_.erase(std::remove(objects_.begin() + std::ptrdiff_t(first), objects_.end(), nullptr),
                   objects_.end());
  needsCompact_ = true;
}

void World::DestroyComponentNow(Component* c) {
  if (c->dead_) return;
  StopSequencesOf(*c);
  // Set ahead of the callbacks, so a nested destroy of the same component returns at once and
  // GetComponent no longer finds it. Its handle still resolves until both callbacks have run.
  c->dead_ = true;  // RefreshLive now answers not live
  ++detail::hierarchyVersion;
  if (c->live_) {
    c->live_ = false;
    Guarded(*c, "OnDisable", [&] { c->OnDisable(); });
  }
  if (c->awoken_) {
    c->awoken_ = false;
    Guarded(*c, "OnDestroy", [&] { c->OnDestroy(); });
  }
  StopSequencesOf(*c);
  detail::componentTable.Remove(c->id_);
  auto& list = c->owner_->components_;
  auto pos = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
  if (pos != list.end()) {
    // Ownership moves rather than ends, because the phase lists and a running callback may still
    // hold the raw pointer.
    deadComponents_.push_back(std::move(*pos));
    list.erase(pos);
  }
  needsCompact_ = true;
}

void World::FlushDestroyed() {
  // Callbacks may queue more destruction, and each round takes what the last one added. The bound
  // stops callbacks that queue without end from hanging the frame; what is left stays queued for
  // the next flush.
  for (int round = 0; round < 64; ++round) {
    if (destroyObjects_.empty() && destroyComponents_.empty()) break;
    // The queue is emptied before it is worked through, so requests made by callbacks land in a
    // fresh list and do not disturb this loop.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyComponentNow(c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& r : objs)
      if (GameObject* go = r.Get()) DestroyNow(go);
  }
  // Scenes being unloaded lose whatever was still made in them this frame.
  for (auto& info : scenes_) {
    if (!info.unloading) continue;
    for (GameObject* go : RootObjects({info.id})) DestroyNow(go);
  }
  std::erase_if(scenes_, [](const SceneInfo& s) { return s.unloading; });
  std::erase_if(sequences_, [](auto& s) { return s->done; });
  if (needsCompact_) CompactLists();
}

// Closes the gaps in each phase list while keeping call order. With A, B, C and B dead, C moves
// from slot 2 to slot 1 and its phaseSlot_ follows; RefreshLive indexes mayRun_ by that number, so
// the two lists and the slot must change together.
void World::CompactLists() {
  for (int p = 0; p < 3; ++p) {
    const uint8_t bit = uint8_t(1u << p);
    std::vector<Component*>& list = phases_[p];
    std::vector<uint8_t>& may = mayRun_[p];
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      Component* c = list[i];
      if (c->dead_ || (c->noPhase_ & bit)) {
        c->phaseSlot_[p] = -1;
        continue;
      }
      list[kept] = c;
      may[kept] = may[i];
      c->phaseSlot_[p] = int32_t(kept);
      ++kept;
    }
    list.resize(kept);
    may.resize(kept);
  }
  needsCompact_ = false;
  // Inside a phase the objects may still be on the call stack, so their memory is kept until a
  // compaction that happens outside one.
  if (phaseDepth_ == 0) {
    graveyard_.clear();
    deadComponents_.clear();
  }
}

// ---- phases ----

void World::StartPending() {
  // The size is read on each pass because a Start may add components, which are then started in
  // this same call.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i].Get();
    if (!c || c->started_) continue;
    // Cleared before the live check, so a component that was switched off in the meantime can be
    // queued again by RefreshLive.
    c->startQueued_ = false;
    if (!c->live_) continue;  // queued again when it next becomes live
    c->started_ = true;
    Guarded(*c, "Start", [&] { c->Start(); });
    if (c->dead_) continue;
    for (int p = 0; p < 3; ++p)
      if (!(c->noPhase_ & (1u << p))) {
        c->phaseSlot_[p] = int32_t(phases_[p].size());
        phases_[p].push_back(c);
        mayRun_[p].push_back(1);
      }
  }
  pendingStart_.clear();
}

void World::RunPhase(Phase phase) {
  if (!pendingStart_.empty()) StartPending();
  ++phaseDepth_;
  std::vector<Component*>& list = phases_[phase];
  std::vector<uint8_t>& may = mayRun_[phase];
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    // The byte array lets idle components be passed over without touching their memory.
    if (!may[i]) continue;
    Component* c = list[i];
    if (!c->live_) {
      may[i] = 0;  // until it turns live again (RefreshLive)
      continue;
    }
    // Catching per component also guarantees that phaseDepth_ is lowered again; if it stayed above
    // zero, CompactLists would never free anything. A component that threw keeps its place and is
    // called again next time.
    try {
      switch (phase) {
        case kFixed:
          c->FixedUpdate();
          break;
        case kUpdate:
          c->Update();
          break;
        case kLate:
          c->LateUpdate();
          break;
      }
    } catch (const std::exception& e) {
      Log::Error("{} of a component on \"{}\" threw: {}",
                 phase == kFixed    ? "FixedUpdate"
                 : phase == kUpdate ? "Update"
                                    : "LateUpdate",
                 c->owner_->name(), e.what());
    } catch (...) {
      Log::Error("a component on \"{}\" threw", c->owner_->name());
    }
  }
  --phaseDepth_;
}

void World::FixedUpdate() { RunPhase(kFixed); }
void World::Update() { RunPhase(kUpdate); }
void World::LateUpdate() { RunPhase(kLate); }

void World::SendApplicationFocus(bool hasFocus) {
  // A snapshot of handles is taken first since the callbacks may add or destroy objects, and live_
  // is checked again just before each call.
  std::vector<ComponentRef> live;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->live_) live.push_back(ComponentRef(c.get()));
  for (auto& r : live)
    if (Component* c = r.Get(); c && c->live_)
      Guarded(*c, "OnApplicationFocus", [&] { c->OnApplicationFocus(hasFocus); });
}

void World::SendApplicationQuit() {
  std::vector<ComponentRef> live;
  for (auto& o : objects_)
    for (auto& c : o->components_)
      if (c->live_) live.push_back(ComponentRef(c.get()));
  for (auto& r : live)
    if (Component* c = r.Get(); c && c->live_)
      Guarded(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

// ---- sequences ----

size_t World::RunningSequenceCount() const {
  return size_t(std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s->done; }));
}

SequenceHandle World::StartSequence(Component& owner, Sequence seq) {
  if (owner.dead_ || owner.destroying_ || !owner.owner_->activeInHierarchy_ || owner.owner_->destroying_) {
    Log::Warning("a sequence cannot start on \"{}\": the object is inactive or being destroyed",
                 owner.owner_->name());
    return {};
  }
  return SequenceHandle(Launch(owner.id_, std::move(seq)));
}

// Takes the coroutine over from `seq` and runs its first step at once, before returning, so the
// state handed back may already be done. An empty sequence gives null.
std::shared_ptr<detail::SequenceState> World::Launch(HandleId owner, Sequence seq) {
  auto h = seq.Release();
  if (!h) return nullptr;
  // Without this mark StopSequencesOf would return early and miss the sequence.
  if (Component* c = detail::ResolveComponent(owner)) c->ownsSequences_ = true;
  auto s = std::make_shared<detail::SequenceState>();
  s->handle = h;
  s->owner = owner;
  s->runner = this;
  h.promise().state = s.get();
  sequences_.push_back(s);
  Resume(s);
  return s;
}

std::shared_ptr<detail::SequenceState> World::LaunchChild(HandleId owner, Sequence child) {
  if (!detail::ResolveComponent(owner)) return nullptr;
  return Launch(owner, std::move(child));
}

void World::Resume(const std::shared_ptr<detail::SequenceState>& held) {
  // Held here, before the step runs: `held` may be an entry of the list, which the step
  // can grow (and move).
  const std::shared_ptr<detail::SequenceState> s = held;
  s->running = true;
  s->wait = detail::WaitKind::None;
  s->handle.resume();
  s->running = false;
  // A stop asked for during the step was only noted by Finish, and is carried out here once the
  // coroutine is suspended.
  if (s->handle.done() || s->stopRequested) Finish(*s);
}

// Ends a sequence and destroys its frame. A coroutine must not be destroyed while it executes, so
// a running one is only marked. The entry stays in sequences_ with done set, to be erased by
// RunSequences or FlushDestroyed.
void World::Finish(detail::SequenceState& s) {
  if (s.running) {
    s.stopRequested = true;
    return;
  }
  s.done = true;
  s.predicate = nullptr;
  // The handle is emptied before the frame goes, so if the frame's destructors lead back here the
  // frame is not destroyed twice.
  if (auto h = std::exchange(s.handle, {})) h.destroy();
}

void World::StopSequencesOf(const Component& c) {
  if (!c.ownsSequences_) return;
  for (size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i]->done || sequences_[i]->owner != c.id_) continue;
    auto s = sequences_[i];  // held: finishing may change the list
    Finish(*s);
  }
}

// Timed, frame and predicate waits need a later frame than the one they began in, so a zero-length
// delay still lasts until the next frame. The 1e-9 absorbs rounding: a clock at 0.3 meets a
// deadline of 0.1 + 0.2, which is slightly larger in doubles.
static bool Ready(detail::SequenceState& s) {
  using detail::WaitKind;
  const int64_t frame = Time::frameCount();
  switch (s.wait) {
    case WaitKind::None:
    case WaitKind::Frame:
      return frame > s.suspendFrame;
    case WaitKind::Scaled:
      return frame > s.suspendFrame && Time::timeAsDouble() + 1e-9 >= s.deadline;
    case WaitKind::Real:
      return frame > s.suspendFrame && Time::unscaledTimeAsDouble() + 1e-9 >= s.deadline;
    case WaitKind::Predicate:
      return frame > s.suspendFrame && s.predicate && s.predicate();
    case WaitKind::Child: {
      auto c = s.child.lock();
      // An expired child counts as finished, since done states are dropped from the list.
      return !c || c->done;
    }
  }
  return true;
}

void World::RunSequences() {
  // Sequences launched during the pass lie beyond n; they have already had their first step and
  // are first polled on the next pass.
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    // Most sequences wait: they are looked at through the list's own pointer (the list only
    // grows until the erase below), and held by a copy only once something is done to them.
    detail::SequenceState& waiting = *sequences_[i];
    if (waiting.done) continue;
    Component* owner = detail::ResolveComponent(waiting.owner);
    // Only the object's activity matters here: the component's enabled flag is not consulted, so a
    // disabled component's sequences are still stepped.
    if (!owner || owner->dead_ || !owner->owner_->activeInHierarchy_) {
      Finish(*std::shared_ptr(sequences_[i]));
      continue;
    }
    bool ready = false;
    try {
      ready = Ready(waiting);
    } catch (const std::exception& e) {
      Log::Error("a sequence's wait condition on \"{}\" threw: {}", owner->owner_->name(), e.what());
      Finish(*std::shared_ptr(sequences_[i]));
      continue;
    }
    if (ready) Resume(sequences_[i]);
  }
  // Erasing waits until the loop is over, which keeps the indices steady while steps append to the
  // list.
  std::erase_if(sequences_, [](auto& s) { return s->done; });
}

}  // namespace engine
