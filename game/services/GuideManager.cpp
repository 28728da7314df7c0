/*
 * Forwards each call to the function installed for it, and falls back to doing nothing or to an
 * empty value when that member is unset. All calls share one backend, which Install replaces as a
 * whole.
 */
#include "game/services/GuideManager.h"

#include <utility>

#include "engine/core/RunState.h"

namespace {

// A function-local static is built on first use, so it does not depend on the order in which files
// are initialised.
GuideManager::Backend& Installed() {
  static GuideManager::Backend backend;
  return backend;
}
const engine::RunStateReset kForget{"GuideManager", [] { Installed() = {}; }};

}  // namespace

void GuideManager::Install(Backend backend) { Installed() = std::move(backend); }

// openGuide alone decides this; the other members may still be empty.
bool GuideManager::IsInstalled() { return static_cast<bool>(Installed().openGuide); }

void GuideManager::OpenGuide(std::string_view guideName) {
  if (const auto& f = Installed().openGuide) f(guideName);
}

void GuideManager::CloseCurGuide() {
  if (const auto& f = Installed().closeCurGuide) f();
}

std::string_view GuideManager::CurGuideName() {
  const auto& f = Installed().curGuideName;
  return f ? f() : std::string_view{};
}

void GuideManager::SetGuideMask(engine::Vec2 pos, engine::Vec2 size, std::function<void()> action,
                                bool isRaid) {
  if (const auto& f = Installed().setGuideMask) f(pos, size, std::move(action), isRaid);
}

void GuideManager::CloseGuideMask() {
  if (const auto& f = Installed().closeGuideMask) f();
}

bool GuideManager::IsGuideMaskShown() {
  const auto& f = Installed().isGuideMaskShown;
  return f && f();
}

engine::Vec2 GuideManager::GuideCanvasSize() {
  const auto& f = Installed().guideCanvasSize;
  return f ? f() : engine::Vec2{};
}

void GuideManager::EnsureMainScreens() {
  if (const auto& f = Installed().ensureMainScreens) f();
}
