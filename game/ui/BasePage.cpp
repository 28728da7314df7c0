/*
 * Gives pages shared helpers to find nodes, wire clicks and set texts, with lookups kept in weak
 * per-node caches. AddEvent stores the undo actions of the page's events, and ClearEvent runs them
 * and empties the caches.
 */
#include "game/ui/BasePage.h"

#include "engine/core/Log.h"
#include "game/services/AudioManager.h"
#include "game/ui/LocalizationText.h"

using engine::GameObject;
using engine::ui::Button;
using engine::ui::Text;
using engine::ui::Toggle;

void BasePage::AddEvent() {
  removeActions = GetEvents();
  redRemoveActions = GetRedEvents();
}

void BasePage::ClearEvent() {
  // Each list is moved out before it runs, so an undo action that touches the member list cannot
  // disturb the loop.
  auto reds = std::move(redRemoveActions);
  redRemoveActions.clear();
  for (auto& r : reds)
    if (r) r();
  auto removes = std::move(removeActions);
  removeActions.clear();
  for (auto& r : removes)
    if (r) r();
  textDict.clear();
  for (auto& [node, button] : btnDict)
    if (Button* b = button.Get()) b->onClick.RemoveAllListeners();
  btnDict.clear();
}

// A missing node is logged and gives null, which the button, toggle and text setters accept.
GameObject* BasePage::GetChild(GameObject* root, std::string_view path) {
  engine::Transform* t = root ? root->transform().Find(path) : nullptr;
  if (!t) {
    engine::Log::Error("{0} 找不到子节点:{1}", root ? root->name() : std::string("none"), path);
    return nullptr;
  }
  return &t->gameObject();
}

Button* BasePage::SetButtonAction(GameObject* target, std::function<void()> action) {
  if (!target) return nullptr;
  Button* b = nullptr;
  auto it = btnDict.find(target->Self());
  if (it != btnDict.end()) b = it->second.Get();
  // Reached with no cache entry or with one whose button has died; both look the component up
  // afresh.
  if (!b) {
    b = target->GetComponent<Button>();
    if (!b) return nullptr;
    btnDict[target->Self()] = engine::Ref<Button>(b);
  }
  // A node has one action: setting it again replaces the old one instead of firing both.
  b->onClick.RemoveAllListeners();
  // The click sound plays even when the action is empty.
  b->onClick.AddListener([action = std::move(action)] {
    AudioManager::PlayOneShot(AudioName::Click);
    if (action) action();
  });
  return b;
}

Toggle* BasePage::SetToggleAction(GameObject* target, std::function<void(bool)> action) {
  return SetToggleAction(target ? target->GetComponent<Toggle>() : nullptr, std::move(action));
}

Toggle* BasePage::SetToggleAction(Toggle* toggle, std::function<void(bool)> action) {
  if (!toggle) return nullptr;
  toggle->onValueChanged.RemoveAllListeners();
  toggle->onValueChanged.AddListener([action = std::move(action)](bool on) {
    AudioManager::PlayOneShot(AudioName::Click);
    if (action) action(on);
  });
  return toggle;
}

// Only hits are cached, so a node without a text is searched again at each call.
Text* BasePage::TextOf(GameObject* target) {
  if (!target) return nullptr;
  auto it = textDict.find(target->Self());
  if (it != textDict.end())
    if (Text* t = it->second.Get()) return t;
  Text* t = target->GetComponent<Text>();
  if (t) textDict[target->Self()] = engine::Ref<Text>(t);
  return t;
}

void BasePage::SetTextContent(GameObject* target, const char* content) {
  // A null pointer becomes an empty text, since building a std::string from null is undefined.
  SetTextContent(target, std::string(content ? content : ""));
}

void BasePage::SetTextContent(GameObject* target, const std::string& content) {
  if (Text* t = TextOf(target)) t->text = content;
}

void BasePage::SetTextContent(GameObject* target, const std::string& content, engine::Color color) {
  if (Text* t = TextOf(target)) {
    t->text = content;
    t->color = color;
  }
}

// The leading :: picks the free function; without it this method would call itself for ever.
std::string BasePage::GetGameGoldText(const BigDecimal& number) { return ::GetGameGoldText(number); }

void BasePage::SetGoldText(Text* t, const BigDecimal& number) {
  if (t) t->text = GetGameGoldText(number);
}

void BasePage::SetGoldText(GameObject* target, const BigDecimal& number, engine::Color color) {
  if (Text* t = TextOf(target)) {
    t->text = GetGameGoldText(number);
    t->color = color;
  }
}

void BasePage::SetLocalizationText(GameObject* target, const std::vector<std::string>& args) {
  // A plain Text fails the cast just as a missing node does, so both end in the error log.
  if (auto* t = dynamic_cast<LocalizationText*>(TextOf(target)))
    t->SetContent(args);
  else
    engine::Log::Error("{0} 找不到子节点:{1}", name(), target ? target->name() : std::string("none"));
}
