#pragma once
// Scene objects: GameObject (name, tag, active flag, transform, components), Component
// (the lifecycle callbacks) and the weak handles that reach them.
//
// Lifetime: a World owns every GameObject; a GameObject owns its components. Raw pointers
// and references returned here are transient: use them within the current call and keep
// an ObjectRef / Ref<T> for anything longer (across a frame or a co_await).
//
// Lifecycle of a component, in order:
//   Awake        once, when it is added to an active object, or when its object first
//                becomes active in the hierarchy
//   OnEnable     after Awake, and whenever it becomes enabled and active again
//   Start        once, before its first FixedUpdate/Update/LateUpdate, in the first phase
//                of a frame that finds it enabled and active (a component added during
//                Update gets Start before LateUpdate of that frame; its first Update is
//                the next frame's)
//   FixedUpdate, Update, LateUpdate  each frame while enabled and active
//   OnDisable    when it stops being enabled and active (also before OnDestroy)
//   OnDestroy    once, when it is removed (only if Awake ran)
//   OnApplicationFocus(bool), OnApplicationQuit  on every enabled, active component
// Destroy is deferred to the end of the frame; handles still resolve until then and read
// as none afterwards. Overrides of Update/LateUpdate/FixedUpdate should not call the base
// versions, which do nothing (components that do not override them are dropped from the
// per-frame lists after their first call, so they cost nothing per frame).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/loop/Sequence.h"

namespace engine {

class GameObject;
class Component;
class Transform;
class World;

namespace detail {
// Every live object and component by handle. Constant-initialised, so they exist before
// any object and outlive every other static.
extern HandleTable<GameObject> objectTable;
extern HandleTable<Component> componentTable;
extern uint64_t hierarchyVersion;
inline GameObject* ResolveObject(HandleId id) { return objectTable.Get(id); }
inline Component* ResolveComponent(HandleId id) { return componentTable.Get(id); }

// A small number for each most-derived component type, given on first need.
int TypeSlot(const std::type_info& type);

// Whether a component is a T, and where the T sits inside it. A dynamic_cast compares type
// names along the hierarchy on every call; the answer only depends on the component's
// most-derived type, so it is worked out once per type and looked up by that type's slot
// afterwards. Scene objects are used from one thread.
template <class T, class C>
T* CastComponent(C* c) {
  constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN, kUnknown = PTRDIFF_MIN + 1;
  // Offset of the T inside a component of each slot's type, or kNotA.
  static std::vector<std::ptrdiff_t> known;
  const size_t slot = static_cast<size_t>(c->typeSlot());
  char* base = reinterpret_cast<char*>(c);
  if (slot < known.size()) {
    if (const std::ptrdiff_t k = known[slot]; k != kUnknown)
      return k == kNotA ? nullptr : reinterpret_cast<T*>(base + k);
  } else {
    known.resize(slot + 1, kUnknown);
  }
  T* t = dynamic_cast<T*>(c);
  known[slot] = t ? reinterpret_cast<char*>(t) - base : kNotA;
  return t;
}
}  // namespace detail

// Changes whenever an object is put under another parent or taken from one, or gains or
// loses a component: what was worked out from the parent chains and their components
// stands while it reads the same. Never repeats within the process.
inline uint64_t HierarchyVersion() { return detail::hierarchyVersion; }

// The component as a T (or a type derived from it), or null: dynamic_cast's answer, at the
// cost of an array read once the pair of types has been seen.
template <class T, class C>
T* ComponentCast(C* c) {
  return c ? detail::CastComponent<T>(c) : nullptr;
}

// Weak handle to a game object.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const GameObject* go);  // NOLINT: a pointer converts to its handle
  GameObject* Get() const { return detail::ResolveObject(id_); }
  explicit operator bool() const { return Get() != nullptr; }
  // Asserts that the object is alive.
  GameObject* operator->() const;
  GameObject& operator*() const { return *operator->(); }
  HandleId id() const { return id_; }
  bool operator==(const ObjectRef&) const = default;
  bool operator<(const ObjectRef& o) const { return id_ < o.id_; }

 private:
  HandleId id_;
};

// Weak handle to a component of type T (or a type derived from it).
template <class T = Component>
class Ref {
 public:
  Ref() = default;
  Ref(const T* c);  // NOLINT: a pointer converts to its handle
  template <class U>
  requires std::derived_from<U, T> Ref(const Ref<U>& o) : id_(o.id()) {}  // NOLINT
  T* Get() const { return static_cast<T*>(detail::ResolveComponent(id_)); }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  HandleId id() const { return id_; }
  bool operator==(const Ref&) const = default;
  bool operator<(const Ref& o) const { return id_ < o.id_; }

