/*
 * Plays rumble through SDL on a haptic device or, failing that, a game controller, and records the
 * lengths passed on for playing. Requests meet in Play, which notes the length and then lets Probe
 * find a device the first time one is needed. Settings, open devices and the record share one
 * state, which Close returns to its defaults.
 */
#include "game/services/Vibrator.h"

#include <SDL.h>

#include "engine/app/Application.h"
#include "engine/core/Log.h"
#include "engine/core/RunState.h"

namespace {

struct State {
  bool on = true;
  bool probed = false;
  SDL_Haptic* haptic = nullptr;
  SDL_GameController* pad = nullptr;
  std::vector<int32_t> record;
};

State& S() {
  static State s;
  return s;
}

void Close() {
  State& s = S();
  // Devices are closed before the subsystems they belong to are shut down.
  if (s.haptic) SDL_HapticClose(s.haptic);
  if (s.pad) SDL_GameControllerClose(s.pad);
  if (s.probed && !engine::Application::isHeadless())
    SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
  s = State{};
}
const engine::RunStateReset kForget{"Vibrator", &Close};

// Looks for a device once per run: a haptic device with rumble first, else a controller
// that rumbles. Headless runs never touch the devices.
void Probe() {
  State& s = S();
  if (s.probed) return;
  // Set before the search, so a run without a device does not search again at each request.
  s.probed = true;
  if (engine::Application::isHeadless()) return;
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
    engine::Log::Info("vibration: no haptic support here ({})", SDL_GetError());
    return;
  }
  for (int i = 0; i < SDL_NumHaptics() && !s.haptic; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    // Kept only if it opens, supports rumble and initialises it; otherwise it is closed and the
    // next one is tried.
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
      s.haptic = h;
    } else if (h) {
      SDL_HapticClose(h);
    }
  }
  for (int i = 0; i < SDL_NumJoysticks() && !s.haptic && !s.pad; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(i);
    if (pad && SDL_GameControllerHasRumble(pad) == SDL_TRUE) {
      s.pad = pad;
    } else if (pad) {
      SDL_GameControllerClose(pad);
    }
  }
}

void Play(int32_t ms) {
  State& s = S();
  // Recorded before any device is looked for, so headless runs fill the record too.
  s.record.push_back(ms);
  Probe();
  // Zero or less means stop: -5 becomes 0, which ends a rumble under way on either kind of device.
  const Uint32 length = ms > 0 ? Uint32(ms) : 0;
  if (s.haptic) {
    if (length == 0 ? SDL_HapticRumbleStop(s.haptic) != 0 : SDL_HapticRumblePlay(s.haptic, 0.6f, length) != 0)
      engine::Log::Warning("vibration: {}", SDL_GetError());
  } else if (s.pad) {
    SDL_GameControllerRumble(s.pad, length ? 0x9000 : 0, length ? 0x9000 : 0, length);
  }
}

}  // namespace

bool Vibrator::IsVibration() { return S().on; }

void Vibrator::SetVibration(bool on) { S().on = on; }

void Vibrator::Vibrate(int32_t milliseconds) {
  if (!S().on) return;
  Play(milliseconds);
}

void Vibrator::Vibrate(Vibration preset) { Play(static_cast<int32_t>(preset)); }

void Vibrator::Cancel() { Play(0); }

const std::vector<int32_t>& Vibrator::Record() { return S().record; }

void Vibrator::ClearRecord() { S().record.clear(); }

bool Vibrator::HasDevice() {
  // May be the first call to need a device, in which case it opens one.
  Probe();
  return S().haptic || S().pad;
}
