/*
 * Runs a countdown on scaled or unscaled terms set by Time::deltaTime, driving two callbacks:
 * SetContent stores them and the duration, and Update spends the time.
 */
#include "game/util/CountDown.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"

void CountDown::SetContent(float seconds, std::function<void()> onRefresh, std::function<void()> onComplete) {
  time = seconds;
  refresh = std::move(onRefresh);
  complete = std::move(onComplete);
  if (refresh) refresh();
}

void CountDown::Update() {
  const float dt = engine::Time::deltaTime();
  time -= dt;
  if (time <= 0.0f) {
    // Returns before the interval check, so no refresh follows once time is up.
    if (complete) complete();
    return;
  }
  curTime += dt;
  if (curTime >= interval) {
    // Subtracting instead of zeroing keeps the overshoot: 1.02 at interval 1 leaves 0.02, so
    // refreshes don't drift.
    curTime -= interval;
    if (refresh) refresh();
  }
}

void CountDown::ReadFields(const nlohmann::json& fields) {
  if (auto it = fields.find("interval"); it != fields.end()) {
    if (it->is_number())
      interval = it->get<float>();
    else
      engine::Log::Warning("CountDown: interval is not a number, keeping {}", interval);
  }
}

void CountDown::Register() { engine::RegisterComponentType<CountDown>("CountDown"); }
