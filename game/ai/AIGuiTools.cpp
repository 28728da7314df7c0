/*
 * Keeps a process-wide list of text callbacks and turns their current output into stacked label
 * rectangles on request.
 */
#include "game/ai/AIGuiTools.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/core/RunState.h"

namespace Vantor {
namespace {

struct Entry {
  uint64_t id;
  AIGuiTools::Provider provider;
};

std::vector<Entry>& Providers() {
  static std::vector<Entry> list;
  return list;
}
const engine::RunStateReset kForget{"AIGuiTools", [] { Providers().clear(); }};

}  // namespace

std::function<void()> AIGuiTools::Regist(Provider provider) {
  // Ids are never reused, even after the list is cleared, so a stale or repeated remover matches
  // nothing instead of erasing a newer entry.
  static uint64_t nextId = 1;
  const uint64_t id = nextId++;
  Providers().push_back({id, std::move(provider)});
  return [id] { std::erase_if(Providers(), [id](const Entry& e) { return e.id == id; }); };
}

std::vector<AIGuiTools::Label> AIGuiTools::Labels() {
  std::vector<Label> out;
  // Copy first: a provider may register or remove others while it runs.
  const std::vector<Entry> snapshot = Providers();
  out.reserve(snapshot.size());
  float y = 0.0f;
  for (const Entry& e : snapshot) {
    // An empty provider still takes a slot: three entries get y of 0, 500 and 1000 whatever they
    // return.
    std::string text = e.provider ? e.provider() : std::string();
    out.push_back({0.0f, y, 1000.0f, 1000.0f, "<size=30>" + text + "</size>"});
    y += 500.0f;
  }
  return out;
}

size_t AIGuiTools::Count() { return Providers().size(); }

}  // namespace Vantor
