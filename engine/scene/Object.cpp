/*
 * Implements the scene's object tree: transforms hold local values and parent links, game objects
 * own their components, and the current World runs activation, destruction and the phase lists.
 * World positions and rotations are worked out on demand and kept; a change to a transform drops
 * what depends on it below. Links and attachments raise a shared hierarchy version, which lookups
 * kept elsewhere compare against. Activation follows an object's own flag combined with its
 * parent's state, and the World is told when the result changes.
 */
#include "engine/scene/Object.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"

namespace engine {
namespace detail {

// Constant-initialised, so these are ready before constructors of statics in other files can run.
constinit HandleTable<GameObject> objectTable;
constinit HandleTable<Component> componentTable;
constinit uint64_t hierarchyVersion = 0;

// Gives a type a small index in the order of first asking. Slots are not removed, so an index
// stays good for the run; the search is linear and compares type_info addresses.
int TypeSlot(const std::type_info& type) {
  static std::vector<const std::type_info*> slots;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == &type) return static_cast<int>(i);
  slots.push_back(&type);
  return static_cast<int>(slots.size() - 1);
}

}  // namespace detail

void AssertAlive(bool alive, const char* what) {
  // The message is formatted on failure alone, which keeps a handle check cheap.
  if (!alive)
    Assert(false, fmt::format("a {} handle was used after its target was destroyed (test it first)", what));
}

ObjectRef::ObjectRef(const GameObject* go) : id_(go ? go->handleId() : HandleId{}) {}

GameObject* ObjectRef::operator->() const {
  GameObject* go = Get();
  AssertAlive(go != nullptr, "game object");
  return go;
}

// ---- Transform ----

static bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Turning a finite vector by the identity with +0 parts, either way, only adds exact zeros
// to it: every coordinate stays as it is, except that a zero comes out +0 (the signs of the
// zero products never line up to leave a -0). Adding +0 does just that. An infinity or NaN
// would turn into NaN: those take the full arithmetic.
static Vec3 PlusZero(Vec3 v) { return {v.x + 0.0f, v.y + 0.0f, v.z + 0.0f}; }

// A loop up the chain rather than a call per level: each level's arithmetic as it was.
Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale, then rotation, then translation at each level, from this transform up to the root. With
  // scale 2 at x = 5 under a plain parent at x = 10, local x = 1 becomes 2, then 7, then 17.
  Vec3 p = local;
  for (const Transform* t = this; t; t = t->parent_)
    p = t->plain_ && Finite(p) ? PlusZero(p) + t->localPosition_
                               : t->localRotation_ * Vec3::Scale(t->localScale_, p) + t->localPosition_;
  return p;
}

// 1 / 1 is 1 exactly: unit scales need no division.
static float SafeInv(float v) { return v == 1.0f ? 1.0f : std::fabs(v) < 1e-12f ? 0.0f : 1.0f / v; }

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // The recursion reaches the root first, so the point is taken out of the outermost space before
  // the inner ones, the reverse of TransformPoint.
  const Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vec3 d = p - localPosition_;
  if (plain_ && Finite(d)) return PlusZero(d);
  const Vec3 r = localRotation_.Inverse() * d;
  // An axis scaled to nearly zero has no inverse; SafeInv answers 0 there, so the result carries
  // no infinity from the division.
  return {r.x * SafeInv(localScale_.x), r.y * SafeInv(localScale_.y), r.z * SafeInv(localScale_.z)};
}

// For a change above this transform: both its world position and its world rotation depend on the
// parent.
void Transform::Moved() {
  positionKnown_ = rotationKnown_ = false;
  Turned();
}

// For a change of this transform's own rotation: its own position stands, since that depends on
// the parent and the local position, but everything below both moves and turns.
void Transform::Turned() {
  rotationKnown_ = false;
  // The flags say that something below may hold a kept value. With neither set the walk ends here,
  // so repeated changes with no reads between them don't visit the subtree again.
  if (!positionBelow_ && !rotationBelow_) return;
  positionBelow_ = rotationBelow_ = false;
  for (Transform* c : children_) c->Moved();
}

// A move leaves world rotations alone, here and below, so they stay kept.
void Transform::Shifted() {
  positionKnown_ = false;
  Scaled();
}

// For a change of this transform's own scale, which affects nothing but the positions below it.
void Transform::Scaled() {
  if (!positionBelow_) return;
  positionBelow_ = false;
  for (Transform* c : children_) c->Shifted();
}

