#pragma once
// Every screen is a page: a prefab under "Assets/GameAssets/UI/<PageName>.prefab" whose root
// carries the page class. UIManager opens, hides, refocuses and closes pages; the page
// class gives hooks and small helpers for buttons, toggles and texts.
//
// A page class names itself for the manager and the files:
//   class ShopPage : public NormalPage {
//    public:
//     static constexpr const char* PageName = "ShopPage";
//     void OnOpen() override;
//   };
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Widgets.h"
#include "game/framework/EventSystem.h"
#include "game/numbers/BigDecimal.h"

// Shows or hides a page's part; a part the prefab lacks is skipped.
inline void SetShown(engine::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}
// The colour of a price: white when the player can pay it, red when not.
inline engine::Color PriceColor(bool affordable) {
  return affordable ? engine::Color(1, 1, 1, 1) : engine::Color(1, 0, 0, 1);
}

class BasePage : public engine::Component {
 public:
  // Caches of the helpers, by node.
  std::map<engine::ObjectRef, engine::Ref<engine::ui::Text>> textDict;
  std::map<engine::ObjectRef, engine::Ref<engine::ui::Button>> btnDict;
  std::vector<Ostrel::RemoveAction> removeActions;
  std::vector<std::function<void()>> redRemoveActions;

  // Event-bus subscriptions of the page; their removals run when the page is destroyed.
  virtual std::vector<Ostrel::RemoveAction> GetEvents() { return {}; }
  // Red-dot subscriptions (RedManager::Regist), removed likewise.
  virtual std::vector<std::function<void()>> GetRedEvents() { return {}; }
  // Uncovered again (CloseCurPage) / hidden or closed.
  virtual void OnFocus() {}
  virtual void OnClose() {}

  // Called by the manager around a page's life.
  void AddEvent();
  void ClearEvent();

  // The descendant at `path`; none, with the error "{0} 找不到子节点:" and the path, when
  // there is none.
  engine::GameObject* GetChild(engine::GameObject* root, std::string_view path);
  // Replaces the click listeners of the button on `target` by `action`. Null without one.
  engine::ui::Button* SetButtonAction(engine::GameObject* target, std::function<void()> action);
  engine::ui::Toggle* SetToggleAction(engine::GameObject* target, std::function<void(bool)> action);
  engine::ui::Toggle* SetToggleAction(engine::ui::Toggle* toggle, std::function<void(bool)> action);
  // The text of `target`; null content reads as the empty text.
  void SetTextContent(engine::GameObject* target, const char* content);
  void SetTextContent(engine::GameObject* target, const std::string& content);
  void SetTextContent(engine::GameObject* target, const std::string& content, engine::Color color);
  // Lets the localised text on `target` format its row with `args`.
  void SetLocalizationText(engine::GameObject* target, const std::vector<std::string>& args);
  // The short money text (K, M, B, T, two letters, then "MAX").
  static std::string GetGameGoldText(const BigDecimal& number);
  void SetGoldText(engine::ui::Text* t, const BigDecimal& number);
  void SetGoldText(engine::GameObject* target, const BigDecimal& number, engine::Color color);

 private:
  engine::ui::Text* TextOf(engine::GameObject* target);
};

class NormalPage : public BasePage {
 public:
  virtual void OnOpen() {}
};

template <class OpenArg>
class OpenArgPage : public BasePage {
 public:
  using Arg = OpenArg;
  virtual void OnOpen(OpenArg arg) = 0;
};
