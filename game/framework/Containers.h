#pragma once
// Small containers of the framework: a dictionary that flattens into two arrays for
// storing, a two-level dictionary, and membership containers that keep each item in at
// most one container of a type.
#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Ostrel {

// ---- SerializableDictionary ----

// A dictionary plus the two arrays it is stored as. m_keys and m_values exist only between
// OnBeforeSerialize and the writer's read of them, or between the reader's fill and
// OnAfterDeserialize. TStorage is the stored form of a value: the value itself, or a small
// record whose field `data` holds it.
template <class TKey, class TValue, class TStorage = TValue>
class SerializableDictionaryBase : public std::unordered_map<TKey, TValue> {
 public:
  using Map = std::unordered_map<TKey, TValue>;

  std::optional<std::vector<TKey>> m_keys;
  std::optional<std::vector<TStorage>> m_values;

  // Clears, then copies every entry of `dict`.
  void CopyFrom(const Map& dict) {
    Map::clear();
    for (const auto& [k, v] : dict) Map::insert_or_assign(k, v);
  }

  // Fills both arrays from the entries, in enumeration order.
  void OnBeforeSerialize() {
    m_keys.emplace();
    m_values.emplace();
    m_keys->reserve(Map::size());
    m_values->reserve(Map::size());
    for (const auto& [k, v] : *this) {
      m_keys->push_back(k);
      m_values->push_back(ToStorage(v));
    }
  }

  // Refills the dictionary from the arrays when both exist with equal lengths (a repeated
  // key keeps its later value), then drops them; otherwise leaves the dictionary as it is.
  void OnAfterDeserialize() {
    if (m_keys && m_values && m_keys->size() == m_values->size()) {
      Map::clear();
      for (size_t i = 0; i < m_keys->size(); ++i)
        Map::insert_or_assign((*m_keys)[i], FromStorage((*m_values)[i]));
      m_keys.reset();
      m_values.reset();
    }
  }

 private:
  static TStorage ToStorage(const TValue& v) {
    if constexpr (std::is_same_v<TStorage, TValue>)
      return v;
    else {
      TStorage s{};
      s.data = v;
      return s;
    }
  }
  static TValue FromStorage(const TStorage& s) {
    if constexpr (std::is_same_v<TStorage, TValue>)
      return s;
    else
      return s.data;
  }
};

template <class TKey, class TValue>
using SerializableDictionary = SerializableDictionaryBase<TKey, TValue>;

// The storage record of the variant that keeps each value in a field `data`.
template <class TValue>
struct SerializableDictionaryStorage {
  TValue data{};
};

template <class TKey, class TValue>
using SerializableDictionaryWithStorage =
    SerializableDictionaryBase<TKey, TValue, SerializableDictionaryStorage<TValue>>;

// ---- MultiKeyDictionary ----

template <class T1, class T2, class T3>
class MultiKeyDictionary : public std::unordered_map<T1, std::unordered_map<T2, T3>> {
 public:
  using Inner = std::unordered_map<T2, T3>;
  using Outer = std::unordered_map<T1, Inner>;

  // The inner dictionary of `key`, created empty when missing.
  Inner& operator[](const T1& key) { return Outer::operator[](key); }

  bool ContainsKey(const T1& key1, const T2& key2) const {
    auto it = Outer::find(key1);
    return it != Outer::end() && it->second.contains(key2);
  }
  using Outer::contains;
};

// ---- Container ----

template <class Slot>
class IContainerItem {
 public:
  virtual ~IContainerItem() = default;
  virtual void OnEnter(const Slot& slot) = 0;
  virtual void OnExit(const Slot& slot) = 0;
};

namespace detail {
// Text of an item or slot for the error lines: its own text where it has one.
template <class V>
std::string Describe(const V& v) {
  if constexpr (fmt::is_formattable<V>::value)
    return fmt::format("{}", v);
  else if constexpr (requires { v.ToString(); })
    return v.ToString();
  else
    return fmt::format("{}", static_cast<const void*>(std::addressof(v)));
}
template <class Item>
std::string Describe(const std::shared_ptr<Item>& p) {
  return p ? Describe(*p) : std::string("null");
}
}  // namespace detail

// A list of items with a slot. An item sits in at most one container of this type: adding
// it here takes it out of the one that held it, with OnExit there and OnEnter here.
// A container shares ownership of the items it holds, so none can die while listed.
template <class Item, class Slot = void>
class Container {
 public:
  explicit Container(Slot containerSlot) : slot(std::move(containerSlot)) {}
  ~Container() {
    for (const auto& item : items) Holders().erase(item.get());
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  void AddItem(std::shared_ptr<Item> item) {
    if (!item) return;
    auto it = Holders().find(item.get());
    if (it != Holders().end()) it->second->Remove(item);
    items.push_back(item);
    item->OnEnter(slot);
    Holders()[item.get()] = this;
  }

  void Remove(std::shared_ptr<Item> item) {
    auto pos = std::find(items.begin(), items.end(), item);
    if (!item || pos == items.end()) {
      engine::Log::Error("该item不存在当前容器:{0}  {1}", detail::Describe(item), detail::Describe(slot));
      return;
    }
    item->OnExit(slot);
    Holders().erase(item.get());
    items.erase(std::find(items.begin(), items.end(), item));
  }

  // The container of this type that holds `item`, or none. Transient: do not store.
  static Container* HolderOf(const Item* item) {
    auto it = Holders().find(item);
    return it == Holders().end() ? nullptr : it->second;
  }

  const std::vector<std::shared_ptr<Item>>& Items() const { return items; }
  const Slot& GetSlot() const { return slot; }

 private:
  static std::unordered_map<const Item*, Container*>& Holders() {
    static std::unordered_map<const Item*, Container*> map;
    return map;
  }

  Slot slot;
  std::vector<std::shared_ptr<Item>> items;
};

// The same with a name in place of the slot, and no enter or exit calls.
template <class Item>
class Container<Item, void> {
 public:
  explicit Container(std::string containerName) : name(std::move(containerName)) {}
  ~Container() {
    for (const auto& item : items) Holders().erase(item.get());
  }
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  void AddItem(std::shared_ptr<Item> item) {
    if (!item) return;
    auto it = Holders().find(item.get());
    if (it != Holders().end()) it->second->Remove(item);
    items.push_back(item);
    Holders()[item.get()] = this;
  }

  void Remove(std::shared_ptr<Item> item) {
    auto pos = std::find(items.begin(), items.end(), item);
    if (!item || pos == items.end()) {
      engine::Log::Error("该item不存在当前容器:{0}  {1} {2}", detail::Describe(item), name,
                         fmt::format("{}", static_cast<const void*>(this)));
      return;
    }
    Holders().erase(item.get());
    items.erase(pos);
  }

  static Container* HolderOf(const Item* item) {
    auto it = Holders().find(item);
    return it == Holders().end() ? nullptr : it->second;
  }

  const std::vector<std::shared_ptr<Item>>& Items() const { return items; }
  const std::string& Name() const { return name; }

 private:
  static std::unordered_map<const Item*, Container*>& Holders() {
    static std::unordered_map<const Item*, Container*> map;
    return map;
  }

  std::string name;
  std::vector<std::shared_ptr<Item>> items;
};

}  // namespace Ostrel