 private:
  HandleId id_;
};

using ComponentRef = Ref<Component>;

// Position, rotation and scale relative to the parent, and the ordered children.
class Transform {
 public:
  GameObject& gameObject() const { return *owner_; }

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Shifted();
  }
  Quat localRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) {
    localRotation_ = q.Normalized();
    NotePlain();
    Turned();
  }
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 deg) {
    localRotation_ = Quat::Euler(deg);
    NotePlain();
    Turned();
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    NotePlain();
    Scaled();
  }

  // Inline while kept: agents and the overlay ask many times a frame.
  Vec3 position() const { return positionKnown_ ? worldPosition_ : WorkOutPosition(); }
  void SetPosition(Vec3 world);
  Quat rotation() const { return rotationKnown_ ? worldRotation_ : WorkOutRotation(); }
  void SetRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
  // Product of the scales up the chain (ignores rotation between them).
  Vec3 lossyScale() const;
  void SetPositionAndRotation(Vec3 p, Quat q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(Vec3 eulerDeg) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDeg)); }
  // Turns so forward points at `target` (world space).
  void LookAt(Vec3 target, Vec3 worldUp = Vec3::Up());

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return rotation().Inverse() * world; }

  // Null for a root object.
  Transform* parent() const { return parent_; }
  // Moves under `parent` (null: to the root of the object's scene) at the end of its
  // children. With worldPositionStays the world position, rotation and scale are kept.
  // Parenting under itself or one of its own descendants is refused through Assert.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return int(children_.size()); }
  // Asserts 0 <= index < childCount().
  Transform* GetChild(int index) const;
  // Child by slash-separated path of names ("Body/Hand"), inactive ones included;
  // null when some part is missing. The first match at each level wins.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the sibling range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  const std::vector<Transform*>& children() const { return children_; }

 private:
  friend class GameObject;
  friend class World;
  explicit Transform(GameObject* owner) : owner_(owner) {}
  void Detach();
  static void SetSceneOfSubtree(GameObject& go, uint32_t scene);
  // Forgets the world position and rotation kept for this transform and all below it.
  void Moved();
  // A new local offset: the world positions here and below change, no world rotation does.
  void Shifted();
  // A new local rotation: everything below changes, and this rotation, not its position.
  void Turned();
  // A new local scale: only the positions below change.
  void Scaled();
  // After every write of the local rotation or scale.
  void NotePlain() { plain_ = SameBits(localRotation_, Quat{}) && SameBits(localScale_, Vec3::One()); }
  // Marks the parents up the chain as having a kept position / rotation below them.
  void NotePositionKept() const;
  void NoteRotationKept() const;
  // Work the world value out from the chain and keep it.
  Vec3 WorkOutPosition() const;
  Quat WorkOutRotation() const;

  // Declared in the order the per-frame paths read them (the chain, the flags, the local
  // and kept world values, then the last SetRotation), so a walking agent's reads and writes
  // fall on as few cache lines as can be: hundreds of transforms are touched each frame.
  GameObject* owner_;
  Transform* parent_ = nullptr;
  // Not turned (the identity with +0 parts) and not scaled, bit for bit: points pass through
  // with only the offset added. The managers agents hang under are such transforms.
  bool plain_ = true;
  // World position and rotation as last computed (below), reused until this transform or
  // one above it changes: agents ask for them many times a frame. Each is the very value
  // the full computation gives, so results do not depend on the cache.
  mutable bool positionKnown_ = false;
  mutable bool rotationKnown_ = false;
  // Some transform below may keep a position / a rotation. While false, a change need not
  // walk the children: agents move every frame, and most of what hangs below them is never
  // asked where it is. A transform whose flag is set has its parents' flags set too. Kept
  // apart because a move leaves every rotation below as it is.
  mutable bool positionBelow_ = false;
  mutable bool rotationBelow_ = false;
  bool setKnown_ = false;  // for the last SetRotation, below
  bool setUnder_ = false;
  Vec3 localPosition_{};
  Quat localRotation_{};
  mutable Vec3 worldPosition_{};
  mutable Quat worldRotation_{};
  // The last SetRotation's world input and parent rotation (none for a root), and the local
  // rotation they gave: agents set the same heading frame after frame. The local rotation
  // is a function of those two alone, so a bit-identical pair gives the very same value.
  Quat setWorld_{};
  Quat setParent_{};
  Quat setLocal_{};
  Vec3 localScale_{1, 1, 1};
  std::vector<Transform*> children_;
};

// The world-space box around a local box (center, size) of `t`.
Bounds WorldBox(const Transform& t, Vec3 localCenter, Vec3 localSize);

