#include "engine/core/RunState.h"

#include <algorithm>

namespace engine {
namespace {

struct Entry {
  std::string name;
  RunState::Reset reset;
};

// Made on first use, so registrars in other files' static initialisers find it ready.
std::vector<Entry>& Entries() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

void RunState::Register(std::string_view name, Reset reset) {
  if (!reset) return;
  std::vector<Entry>& entries = Entries();
  if (std::any_of(entries.begin(), entries.end(), [reset](const Entry& e) { return e.reset == reset; }))
    return;
  entries.push_back({std::string(name), reset});
}

void RunState::EndRun() {
  // By index: a reset may register another facade on its first use.
  std::vector<Entry>& entries = Entries();
  for (size_t i = entries.size(); i-- > 0;) entries[i].reset();
}

std::vector<std::string> RunState::Names() {
  std::vector<std::string> names;
  for (const Entry& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace engine
