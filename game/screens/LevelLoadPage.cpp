/*
 * Advances a fill bar by frame time until the given loading time has passed, with an error panel
 * that ShowError raises and a retry hides. Opening resets both.
 */
#include "game/screens/LevelLoadPage.h"

#include <algorithm>

#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"

void LevelLoadPage::Register() { engine::RegisterComponentType<LevelLoadPage>(PageName); }

void LevelLoadPage::OnOpen(float loadTime) {
  time = loadTime;
  t = 0.0f;
  HideError();
  filling = time > 0.0f;
  SetFill(filling ? 0.0f : 1.0f);
}

void LevelLoadPage::Update() {
  if (!filling) return;
  // A frame may carry t past time, as 2.1 of 2.0 seconds; SetFill clamps that to a full bar before
  // filling stops.
  t += engine::Time::deltaTime();
  SetFill(t / time);
  if (t >= time) filling = false;
}

void LevelLoadPage::SetFill(float fill) {
  engine::GameObject* bar = GetChild(&gameObject(), "content/progress/value");
  if (auto* image = bar ? bar->GetComponent<engine::ui::Image>() : nullptr)
    image->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

void LevelLoadPage::ShowError(const std::string& message, std::function<void()> retry) {
  engine::GameObject* error = GetChild(&gameObject(), "content/error");
  if (!error) return;
  error->SetActive(true);
  SetTextContent(GetChild(error, "txtMessage"), message);
  const engine::Ref<LevelLoadPage> self(this);
  SetButtonAction(GetChild(error, "btnRetry"), [self, retry = std::move(retry)] {
    // Hidden before retry runs, so a retry that fails at once can show the panel again. The retry
    // runs even if the page is gone.
    if (LevelLoadPage* page = self.Get()) page->HideError();
    if (retry) retry();
  });
}

void LevelLoadPage::HideError() {
  if (engine::Transform* error = transform().Find("content/error")) error->gameObject().SetActive(false);
}

bool LevelLoadPage::ErrorShown() {
  engine::Transform* error = transform().Find("content/error");
  return error && error->gameObject().activeSelf();
}
