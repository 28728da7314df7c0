#pragma once
// The event bus: a process-wide registry, forgotten when a run ends (engine::RunState),
// with one independent table per argument-type list. A code raised with (bool) reaches only handlers
// registered with a (bool) handler for that code; the no-argument table is another table again.
//
// A handler is an owner plus one of its member functions. Two handlers are equal when both
// match, so a listener may remove with a freshly made handler instead of keeping its own.
// The bus keeps the owner's address only: an owner must remove its handlers (through the
// RemoveAction it got, or RemoveEvent) before it dies. Main thread only; no locking.
//
//   auto remove = EventSystem::RegistEvent(GameEventCode::SetTopPageActive, this,
//   &TopPage::SetTopPageActive); EventSystem::CallEvent<bool>(GameEventCode::SetTopPageActive, false);
//   remove();
//
// A raise calls the handlers of the list as it stood when the raise began, in registration
// order: handlers added meanwhile wait for the next raise, handlers removed meanwhile are
// still called. An exception from a handler stops the raise and reaches the raiser.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/RunState.h"

namespace Ostrel {

// Removes the one registration it was returned for. Calling it again removes another equal
// registration if one is left (as a fresh equal handler would).
using RemoveAction = std::function<void()>;

// A callable with an identity: owner address, the member function's type and its bytes.
template <class... Args>
class EventHandler {
 public:
  template <class C, class... P>
  requires(std::is_same_v<std::decay_t<P>, Args>&&...) EventHandler(C* owner, void (C::*member)(P...))
      : owner_(owner),
        type_(typeid(member)),
        call_([owner, member](const Args&... a) { (owner->*member)(a...); }) {
    key_.resize(sizeof(member));
    std::memcpy(key_.data(), &member, sizeof(member));
  }

  template <class C, class... P>
  requires(std::is_same_v<std::decay_t<P>, Args>&&...)
      EventHandler(const C* owner, void (C::*member)(P...) const)
      : owner_(owner),
        type_(typeid(member)),
        call_([owner, member](const Args&... a) { (owner->*member)(a...); }) {
    key_.resize(sizeof(member));
    std::memcpy(key_.data(), &member, sizeof(member));
  }

  // A callable that is not a member function, identified by owner and a tag chosen by the
  // owner (two handlers with the same owner and tag are equal).
  template <class F>
  static EventHandler Tagged(const void* owner, int tag, F&& fn) {
    return EventHandler(owner, tag, std::function<void(const Args&...)>(std::forward<F>(fn)));
  }

  void operator()(const Args&... a) const { call_(a...); }
  bool operator==(const EventHandler& o) const {
    return owner_ == o.owner_ && type_ == o.type_ && key_ == o.key_;
  }

 private:
  EventHandler(const void* owner, int tag, std::function<void(const Args&...)> fn)
      : owner_(owner), type_(typeid(EventHandler)), call_(std::move(fn)) {
    key_.resize(sizeof(tag));
    std::memcpy(key_.data(), &tag, sizeof(tag));
  }

  const void* owner_;
  std::type_index type_;
  std::string key_;
  std::function<void(const Args&...)> call_;
};

namespace detail {
// Logs the unknown-code error of the typed tables.
void LogMissingEvent(int32_t opcode);

template <class... Args>
class EventTable {
 public:
  using Handler = EventHandler<Args...>;
  // A list is shared so a raise in progress keeps its snapshot alive while handlers edit.
  using List = std::shared_ptr<const std::vector<Handler>>;

  static std::unordered_map<int32_t, List>& Map() {
    // Never destroyed: a handler may still be removed while the process exits.
    static auto* map = [] {
      engine::RunState::Register("EventSystem", &Forget);
      return new std::unordered_map<int32_t, List>();
    }();
    return *map;
  }
  // A code raised after its handlers went reads as never registered, as in a new process.
  static void Forget() { Map().clear(); }

  static void Add(int32_t opcode, Handler h) {
    List& list = Map()[opcode];
    auto next =
        list ? std::make_shared<std::vector<Handler>>(*list) : std::make_shared<std::vector<Handler>>();
    next->push_back(std::move(h));
    list = std::move(next);
  }

  // Removes the last equal handler; drops the entry when it ends up empty and `dropEmpty`.
  static void Remove(int32_t opcode, const Handler& h, bool dropEmpty) {
    auto& map = Map();
    auto it = map.find(opcode);
    if (it == map.end()) return;
    const std::vector<Handler>& cur = *it->second;
    for (size_t i = cur.size(); i-- > 0;) {
      if (cur[i] == h) {
        auto next = std::make_shared<std::vector<Handler>>(cur);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        it->second = std::move(next);
        break;
      }
    }
    if (dropEmpty && it->second->empty()) map.erase(it);
  }

  // Null when the code has no entry.
  static List Find(int32_t opcode) {
    auto& map = Map();
    auto it = map.find(opcode);
    return it == map.end() ? nullptr : it->second;
  }
};
}  // namespace detail

class EventSystem {
 public:
  EventSystem() = delete;

  template <class... Args>
  static RemoveAction RegistEvent(int32_t opcode, EventHandler<Args...> handler) {
    detail::EventTable<Args...>::Add(opcode, handler);
    return [opcode, h = std::move(handler)]() { detail::EventTable<Args...>::Remove(opcode, h, false); };
  }
  template <class C, class... P>
  static RemoveAction RegistEvent(int32_t opcode, C* owner, void (C::*member)(P...)) {
    return RegistEvent(opcode, EventHandler<std::decay_t<P>...>(owner, member));
  }

  template <class C, class... P>
  static RemoveAction RegistEvent(int32_t opcode, const C* owner, void (C::*member)(P...) const) {
    return RegistEvent(opcode, EventHandler<std::decay_t<P>...>(owner, member));
  }

  template <class... Args>
  static void RemoveEvent(int32_t opcode, const EventHandler<Args...>& handler) {
    detail::EventTable<Args...>::Remove(opcode, handler, true);
  }
  template <class C, class... P>
  static void RemoveEvent(int32_t opcode, C* owner, void (C::*member)(P...)) {
    RemoveEvent(opcode, EventHandler<std::decay_t<P>...>(owner, member));
  }

  template <class C, class... P>
  static void RemoveEvent(int32_t opcode, const C* owner, void (C::*member)(P...) const) {
    RemoveEvent(opcode, EventHandler<std::decay_t<P>...>(owner, member));
  }

  // The argument types are named, not deduced, so that a raise picks its table on purpose:
  // CallEvent(code) for none, CallEvent<bool>(code, true), CallEvent<bool, EquipmentData>(...).
  // A typed code without an entry logs "找不到事件:" and the code; the no-argument table
  // is silent.
  template <class... Args>
  static void CallEvent(int32_t opcode, const std::type_identity_t<Args>&... args) {
    auto list = detail::EventTable<Args...>::Find(opcode);
    if (!list) {
      if constexpr (sizeof...(Args) > 0) detail::LogMissingEvent(opcode);
      return;
    }
    for (const auto& h : *list) h(args...);
  }
};

}  // namespace Ostrel
