#pragma once
// Generational weak handles. A handle is {index, generation}; zero is null. When a slot
// is freed its generation changes, so every handle to the old occupant reads as none.
// Generations come from one process-wide counter, so a handle never matches an object of
// another table (or of a table made after its own was torn down).
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

struct HandleId {
  uint32_t index = 0;  // slot + 1; 0 means null
  uint32_t generation = 0;
  constexpr bool IsNull() const { return index == 0; }
  constexpr explicit operator bool() const { return index != 0; }
  constexpr uint64_t Value() const { return (uint64_t(generation) << 32) | index; }
  constexpr bool operator==(const HandleId&) const = default;
  // An arbitrary but stable order, so handles can key ordered containers.
  constexpr bool operator<(const HandleId& o) const { return Value() < o.Value(); }
};

namespace detail {
uint32_t NextGeneration();
}

// Slots of T* keyed by HandleId. Does not own what it points at.
template <class T>
class HandleTable {
 public:
  HandleId Add(T* item) {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[slot] = {item, detail::NextGeneration()};
    return {slot + 1, slots_[slot].generation};
  }
  void Remove(HandleId id) {
    if (Get(id) == nullptr) return;
    slots_[id.index - 1] = {nullptr, 0};
    free_.push_back(id.index - 1);
  }
  T* Get(HandleId id) const {
    if (id.index == 0 || id.index > slots_.size()) return nullptr;
    const Slot& s = slots_[id.index - 1];
    return s.generation == id.generation ? s.item : nullptr;
  }
  size_t Live() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    T* item = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace engine

template <>
struct std::hash<engine::HandleId> {
  size_t operator()(const engine::HandleId& h) const noexcept { return std::hash<uint64_t>{}(h.Value()); }
};
