/*
 * Moves one value, curValue, upward in coroutine steps, copying it to the fill bar at each step
 * and to the label in Update. PreLoad heads for a partial target, and Load takes over from
 * wherever that stands, so the bar never jumps back.
 */
#include "game/screens/Loading.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"
#include "game/framework/AssetManager.h"

Loading* Loading::Create() {
  engine::ui::RegisterUIComponents();
  engine::RegisterComponentType<Loading>("Loading");
  engine::GameObject* go = Ostrel::AssetManager::GetAssetLoader(PrefabKey).Instantiate(nullptr);
  Loading* loading = go ? go->GetComponent<Loading>() : nullptr;
  if (!loading) {
    engine::Log::Error("{} has no Loading on its root", PrefabKey);
    // An instance without the component is destroyed here, so a failed Create leaves no object
    // behind.
    if (go) engine::GameObject::Destroy(go);
    return nullptr;
  }
  return loading;
}

void Loading::Awake() {
  if (engine::Transform* t = gameObject().transform().Find("progressValue"))
    progressValue = engine::Ref<engine::ui::Image>(t->gameObject().GetComponent<engine::ui::Image>());
  if (engine::Transform* t = gameObject().transform().Find("perText"))
    perText = engine::Ref<engine::ui::Text>(t->gameObject().GetComponent<engine::ui::Text>());
  ShowValue();
}

void Loading::Update() {
  if (auto* text = perText.Get()) text->text = PercentText(curValue);
}

// In float, as the bar's value is: 0.57 shows 57, not 56.
std::string Loading::PercentText(float value) {
  return std::to_string(static_cast<long long>(std::trunc(value * 100.0f))) + "%";
}

void Loading::ShowValue() {
  if (auto* bar = progressValue.Get()) bar->fillAmount = curValue;
}

void Loading::PreLoad(float value, float speed) {
  preloadValue = std::clamp(value, 0.0f, 1.0f);
  StartSequence(PreloadSteps(speed));
}

engine::Sequence Loading::PreloadSteps(float speed) {
  while (true) {
    curValue += engine::Time::deltaTime() * speed;
    ShowValue();
    // Tested after the step, so a target already reached still moves the bar by one frame. An
    // unreached target needs a positive speed to end the loop.
    if (curValue >= preloadValue) co_return;
    co_await engine::NextFrame{};
  }
}

engine::SequenceHandle Loading::Load() {
  // Both loops add to curValue; a preload left running would advance it twice a frame.
  StopAllSequences();
  return StartSequence(LoadSteps());
}

engine::Sequence Loading::LoadSteps() {
  while (true) {
    // From 0.6 the remaining 0.4 takes about 0.8 seconds.
    curValue += engine::Time::deltaTime() * 0.5f;
    ShowValue();
    if (curValue >= 1.0f) co_return;
    co_await engine::NextFrame{};
  }
}

void Loading::DestroySelf() { gameObject().SetActive(false); }
