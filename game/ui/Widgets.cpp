/*
 * Gives the screens' small components their per-frame and pointer behaviour. The grid, toggle
 * image and spinner recompute their state in Update from fields read from the scene file. The
 * button keeps a press in isClick and downTime, which Update uses for repeats, while the static
 * curSelectBtn is shared by the non-single buttons to decide whose click counts.
 */
#include "game/ui/Widgets.h"

#include "engine/loop/Time.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/Fields.h"
#include "game/ui/ActiveList.h"
#include "game/ui/ItemList.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/ToggleList.h"

using engine::Vec3;

engine::Ref<ButtonEx> ButtonEx::curSelectBtn;

namespace {
// The current value seeds the read, so an absent or unreadable field keeps the default already in
// `out`.
void ReadVec2(engine::Fields& f, const char* name, engine::Vec2& out) {
  // Written as [x, y, 0], as every vector field of a component.
  if (!f.Has(name)) return;
  Vec3 v{out.x, out.y, 0};
  if (f.Read(name, v)) out = {v.x, v.y};
}
}  // namespace

void GridLayout2D::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "GridLayout2D");
  f.Read("fixedColCount", fixedColCount);
  ReadVec2(f, "size", size);
  ReadVec2(f, "spacing", spacing);
}

// Counts only active children, so hidden ones leave no gap. `size` is both the scale given to a
// child and its share of the cell pitch. With 3 columns, the fifth active child (n = 4) gets row
// 1, col 0: directly below the grid's own position by size.y + spacing.y.
void GridLayout2D::Refresh() {
  if (fixedColCount < 1) fixedColCount = 1;
  Vec3 own = transform().position();
  int n = 0;
  for (engine::Transform* c : transform().children()) {
    if (!c->gameObject().activeSelf()) continue;
    int row = n / fixedColCount;
    int col = n % fixedColCount - fixedColCount / 2;
    c->SetLocalScale({size.x, size.y, 1});
    c->SetPosition(
        {own.x + (size.x + spacing.x) * float(col), own.y - (size.y + spacing.y) * float(row), 0.0f});
    ++n;
  }
}

void ToggleTarget::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "ToggleTarget");
  f.Read("isShow", isShow);
  toggleNode_ = f.Node("toggle");
  imageNode_ = f.Node("image");
}

// The references are looked up here and tried again each frame while empty. Until both are found
// the image keeps its enabled state.
void ToggleTarget::Update() {
  if (!toggle && toggleNode_)
    toggle = engine::Ref<engine::ui::Toggle>(toggleNode_->GetComponent<engine::ui::Toggle>());
  if (!image && imageNode_)
    image = engine::Ref<engine::ui::Image>(imageNode_->GetComponent<engine::ui::Image>());
  engine::ui::Toggle* t = toggle.Get();
  engine::ui::Image* i = image.Get();
  if (t && i) i->SetEnabled(t->isOn() == isShow);
}

void Rotate::Update() {
  // The angle accumulates in the field instead of being read back from the transform, so a
  // rotation set elsewhere after Start is overwritten.
  angle.y += 100.0f * engine::Time::deltaTime();
  transform().SetLocalEulerAngles(angle);
}

void ButtonEx::ReadFields(const nlohmann::json& fields) {
  // The engine button's own fields are not read here: a ButtonEx in a file takes its look
  // from the defaults.
  engine::Fields f(fields, "ButtonEx");
  f.Read("size", size);
  f.Read("isSingle", isSingle);
  f.Read("isLoop", isLoop);
  f.Read("loopActiveTime", loopActiveTime);
  f.Read("loopInterval", loopInterval);
  f.Read("interactable", interactable);
}

void ButtonEx::Awake() {
  // Taken before any press can shrink the button; OnEnable, Shrink and OnPointerUp all scale from
  // this value.
  initScale = transform().localScale();
  rectTransform = engine::Ref<engine::ui::RectTransform>(GetComponent<engine::ui::RectTransform>());
}

// A button disabled while held comes back at full scale and not repeating, even if it got no
// release.
void ButtonEx::OnEnable() {
  transform().SetLocalScale(initScale);
  isClick = false;
}

// Negative padding widens the touch area. At scale 1, with s = 0.95, a centred pivot and a width
// of 200, k is 0.05 and each side gets -2 * 0.05 * 0.5 * 200 = -10. The local scale is read before
// the new one is set below.
void ButtonEx::Shrink(float s) {
  if (auto* rt = rectTransform.Get())
    if (auto* img = GetComponent<engine::ui::Image>()) {
      // Grow the touch area by what the shrink takes away, so a finger near the edge
      // keeps the button.
      float k = 1.0f - s, w = rt->rect().width, h = rt->rect().height;
      Vec3 ls = transform().localScale();
      if (ls.x != 0) w /= ls.x;
      if (ls.y != 0) h /= ls.y;
      img->raycastPadding = {-2 * k * rt->pivot.x * w, -2 * k * rt->pivot.y * h,
                             -2 * k * (1 - rt->pivot.x) * w, -2 * k * (1 - rt->pivot.y) * h};
    }
  transform().SetLocalScale(initScale * s);
}

void ButtonEx::OnPointerDown() {
  if (!IsInteractable()) return;
  Shrink(size);
  if (!isSingle) curSelectBtn = engine::Ref<ButtonEx>(this);
  downTime = engine::Time::time();
  isClick = true;
}

void ButtonEx::OnPointerUp() {
  if (!IsInteractable()) return;
  if (auto* img = GetComponent<engine::ui::Image>()) img->raycastPadding = {};
  transform().SetLocalScale(initScale);
  isClick = false;
}

// A shared button fires only if it was the last one pressed. The slot is emptied before onClick
// runs, and also when the click belongs to another button, so one press serves at most one click.
void ButtonEx::OnPointerClick() {
  if (!IsInteractable()) return;
  if (isSingle) {
    if (gameObject().activeInHierarchy()) onClick.Invoke();
    return;
  }
  bool mine = curSelectBtn.Get() == this;
  curSelectBtn = {};
  if (mine && gameObject().activeInHierarchy()) onClick.Invoke();
}

void ButtonEx::Update() {
  float now = engine::Time::time();
  // With the defaults, a press at 1.0 s repeats on the first frame from 1.2 s on, then at least
  // 0.2 s apart.
  if (isLoop && isClick && now - downTime >= loopActiveTime && now - lastInvokeTime >= loopInterval) {
    onClick.Invoke();
    lastInvokeTime = now;
  }
}

void RegisterGameUIComponents() {
  engine::RegisterComponentType<ItemList>("ItemList");
  engine::RegisterComponentType<ActiveList>("ActiveList");
  engine::RegisterComponentType<ToggleList>("ToggleList");
  engine::RegisterComponentType<GridLayout2D>("GridLayout2D");
  engine::RegisterComponentType<ToggleTarget>("ToggleTarget");
  engine::RegisterComponentType<Rotate>("Rotate");
  engine::RegisterComponentType<ButtonEx>("ButtonEx");
  engine::RegisterComponentType<LocalizationText>("LocalizationText");
}
