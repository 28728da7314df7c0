#pragma once
// The persistent canvas that holds the page layers: made on first use from the built-in
// resource "UICanvas" (or, when the build has none, a plain canvas made here), named
// "UISystem" and kept across scene changes. Its `layer` is the template of the layers and
// `tip` the template of the short message box (a child "txtValue" carries its text).
#include <vector>

#include "engine/scene/Object.h"

class UISystem : public engine::Component {
 public:
  void ReadFields(const nlohmann::json& fields) override;
  void Awake() override;

  engine::ObjectRef eventSystem;
  engine::ObjectRef layer;
  engine::ObjectRef tip;

  // Names `layer` "Layer_1" and clones it count - 1 times ("Layer_2", ...); later layers
  // draw over earlier ones. Answers the layers in order.
  std::vector<engine::GameObject*> Init(int count);

  // The canvas, made when there is none.
  static UISystem* Get();
  static UISystem* Instance() { return instance_.Get(); }

 private:
  static engine::Ref<UISystem> instance_;
};
