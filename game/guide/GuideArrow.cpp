#include "game/guide/GuideArrow.h"

#include <cmath>

#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Widgets.h"

void GuideArrow::Register() { engine::RegisterComponentType<GuideArrow>("GuideArrow"); }

void GuideArrow::Update() {
  engine::Transform* icon = transform().Find("icon");
  auto* rt = icon ? icon->gameObject().GetComponent<engine::ui::RectTransform>() : nullptr;
  if (!rt) return;
  // Only upward, so the glyph never covers what it points at.
  rt->anchoredPosition.y = height * (0.5f + 0.5f * std::sin(engine::Time::time() * 6.0f));
}