void Transform::NotePositionKept() const {
  // Stops at the first ancestor already flagged: those above it are flagged too, because clearing
  // a flag also clears it through the subtree. Whoever keeps a position must call this, or a later
  // change above would not reach it.
  for (const Transform* p = parent_; p && !p->positionBelow_; p = p->parent_) p->positionBelow_ = true;
}

void Transform::NoteRotationKept() const {
  for (const Transform* p = parent_; p && !p->rotationBelow_; p = p->parent_) p->rotationBelow_ = true;
}

Vec3 Transform::WorkOutPosition() const {
  // This transform's own rotation and scale play no part in where it stands, so the parent
  // converts the local position.
  worldPosition_ = parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
  positionKnown_ = true;
  NotePositionKept();
  return worldPosition_;
}

// Setting the very value a transform holds changes nothing below it: what they keep stands.
void Transform::SetPosition(Vec3 world) {
  const Vec3 local = parent_ ? parent_->InverseTransformPoint(world) : world;
  if (SameBits(local, localPosition_)) return;
  localPosition_ = local;
  Shifted();
}

Quat Transform::WorkOutRotation() const {
  worldRotation_ = parent_ ? parent_->rotation() * localRotation_ : localRotation_;
  rotationKnown_ = true;
  NoteRotationKept();
  return worldRotation_;
}

void Transform::SetRotation(Quat world) {
  const bool under = parent_ != nullptr;
  const Quat parentRotation = under ? parent_->rotation() : Quat{};
  // Setting the same world rotation under the same parent rotation reuses the local one worked out
  // last time. Having a parent is compared separately because a root takes the normalised value
  // directly, while a child goes through the inverse and a second normalisation, which can differ
  // in the last bits.
  if (!setKnown_ || setUnder_ != under || !SameBits(world, setWorld_) ||
      !SameBits(parentRotation, setParent_)) {
    const Quat q = world.Normalized();
    setLocal_ = under ? (parentRotation.Inverse() * q).Normalized() : q;
    setWorld_ = world;
    setParent_ = parentRotation;
    setUnder_ = under;
    setKnown_ = true;
  }
  const Quat local = setLocal_;
  // Compared with the current local rotation, not the remembered one, as that may have been
  // changed by another route since.
  if (SameBits(local, localRotation_)) return;
  localRotation_ = local;
  // TransformPoint's shortcut rests on plain_, so a direct write to the local rotation or scale is
  // followed by this.
  NotePlain();
  Turned();
}

Vec3 Transform::lossyScale() const {
  // A product per axis that ignores rotations: a parent at (2, 1, 1) and a local (3, 1, 1) give
  // (6, 1, 1), even when the two are turned against each other.
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  Vec3 d = target - position();
  // Closer than about a millionth of a unit there is no usable direction, so the rotation stays as
  // it is.
  if (d.SqrLength() < 1e-12f) return;
  SetRotation(Quat::LookRotation(d, worldUp));
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // The parent's matrix stands on the left, so the local transform applies to a point first.
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  bool ok = index >= 0 && index < childCount();
  Assert(ok, fmt::format("GetChild({}) on \"{}\" with {} children", index, owner_->name(), childCount()));
  return ok ? children_[size_t(index)] : nullptr;
}

