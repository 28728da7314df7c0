#include "engine/scenefile/Components.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/nav/NavAgent.h"

namespace engine {

Vec3 ToVec3(const scenefile::Float3& f) { return {f.x, f.y, f.z}; }
Color ToColor(const scenefile::Rgba& c) { return Color::FromBytes(c.r, c.g, c.b, c.a); }

Bounds WorldBox(const Transform& t, Vec3 localCenter, Vec3 localSize) {
  const Matrix4x4 m = t.localToWorldMatrix();
  const Vec3 h = localSize * 0.5f;
  Bounds b{m.MultiplyPoint(localCenter), {}};
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = localCenter + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    b.Encapsulate(m.MultiplyPoint(corner));
  }
  return b;
}

Bounds Renderer::bounds() const {
  const scenefile::BoundsData b = data.LocalBounds();
  return WorldBox(transform(), ToVec3(b.center), ToVec3(b.size));
}

bool SetWorldText(GameObject* go, std::string_view text) {
  Renderer* r = go ? go->GetComponent<Renderer>() : nullptr;
  if (!r || r->data.kind != scenefile::RendererKind::Text) {
    Log::Warning("SetWorldText: \"{}\" has no text renderer", go ? go->name() : std::string("(none)"));
    return false;
  }
  r->data.text = std::string(text);
  return true;
}

Bounds BoxCollider::bounds() const { return WorldBox(transform(), ToVec3(data.center), ToVec3(data.size)); }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, float& distance) const {
  if (!data.enabled) return false;
  // Test in the box's own space so a turned box is hit where it is drawn.
  const Transform& t = transform();
  const Matrix4x4 inv = t.worldToLocalMatrix();
  const Vec3 o = inv.MultiplyPoint(ray.origin);
  const Vec3 farPoint = inv.MultiplyPoint(ray.GetPoint(maxDistance));
  const Vec3 d = farPoint - o;  // covers [0, maxDistance] as [0, 1]
  const Vec3 lo = ToVec3(data.center) - ToVec3(data.size) * 0.5f;
  const Vec3 hi = ToVec3(data.center) + ToVec3(data.size) * 0.5f;
  float t0 = 0.0f, t1 = 1.0f;
  const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z}, los[3] = {lo.x, lo.y, lo.z},
              his[3] = {hi.x, hi.y, hi.z};
  for (int a = 0; a < 3; ++a) {
    if (std::fabs(ds[a]) < 1e-12f) {
      if (os[a] < los[a] || os[a] > his[a]) return false;
      continue;
    }
    float ta = (los[a] - os[a]) / ds[a], tb = (his[a] - os[a]) / ds[a];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  distance = t0 * maxDistance;
  return true;
}

const scenefile::AnimStateData* Animator::State(std::string_view name) const {
  for (const auto& s : data.states)
    if (s.name == name) return &s;
  return nullptr;
}

bool Animator::HasState(std::string_view state) const { return State(state) != nullptr; }

float Animator::StateLength(std::string_view state) const {
  const auto* s = State(state);
  return s ? s->length : 0.0f;
}

void Animator::Awake() {
  if (!paramsReady_) {
    params_ = data.parameters;
    paramsReady_ = true;
  }
  if (current_.empty() && !data.states.empty())
    current_ = data.defaultState.empty() ? data.states.front().name : data.defaultState;
}

void Animator::Play(std::string_view state) {
  if (!State(state)) {
    Log::Warning("animator of \"{}\": no state \"{}\"", gameObject().name(), state);
    return;
  }
  current_ = std::string(state);
  time_ = 0.0f;
  ended_ = false;
}

float Animator::normalizedTime() const {
  const auto* s = State(current_);
  if (!s || s->length <= 0.0f) return 0.0f;
  const float n = time_ / s->length;
  return s->loop ? n - std::floor(n) : std::min(n, 1.0f);
}

void Animator::Update() {
  const auto* s = State(current_);
  if (!s) return;
  time_ += Time::deltaTime() * speed;
  if (!s->loop && !ended_ && time_ >= s->length) {
    ended_ = true;
    if (onStateEnd) {
      const std::string ended = current_;  // the callback may Play another state
      onStateEnd(ended);
    }
  }
}

void Animator::Set(std::string_view name, double v) {
  if (!paramsReady_) {
    params_ = data.parameters;
    paramsReady_ = true;
  }
  for (auto& p : params_)
    if (p.name == name) {
      p.value = p.type == scenefile::AnimParamType::Int ? std::trunc(v) : v;
      return;
    }
  // Parameters set from code that the file did not declare are kept as floats.
  params_.push_back({std::string(name), scenefile::AnimParamType::Float, v});
}

double Animator::Get(std::string_view name) const {
  const auto& list = paramsReady_ ? params_ : data.parameters;
  for (const auto& p : list)
    if (p.name == name) return p.value;
  return 0.0;
}

void RegisterSceneFileComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterComponentType<Renderer>("Renderer");
  RegisterComponentType<BoxCollider>("BoxCollider");
  RegisterComponentType<Animator>("Animator");
  RegisterComponentType<NavMarker>("NavMarker");
  nav::RegisterNavAgent();
}

}  // namespace engine