// Identifies a scene (persistent, or an additively loaded level). Zero is none.
struct Scene {
  uint32_t id = 0;
  bool IsValid() const;
  std::string name() const;
  bool isLoaded() const { return IsValid(); }
  std::vector<GameObject*> GetRootGameObjects() const;
  bool operator==(const Scene&) const = default;
};

class Component {
 public:
  virtual ~Component() = default;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;

  // Disabled components get no per-frame calls and no focus/quit notices.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const { return live_; }

  // Its own handle; Ref<T>(this) gives a typed one.
  ComponentRef Self() const { return ComponentRef(this); }
  HandleId handleId() const { return id_; }
  // The slot of its most-derived type (detail::TypeSlot), found on the first call.
  int typeSlot() const {
    if (typeSlot_ < 0) typeSlot_ = detail::TypeSlot(typeid(*this));
    return typeSlot_;
  }

  template <class T>
  T* GetComponent() const;

  // Sequences owned by this component (see Sequence.h). Starting on a component whose
  // object is inactive, or that is being destroyed, logs a warning and answers a handle
  // that is already done.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle& handle) { handle.Stop(); }
  void StopAllSequences();

  // Fills fields from a scene or prefab document before Awake. The default ignores them.
  virtual void ReadFields(const nlohmann::json& fields);

  // Lifecycle. Public so any override compiles; only the engine calls them.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationQuit() {}

 protected:
  Component() = default;
  // Copies only the enabled flag: a copy is a new, unattached component (Instantiate).
  Component(const Component& o) : enabled_(o.enabled_) {}

 private:
  friend class GameObject;
  friend class World;
  GameObject* owner_ = nullptr;
  HandleId id_;
  bool enabled_ = true;
  bool live_ = false;  // enabled, awake and the object active in the hierarchy
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  bool dead_ = false;    // removed from the world; pending deletion
  uint8_t noPhase_ = 0;  // phases found not overridden (bit 0 fixed, 1 update, 2 late)
  // Some sequence was ever started with this as its owner. Most components never start
  // one, and stopping theirs need not look through the running list.
  bool ownsSequences_ = false;
  mutable int32_t typeSlot_ = -1;
  int32_t phaseSlot_[3] = {-1, -1, -1};  // its place in each per-frame list of the world, or -1
};

class GameObject {
 public:
  // A new active object in the current world's active scene, or under `parent`
  // (then in the parent's scene).
  static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);
  // Copies an object and its children: name, tag, active flags, transform, and every
  // component whose type was registered copyable (others are logged and left out).
  static GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
  // Active object by slash path from a root ("Canvas/Top/Gold"), or by bare name anywhere;
  // null when none is found. Searches every loaded scene, persistent scene included.
  static GameObject* Find(std::string_view path);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  // Deferred to the end of the frame: the object, its children and their components.
  static void Destroy(GameObject* go);
  static void Destroy(Component* c);
  // At once. Not for use on an object whose callback is running; prefer Destroy.
  static void DestroyImmediate(GameObject* go);
  // Moves a root object (or the root of its hierarchy) into the persistent scene.
  static void DontDestroyOnLoad(GameObject* go);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool value);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene scene() const { return {sceneId_}; }
  ObjectRef Self() const { return ObjectRef(this); }
  HandleId handleId() const { return id_; }
  // True after Destroy was called and before the end of the frame.
  bool IsDestroying() const { return destroying_; }

  // Constructs T with `args` and attaches it; Awake/OnEnable run at once when the object
  // is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::derived_from<T, Component>, "AddComponent needs a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Attaches a component made elsewhere (the type registry); answers it.
  Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

  // First component of type T (or derived), or null. Components being destroyed still count.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (!c->dead_)
        if (auto* t = detail::CastComponent<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->dead_)
        if (auto* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children_)
      if (auto* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // This object first, then up the parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent_)
      if (auto* c = t->gameObject().template GetComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

 private:
  friend class World;
  friend class Transform;
  GameObject(std::string name, uint32_t scene);
  Component* Attach(std::unique_ptr<Component> c);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->dead_)
        if (auto* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    for (Transform* child : transform_.children_)
      child->gameObject().template CollectInChildren<T>(out, includeInactive);
  }

  // First: every component reaches its transform through its object, each frame.
  Transform transform_{this};
  std::string name_;
  std::string tag_ = "Untagged";
  HandleId id_;
  uint32_t sceneId_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}

void AssertAlive(bool alive, const char* what);

template <class T>
Ref<T>::Ref(const T* c) : id_(c ? static_cast<const Component*>(c)->handleId() : HandleId{}) {}

template <class T>
T* Ref<T>::operator->() const {
  T* t = Get();
  AssertAlive(t != nullptr, "component");
  return t;
}

}  // namespace engine