// Walks down one name at a time, inactive children included. Empty parts are skipped, so "a//b"
// equals "a/b", and a path without names gives null. The first child with a matching name is taken
// for good: if two are called "a" and just the second has a "b", "a/b" is not found.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  bool any = false;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty()) continue;
    any = true;
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
  }
  return any ? const_cast<Transform*>(cur) : nullptr;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) {
    // Roots have no parent's list to be found in, so their index is their place among the scene's
    // root objects.
    auto roots = Scene{owner_->sceneId_}.GetRootGameObjects();
    auto it = std::find(roots.begin(), roots.end(), owner_);
    return it == roots.end() ? 0 : int(it - roots.begin());
  }
  auto& sib = parent_->children_;
  return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // roots keep creation order
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // The index counts positions after removal. With A, B, C, moving A to 1 gives B, A, C;
  // SetAsLastSibling passes 3, which is clamped to 2.
  index = std::clamp(index, 0, int(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(int(parent_->children_.size()));
}

// A transform counts as its own child, so SetParent also refuses to put one under itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

void Transform::Detach() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
  ++detail::hierarchyVersion;
  // The world pose now derives from no parent, so kept values here and below are dropped.
  Moved();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent && parent->IsChildOf(this)) {
    Assert(false, fmt::format("SetParent would put \"{}\" under itself", owner_->name()));
    return;
  }
  if (parent == parent_) return;
  // Read before the links change; afterwards these would answer for the new place in the tree.
  Vec3 pos = position(), scale = lossyScale();
  Quat rot = rotation();
  Detach();
  if (parent) {
    parent_ = parent;
    parent->children_.push_back(this);
    ++detail::hierarchyVersion;
    // A child lives in its parent's scene. Detaching to no parent leaves the scene as it was.
    SetSceneOfSubtree(*owner_, parent->owner_->sceneId_);
  }
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3::One();
    // Divides the old world scale by the new parent's: 6 under a parent at 2 becomes a local 3. An
    // axis on which the parent is nearly zero gets 0.
    localScale_ = {scale.x * SafeInv(ps.x), scale.y * SafeInv(ps.y), scale.z * SafeInv(ps.z)};
    NotePlain();
  }
  // Detach does nothing for a former root, so what it and its subtree kept is dropped here. The
  // scale written above also shifts what lies below.
  Moved();
  // Moving under an inactive parent, or out from under one, can change the effective state though
  // the object's own flag did not change.
  bool hier = owner_->activeSelf_ && (!parent_ || parent_->owner_->activeInHierarchy_);
  if (hier != owner_->activeInHierarchy_) {
    World& w = World::Current();
    if (hier)
      w.Activate(*owner_);
    else
      w.Deactivate(*owner_);
  }
}

void Transform::SetSceneOfSubtree(GameObject& go, uint32_t scene) {
  go.sceneId_ = scene;
  for (Transform* c : go.transform_.children_) SetSceneOfSubtree(c->gameObject(), scene);
}

// ---- Scene ----

bool Scene::IsValid() const {
  // Asked without requiring a World, so a scene can be tested when none exists; id 0 is no scene.
  World* w = World::CurrentOrNull();
  return w && id != 0 && w->IsLoaded(*this);
}

std::string Scene::name() const {
  World* w = World::CurrentOrNull();
  return w ? w->SceneName(*this) : std::string();
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  World* w = World::CurrentOrNull();
  return w ? w->RootObjects(*this) : std::vector<GameObject*>{};
}

// ---- Component ----

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  // Before attachment there is no owner, and the flag is just stored.
  if (owner_ && !dead_) World::Current().RefreshLive(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  return World::Current().StartSequence(*this, std::move(sequence));
}

void Component::StopAllSequences() { World::Current().StopSequencesOf(*this); }

void Component::ReadFields(const nlohmann::json&) {}

// The base versions are reached only by components that do not override them: they mark
// the phase so the world drops the component from that phase's list.
void Component::FixedUpdate() {
  // The mark is set whoever calls this, so an override that calls its base version would be
  // dropped from the phase as well.
  noPhase_ |= 1u << World::kFixed;
  World::Current().needsCompact_ = true;
}
void Component::Update() {
  noPhase_ |= 1u << World::kUpdate;
  World::Current().needsCompact_ = true;
}
void Component::LateUpdate() {
  noPhase_ |= 1u << World::kLate;
  World::Current().needsCompact_ = true;
}

// ---- GameObject ----

GameObject::GameObject(std::string name, uint32_t scene) : name_(std::move(name)), sceneId_(scene) {}
GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, GameObject* parent) {
  return World::Current().NewObject(std::move(name), parent);
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  Assert(c != nullptr, "AddComponent with no component");
  if (!c) return nullptr;
  Assert(c->owner_ == nullptr, "a component can belong to one object only");
  Component* raw = c.get();
  raw->owner_ = this;
  raw->id_ = detail::componentTable.Add(raw);
  // The object owns the component from here on. The raw pointer stays good when the vector grows,
  // since just the unique_ptrs move.
  components_.push_back(std::move(c));
  // Raised before OnAttach, so lookups made from callbacks there don't rely on answers kept before
  // this component existed.
  ++detail::hierarchyVersion;
  World::Current().OnAttach(raw);
  return raw;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  Transform* p = transform_.parent_;
  bool hier = value && (!p || p->owner_->activeInHierarchy_);
  // Under an inactive parent only the object's own flag changes; it takes effect when the parent
  // becomes active.
  if (hier == activeInHierarchy_) return;
  World& w = World::Current();
  if (hier)
    w.Activate(*this);
  else
    w.Deactivate(*this);
}

