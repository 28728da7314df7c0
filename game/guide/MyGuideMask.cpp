/*
 * Shows a hole in a dark mask with an arrow and a click area, and runs a given action on the next
 * click. SetGuideData places the three parts and stores the action; the button's listener leads to
 * OnClick, which hides everything and runs it. CloseGuide hides everything without running it.
 */
#include "game/guide/MyGuideMask.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/SceneBuilder.h"
#include "engine/ui/Widgets.h"
#include "game/guide/HoleMask.h"

namespace eui = engine::ui;

namespace {

engine::ObjectRef NodeField(const nlohmann::json& fields, const char* name) {
  auto it = fields.find(name);
  return it == fields.end() ? engine::ObjectRef() : engine::SceneBuilder::NodeRef(*it);
}

// Anchors the node to its parent's centre, the same origin the mask uses for its hole. A null size
// leaves the node's own size, as for the arrow.
void Anchor(engine::ObjectRef node, engine::Vec2 pos, const engine::Vec2* size) {
  engine::GameObject* go = node.Get();
  auto* rt = go ? go->GetComponent<eui::RectTransform>() : nullptr;
  if (!rt) return;
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  rt->anchoredPosition = pos;
  if (size) rt->sizeDelta = *size;
}

}  // namespace

void MyGuideMask::Register() { engine::RegisterComponentType<MyGuideMask>("MyGuideMask"); }

void MyGuideMask::ReadFields(const nlohmann::json& fields) {
  if (engine::GameObject* m = NodeField(fields, "_Mask").Get())
    _Mask = engine::Ref<HoleMask>(m->GetComponent<HoleMask>());
  ClickBtn = NodeField(fields, "ClickBtn");
  GuideCanvas = NodeField(fields, "GuideCanvas");
  jiantou = NodeField(fields, "jiantou");
  if (auto it = fields.find("raid"); it != fields.end() && it->is_number()) raid = it->get<float>();
  if (auto it = fields.find("Offer");
      it != fields.end() && it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
    Offer = {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

void MyGuideMask::Awake() {
  // Falls back to a child named _Mask when the scene fields gave no usable mask.
  if (!_Mask)
    if (engine::Transform* t = transform().Find("_Mask"))
      _Mask = engine::Ref<HoleMask>(t->gameObject().GetComponent<HoleMask>());
  if (!_Mask) engine::Log::Error("MyGuideMask: no _Mask with a HoleMask");
  Show(false);
}

void MyGuideMask::Show(bool shown) {
  for (engine::GameObject* go : {jiantou.Get(), ClickBtn.Get()})
    if (go) go->SetActive(shown);
  if (HoleMask* m = _Mask.Get()) m->gameObject().SetActive(shown);
}

// Also false while a parent object is inactive, even if the mask itself is switched on.
bool MyGuideMask::IsShown() const {
  const HoleMask* m = _Mask.Get();
  return m && m->gameObject().activeInHierarchy();
}

void MyGuideMask::SetGuideData(engine::Vec2 pos, engine::Vec2 size, std::function<void()> onClick,
                               bool isRaid) {
  Show(true);
  if (HoleMask* m = _Mask.Get()) {
    if (isRaid)
      m->SetCircle(pos, raid);
    else
      m->SetRect(pos, size, 50.0f);
  }
  action = std::move(onClick);
  // A circle ignores the size passed in: the default raid of 120 gives a 240x240 click square
  // around it.
  const engine::Vec2 area = isRaid ? engine::Vec2{raid * 2.0f, raid * 2.0f} : size;
  Anchor(ClickBtn, pos, &area);
  Anchor(jiantou, pos + Offer, nullptr);
  if (engine::GameObject* j = jiantou.Get()) j->transform().SetAsLastSibling();
  // One listener however often the hole is set: a click runs the action it finds, once.
  if (wired_) return;
  engine::GameObject* btn = ClickBtn.Get();
  auto* button = btn ? btn->GetComponent<eui::Button>() : nullptr;
  // wired_ stays false here, so the next SetGuideData looks for the button again.
  if (!button) {
    engine::Log::Error("MyGuideMask: ClickBtn has no Button");
    return;
  }
  // The listener holds a reference it checks at each click, so a click after this component is
  // gone does nothing.
  const engine::Ref<MyGuideMask> self(this);
  button->onClick.AddListener([self] {
    if (MyGuideMask* m = self.Get()) m->OnClick();
  });
  wired_ = true;
}

void MyGuideMask::OnClick() {
  // The action is taken out and the overlay hidden before it runs, because the action may call
  // SetGuideData for the next hole. Clearing or hiding afterwards would wipe out that new hint.
  std::function<void()> run = std::move(action);
  action = nullptr;
  Show(false);
  if (run) run();
}

void MyGuideMask::CloseGuide() {
  Show(false);
  action = nullptr;
}
