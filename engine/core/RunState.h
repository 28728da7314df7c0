#pragma once
// State that belongs to one run of the game but lives in statics: the facades' storage
// (the save record, the tables, the asset caches, the clock, the paths...). Each facade
// registers once how to put its storage back as a new process has it, with a
// RunStateReset next to that storage, so whatever links the storage links its reset:
//
//   const engine::RunStateReset kForgetPrefs{"Prefs", &Prefs::Unload};
//
// EndRun, once the run's App and world are gone, calls every reset, the last registered
// first, so a further run in the same process (a test, a benchmark repetition) starts as
// a new process would. Registrations come from static initialisers in link order, so a
// reset touches its own facade's storage only and never relies on another having run.
// Main thread only.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RunState {
 public:
  using Reset = void (*)();
  // Adds `reset` under `name`; the same function again is ignored (a facade may register
  // from a header included everywhere, or on first use).
  static void Register(std::string_view name, Reset reset);
  // Every registered reset, last registered first. The registrations stay for the next run.
  static void EndRun();
  // The names registered so far, in registration order.
  static std::vector<std::string> Names();
};

// Registers a reset from a static initialiser.
struct RunStateReset {
  RunStateReset(std::string_view name, RunState::Reset reset) { RunState::Register(name, reset); }
};

}  // namespace engine