void GameObject::Destroy(GameObject* go) {
  if (go) World::Current().QueueDestroy(go);
}
void GameObject::Destroy(Component* c) {
  if (c) World::Current().QueueDestroy(c);
}
void GameObject::DestroyImmediate(GameObject* go) {
  if (go) World::Current().DestroyNow(go);
}

void GameObject::DontDestroyOnLoad(GameObject* go) {
  if (!go) return;
  // Works from the root, so naming a child moves its whole tree to the persistent scene.
  GameObject& root = go->transform_.root()->gameObject();
  Transform::SetSceneOfSubtree(root, World::Current().persistentId_);
}

GameObject* GameObject::Find(std::string_view path) {
  World& w = World::Current();
  bool rooted = !path.empty() && path.front() == '/';
  std::string_view rest = rooted ? path.substr(1) : path;
  size_t slash = rest.find('/');
  // A bare name such as "Lamp" matches an active object at any depth. "/Lamp" and "Room/Lamp"
  // start at a root.
  if (slash == std::string_view::npos && !rooted) {
    for (auto& o : w.objects_)
      if (o->activeInHierarchy_ && o->name_ == rest) return o.get();
    return nullptr;
  }
  std::string_view first = rest.substr(0, slash);
  std::string_view tail = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  for (auto& o : w.objects_) {
    if (o->transform_.parent_ || o->name_ != first) continue;
    GameObject* hit = o.get();
    if (!tail.empty()) {
      Transform* t = o->transform_.Find(tail);
      hit = t ? &t->gameObject() : nullptr;
    }
    // A root whose path fails or ends at an inactive object doesn't end the search; another root
    // of the same name may still match.
    if (hit && hit->activeInHierarchy_) return hit;
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (auto& o : World::Current().objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (auto& o : World::Current().objects_)
    if (o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Bounds WorldBox(const Transform& t, Vec3 localCenter, Vec3 localSize) {
  const Matrix4x4 m = t.localToWorldMatrix();
  const Vec3 h = localSize * 0.5f;
  // Starts as a point at the box's own centre; starting at the origin would stretch the bounds to
  // include it.
  Bounds b{m.MultiplyPoint(localCenter), {}};
  for (int i = 0; i < 8; ++i) {
    // The bits of i choose the signs: 5 is +x, -y, +z. A 2-unit cube turned 45 degrees about y
    // comes out about 2.83 wide in x and z.
    const Vec3 corner = localCenter + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    b.Encapsulate(m.MultiplyPoint(corner));
  }
  return b;
}

static GameObject* CopyTree(const GameObject& src, GameObject* parent) {
  GameObject* copy = GameObject::Create(src.name(), parent);
  copy->SetTag(src.tag());
  // Built inactive so no callback sees a half-made copy.
  copy->SetActive(false);
  Transform& t = copy->transform();
  // Local values are copied, so under a different parent the copy keeps its offset from that
  // parent, not its world position.
  t.SetLocalPosition(src.transform().localPosition());
  t.SetLocalRotation(src.transform().localRotation());
  t.SetLocalScale(src.transform().localScale());
  for (auto& c : src.components()) {
    const Component& comp = *c;
    auto dup = ComponentRegistry::Copy(comp);
    if (!dup) {
      Log::Warning(
          "Instantiate: component {} of \"{}\" is not registered as copyable; left out",
          ComponentRegistry::NameOf(comp).empty() ? typeid(comp).name() : ComponentRegistry::NameOf(comp),
          src.name());
      continue;
    }
    copy->AddComponent(std::move(dup));
  }
  for (Transform* child : src.transform().children()) {
    GameObject* cc = CopyTree(child->gameObject(), copy);
    // The parent copy is still inactive, so this sets the child's own flag and wakes nothing.
    cc->SetActive(child->gameObject().activeSelf());
  }
  return copy;
}

GameObject* GameObject::Instantiate(const GameObject& original, GameObject* parent) {
  GameObject* copy = CopyTree(original, parent);
  // The whole finished tree wakes here at once, or stays inactive when the original's own flag is
  // off.
  copy->SetActive(original.activeSelf());
  return copy;
}

}  // namespace engine
