#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"

namespace engine {

// Equality of two names of at most 16 bytes, as == answers it. Every animator looks its
// state up each frame and the names are short: they are compared as two overlapping words,
// with no call.
static bool SameShortName(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  auto half = [](const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  if (n >= 8) return word(a.data()) == word(b.data()) && word(a.data() + n - 8) == word(b.data() + n - 8);
  if (n >= 4) return half(a.data()) == half(b.data()) && half(a.data() + n - 4) == half(b.data() + n - 4);
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Longer names, out of line: a search that calls memcmp would have every frame's short
// search save registers around it.
[[gnu::noinline]] static const AnimStateData* FindLongState(const std::vector<AnimStateData>& states,
                                                            std::string_view name) {
  for (const auto& s : states)
    if (std::string_view(s.name) == name) return &s;
  return nullptr;
}

// The first state of that name. Inline: every animator asks each frame, and the lists are a
// state or two long, so a call costs as much as the search.
static inline const AnimStateData* FindState(const std::vector<AnimStateData>& states,
                                             std::string_view name) {
  if (name.size() > 16) return FindLongState(states, name);
  for (const auto& s : states)
    if (SameShortName(s.name, name)) return &s;
  return nullptr;
}

const AnimStateData* Animator::State(std::string_view name) const { return FindState(data.states, name); }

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

// Out of line: a state ends once, while every animator is advanced every frame, and the
// copy of the name would otherwise have each of those frames save registers and a frame.
[[gnu::noinline, gnu::cold]] static void ReportEnd(const std::string& state,
                                                   const std::function<void(const std::string&)>& onEnd) {
  const std::string ended = state;  // the callback may Play another state
  onEnd(ended);
}

void Animator::Update() {
  const auto* s = FindState(data.states, current_);
  if (!s) return;
  time_ += Time::deltaTime() * speed;
  if (!s->loop && !ended_ && time_ >= s->length) {
    ended_ = true;
    if (onStateEnd) ReportEnd(current_, onStateEnd);
  }
}

void Animator::Set(std::string_view name, double v) {
  if (!paramsReady_) {
    params_ = data.parameters;
    paramsReady_ = true;
  }
  for (auto& p : params_)
    if (p.name == name) {
      p.value = p.type == AnimParamType::Int ? std::trunc(v) : v;
      return;
    }
  // Parameters set from code that the file did not declare are kept as floats.
  params_.push_back({std::string(name), AnimParamType::Float, v});
}

double Animator::Get(std::string_view name) const {
  const auto& list = paramsReady_ ? params_ : data.parameters;
  for (const auto& p : list)
    if (p.name == name) return p.value;
  return 0.0;
}

}  // namespace engine
