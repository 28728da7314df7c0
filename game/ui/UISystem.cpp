/*
 * Builds the game's single page canvas on first demand and hands out its layers. Get answers the
 * live instance, or else instantiates the "UICanvas" prefab, falls back to a canvas built in code,
 * and fills the references that are still empty. Awake settles which canvas survives when a scene
 * brings another one. Init then multiplies the layer template, so it relies on the references
 * being filled.
 */
#include "game/ui/UISystem.h"

#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/Fields.h"
#include "engine/scenefile/SceneBuilder.h"
#include "engine/ui/Widgets.h"
#include "game/framework/AssetManager.h"

using engine::GameObject;
namespace eui = engine::ui;

engine::Ref<UISystem> UISystem::instance_;

void UISystem::ReadFields(const nlohmann::json& fields) {
  engine::Fields f(fields, "UISystem");
  eventSystem = f.Node("eventSystem");
  layer = f.Node("layer");
  tip = f.Node("tip");
}

void UISystem::Awake() {
  if (instance_ && instance_.Get() != this) {
    // A second canvas gives way to the first.
    GameObject::Destroy(&gameObject());
    return;
  }
  instance_ = engine::Ref<UISystem>(this);
}

std::vector<GameObject*> UISystem::Init(int count) {
  std::vector<GameObject*> out;
  GameObject* first = layer.Get();
  // Without a template the answer is an empty list, so callers can't count on a first layer.
  if (!first) {
    engine::Log::Error("UISystem: no layer template");
    return out;
  }
  first->SetName("Layer_1");
  out.push_back(first);
  // Starts at 2 because the template itself serves as layer 1: a count of 3 gives Layer_1 to
  // Layer_3, and a count of 1 or less still gives Layer_1.
  for (int i = 2; i <= count; ++i) {
    GameObject* copy = GameObject::Instantiate(*first, &gameObject());
    copy->SetName("Layer_" + std::to_string(i));
    out.push_back(copy);
  }
  // The message-box template stays over the layers, hidden.
  if (GameObject* t = tip.Get()) {
    // The clones were just added under the same canvas, so the box has to be moved behind them in
    // sibling order to draw on top.
    t->transform().SetAsLastSibling();
    t->SetActive(false);
  }
  return out;
}

namespace {

GameObject* Stretch(const char* name, GameObject* parent) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<eui::RectTransform>()->SetStretch();
  return go;
}

// The canvas when the build ships no "UICanvas" resource.
GameObject* MakeDefaultCanvas() {
  GameObject* root = GameObject::Create("UISystem");
  // Every phone shape shows the whole reference layout, with the bars clear of a cut-out.
  auto* canvas = root->AddComponent<eui::Canvas>();
  canvas->screenMatchMode = eui::Canvas::ScreenMatchMode::Expand;
  canvas->safeArea = true;
  root->AddComponent<eui::RectTransform>();
  // The child names "EventSystem", "Layer" and "Tip" must match the ones Get looks up, since this
  // canvas has no fields read from a file.
  GameObject::Create("EventSystem", root);
  Stretch("Layer", root);
  GameObject* tip = GameObject::Create("Tip", root);
  auto* rt = tip->AddComponent<eui::RectTransform>();
  rt->sizeDelta = {800, 140};
  tip->AddComponent<eui::Image>()->color = engine::Color(0, 0, 0, 0.75f);
  GameObject* text = Stretch("txtValue", tip);
  auto* t = text->AddComponent<eui::Text>();
  t->alignment = eui::Text::Align::MiddleCenter;
  t->fontSize = 44;
  t->raycastTarget = false;
  tip->SetActive(false);
  return root;
}

}  // namespace

UISystem* UISystem::Get() {
  if (UISystem* s = instance_.Get()) return s;
  // The types are registered before the prefab is built, so that the builder can create components
  // by these names.
  eui::RegisterUIComponents();
  engine::RegisterComponentType<UISystem>("UISystem");
  GameObject* root = nullptr;
  if (auto prefab = Ostrel::AssetManager::LoadAssetByResources<engine::Prefab>("UICanvas"))
    root = engine::SceneBuilder::Instantiate(prefab->doc(), "UICanvas", nullptr);
  if (!root) root = MakeDefaultCanvas();
  root->SetName("UISystem");
  GameObject::DontDestroyOnLoad(root);
  auto* sys = root->GetComponent<UISystem>();
  if (!sys) sys = root->AddComponent<UISystem>();
  auto child = [root](const char* name) {
    engine::Transform* t = root->transform().Find(name);
    return t ? t->gameObject().Self() : engine::ObjectRef();
  };
  // Only empty references are looked up by name; one set by the prefab's own fields wins. A
  // missing child leaves the reference empty.
  if (!sys->eventSystem) sys->eventSystem = child("EventSystem");
  if (!sys->layer) sys->layer = child("Layer");
  if (!sys->tip) sys->tip = child("Tip");
  instance_ = engine::Ref<UISystem>(sys);
  return sys;
}
