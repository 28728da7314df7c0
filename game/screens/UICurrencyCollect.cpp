/*
 * Animates a burst of currency icons as one coroutine: copies of a template scatter, wait, then
 * fly to a target and are destroyed. BoombToCollectCurrency creates a container node and starts
 * the sequence, whose handle also serves as the "busy" flag. The sequence and StopAni both end in
 * Clear, which removes the icons and the container. Icons are held by reference and looked up on
 * each use, so one destroyed from outside is skipped.
 */
#include "game/screens/UICurrencyCollect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/Fields.h"
#include "engine/ui/Widgets.h"
#include "game/services/AudioManager.h"

using engine::ui::RectTransform;

void UICurrencyCollect::Register() { engine::RegisterComponentType<UICurrencyCollect>("UICurrencyCollect"); }

void UICurrencyCollect::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "UICurrencyCollect");
  f.Read("maxIcon", maxIcon);
  f.Read("minIcon", minIcon);
  f.Read("maxCurrency", maxCurrency);
  f.Read("range", range);
  f.Read("timeToBoom", timeToBoom);
  f.Read("timeToCollect", timeToCollect);
  if (fields.contains("iconTemplate")) iconTemplate = f.Node("iconTemplate");
}

// A template named in the scene file wins over the child "icon". The template's own position
// becomes the start position, replacing one set earlier through SetStartPos, and the template is
// then hidden so that only its copies show.
void UICurrencyCollect::Start() {
  if (!iconTemplate) {
    if (engine::Transform* t = transform().Find("icon")) iconTemplate = t->gameObject().Self();
  }
  if (engine::GameObject* icon = iconTemplate.Get()) {
    if (auto* rt = icon->GetComponent<RectTransform>()) _startPos = rt->anchoredPosition;
    icon->SetActive(false);
  }
}

// With the defaults (maxIcon 10, minIcon 4, maxCurrency 10) a count of 5 gives 5 icons, 2 is
// raised to 4 and 50 is cut to 10. A maxCurrency of zero or less gives maxIcon before the limits.
// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
int UICurrencyCollect::IconCount(int count) const {
  const int n =
      maxCurrency > 0 ? int(std::floor(float(count) / float(maxCurrency) * float(maxIcon))) : maxIcon;
  return std::clamp(n, minIcon, std::max(minIcon, maxIcon));
}

void UICurrencyCollect::BoombToCollectCurrency(int count, engine::Vec2 to, int priceType) {
  if (isPlaying()) return;
  engine::GameObject* box = engine::GameObject::Create("parentOfCurrency", &gameObject());
  auto* rt = box->AddComponent<RectTransform>();
  rt->anchoredPosition = {};  // icons keep the space of this node
  // Must be stored before the sequence starts, as Fly takes its container from this field.
  parentOfCurrency = box->Self();
  ani = StartSequence(Fly(IconCount(count), to, priceType));
}

std::vector<engine::GameObject*> UICurrencyCollect::Icons() const {
  std::vector<engine::GameObject*> out;
  for (const auto& r : currencyObj)
    if (engine::GameObject* go = r.Get()) out.push_back(go);
  return out;
}

engine::Sequence UICurrencyCollect::Fly(int n, engine::Vec2 to, int priceType) {
  currencyObj.clear();
  engine::GameObject* icon = iconTemplate.Get();
  engine::GameObject* box = parentOfCurrency.Get();
  if (!icon || !box) co_return;
  // Icons live in this node's space (the container sits at the origin of the scatter).
  std::vector<engine::Vec2> toPos, flyFromPos;
  for (int i = 0; i < n; ++i) {
    engine::GameObject* copy = engine::GameObject::Instantiate(*icon, box);
    // The template was made inactive in Start, so each copy has to be switched on.
    copy->SetActive(true);
    if (auto* rt = copy->GetComponent<RectTransform>()) rt->anchoredPosition = _startPos;
    currencyObj.push_back(copy->Self());
    toPos.push_back(_startPos + engine::Random::insideUnitCircle() * range);
  }
  // Time is added before drawing and tested after it, so the last pass has k = 1 and lands on the
  // target exactly. A duration of zero finishes in one pass without waiting for a frame.
  for (float t = 0.0f;;) {
    t += engine::Time::deltaTime();
    const float k = timeToBoom > 0 ? std::clamp(t / timeToBoom, 0.0f, 1.0f) : 1.0f;
    for (size_t i = 0; i < currencyObj.size(); ++i)
      if (engine::GameObject* go = currencyObj[i].Get())
        if (auto* rt = go->GetComponent<RectTransform>())
          rt->anchoredPosition = rt->anchoredPosition + (toPos[i] - rt->anchoredPosition) * k;
    if (t >= timeToBoom) break;
    co_await engine::NextFrame{};
  }
  co_await engine::WaitSeconds{timeToStop};
  // Adds an entry even for a destroyed icon, so that indexes stay in step with currencyObj.
  for (const auto& r : currencyObj) {
    engine::GameObject* go = r.Get();
    auto* rt = go ? go->GetComponent<RectTransform>() : nullptr;
    flyFromPos.push_back(rt ? rt->anchoredPosition : _startPos);
  }
  for (float t = 0.0f;;) {
    t += engine::Time::deltaTime();
    const float k = timeToCollect > 0 ? std::clamp(t / timeToCollect, 0.0f, 1.0f) : 1.0f;
    // Interpolates from a fixed origin, giving a straight path at even speed: 0.3 s into a 0.6 s
    // flight, each icon is halfway. The scatter above instead moves each icon by a share k of the
    // distance still left.
    for (size_t i = 0; i < currencyObj.size(); ++i)
      if (engine::GameObject* go = currencyObj[i].Get())
        if (auto* rt = go->GetComponent<RectTransform>())
          rt->anchoredPosition = flyFromPos[i] + (to - flyFromPos[i]) * k;
    if (t >= timeToCollect) break;
    co_await engine::NextFrame{};
  }
  AudioManager::PlayOneShot(priceType != 0 ? AudioName::diamond : AudioName::gold);
  Clear();
}

// Stops the sequence before destroying the icons it moves. A stopped flight plays no collect
// sound.
void UICurrencyCollect::StopAni() {
  if (!isPlaying()) return;
  ani.Stop();
  ani = {};
  Clear();
}

void UICurrencyCollect::Clear() {
  for (const auto& r : currencyObj)
    if (engine::GameObject* go = r.Get()) engine::GameObject::Destroy(go);
  currencyObj.clear();
  if (engine::GameObject* box = parentOfCurrency.Get()) engine::GameObject::Destroy(box);
  parentOfCurrency = {};
}
