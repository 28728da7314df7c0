/*
 * Keeps the page stacks and moves pages through load, hide, close and refocus. The open templates
 * in the header call Setup, then LoadObject, whose callback subscribes the page's events, opens it
 * and puts it on its list. The isLoad flag admits one load at a time. Closing works from the back
 * of the dialog list, then of the full screens, and falls back to refocusing the constant pages.
 */
#include "game/ui/UIManager.h"

#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/ui/Widgets.h"
#include "game/framework/AssetManager.h"
#include "game/framework/ObjectPool.h"
#include "game/ui/UISystem.h"

using engine::GameObject;

engine::ObjectRef UIManager::ConstRoot, UIManager::ActiveRoot, UIManager::TipRoot, UIManager::CommonTipRoot;
std::vector<engine::Ref<BasePage>> UIManager::constPages, UIManager::activePages, UIManager::tipPages;
engine::Ref<BasePage> UIManager::topPage;
bool UIManager::isLoad = false;
engine::ObjectRef UIManager::lastCommonTip;

namespace {
const engine::RunStateReset kForget{"UIManager", &UIManager::Reset};
}

void UIManager::Setup() {
  // Each open calls Setup, so it returns early once the layers are known; if Init gives fewer than
  // three, the roots stay unset and the next call tries again.
  if (ConstRoot && ActiveRoot && TipRoot) return;
  UISystem* sys = UISystem::Get();
  std::vector<GameObject*> layers = sys->Init(3);
  if (layers.size() < 3) return;
  ConstRoot = layers[0]->Self();
  ActiveRoot = layers[1]->Self();
  TipRoot = layers[2]->Self();
  CommonTipRoot = layers.back()->Self();
}

void UIManager::Reset() {
  ConstRoot = ActiveRoot = TipRoot = CommonTipRoot = {};
  constPages.clear();
  activePages.clear();
  tipPages.clear();
  topPage = {};
  isLoad = false;
  lastCommonTip = {};
}

std::map<std::string, std::function<bool(const std::any&)>>& UIManager::namedPages() {
  // Created on first use, so pages can be registered during static initialisation whatever the
  // order of the source files. Reset leaves this map alone; it is emptied by its own
  // RunStateReset.
  static std::map<std::string, std::function<bool(const std::any&)>> pages;
  static const engine::RunStateReset forget{"UIManager pages", [] { namedPages().clear(); }};
  return pages;
}

bool UIManager::OpenPageAsync(std::string_view name, const std::any& arg) {
  auto it = namedPages().find(std::string(name));
  if (it == namedPages().end()) {
    engine::Log::Error("page {} is not available", name);
    return false;
  }
  return it->second(arg);
}

void UIManager::LoadBusy() { engine::Log::Error("正在加载其他界面"); }

void UIManager::LoadObject(const std::string& name, GameObject* layer, Arrive arrive) {
  if (isLoad) return LoadBusy();
  // Set before the request, because a pooled page arrives within the call and its callback clears
  // the flag; set afterwards, it would stay true and block every later open.
  isLoad = true;
  Ostrel::AssetManager::InstantiateAsyncByPool(
      "Assets/GameAssets/UI/" + name + ".prefab",
      [arrive = std::move(arrive)](GameObject* go) {
        // Cleared before arrive, so that a page's OnOpen can itself open another page.
        isLoad = false;
        arrive(go);
      },
      layer);
}

void UIManager::HideActive(bool first) {
  if (activePages.empty()) return;
  BasePage* p = (first ? activePages.front() : activePages.back()).Get();
  if (!p) return;
  // OnClose is page code and may destroy the page, so it is looked up again before being hidden.
  // The page stays in activePages, ready for CloseCurPage to show it again.
  engine::Ref<BasePage> ref(p);
  p->OnClose();
  if (BasePage* still = ref.Get()) still->gameObject().SetActive(false);
}

void UIManager::DestroyPage(BasePage* page) {
  if (!page) return;
  // Unsubscribed before the release, so the events no longer reach a page that has been given
  // back.
  page->ClearEvent();
  Ostrel::AssetManager::Release(&page->gameObject());
}

void UIManager::CloseAllPage() {
  for (auto* list : {&constPages, &activePages, &tipPages}) {
    // The list is emptied first, so code run while the pages go finds none of them still listed.
    auto pages = std::move(*list);
    list->clear();
    for (auto& p : pages) DestroyPage(p.Get());
  }
  if (BasePage* t = topPage.Get()) DestroyPage(t);
  topPage = {};
}

void UIManager::CloseCurPage() {
  std::vector<engine::Ref<BasePage>>* lists[] = {&tipPages, &activePages};
  bool closed = false, focused = false;
  for (size_t i = 0; i < 2 && !closed; ++i) {
    auto& list = *lists[i];
    // Pages destroyed elsewhere leave dead references; dropping them makes back() a living page.
    std::erase_if(list, [](const engine::Ref<BasePage>& p) { return !p; });
    if (list.empty()) continue;
    engine::Ref<BasePage> last = list.back();
    // Taken off the list before OnClose, so that hook already sees the stack without this page.
    list.pop_back();
    closed = true;
    if (BasePage* p = last.Get()) p->OnClose();
    if (BasePage* p = last.Get()) DestroyPage(p);
    // The search starts in the list just popped and only goes down. Closing the only dialog over a
    // full screen finds tipPages empty and refocuses the last active page; closing a full screen
    // does not look at dialogs.
    for (size_t j = i; j < 2; ++j) {
      auto& next = *lists[j];
      std::erase_if(next, [](const engine::Ref<BasePage>& p) { return !p; });
      if (next.empty()) continue;
      BasePage* p = next.back().Get();
      // Undoes the hiding done by HideActive when a page was opened over this one.
      p->gameObject().SetActive(true);
      p->OnFocus();
      focused = true;
      break;
    }
  }
  if (!closed || !focused) {
    // A copy, since OnFocus may open or close pages and change constPages during the loop.
    auto pages = constPages;
    for (auto& p : pages)
      if (BasePage* page = p.Get()) page->OnFocus();
  }
}

namespace {

// The page's close button: the first node, depth first, of one of the names pages give it.
engine::ui::Button* CloseButtonOf(GameObject& go) {
  // A node with a fitting name but no Button is passed over, and the search goes on into its
  // children.
  static constexpr std::string_view kNames[] = {"btnClose", "closeBtn", "CloseBtn"};
  for (std::string_view n : kNames)
    if (go.name() == n)
      if (auto* b = go.GetComponent<engine::ui::Button>()) return b;
  for (engine::Transform* c : go.transform().children())
    if (auto* b = CloseButtonOf(c->gameObject())) return b;
  return nullptr;
}

}  // namespace

UIManager::BackResult UIManager::Back() {
  if (isLoad) return BackResult::Kept;
  BasePage* top = nullptr;
  // Dialogs come before full screens; the constant and top pages are not considered, so with only
  // those open the answer is NoPage.
  for (auto* list : {&tipPages, &activePages}) {
    std::erase_if(*list, [](const engine::Ref<BasePage>& p) { return !p; });
    if (!list->empty()) {
      top = list->back().Get();
      break;
    }
  }
  if (!top) return BackResult::NoPage;
  if (engine::ui::Button* close = CloseButtonOf(top->gameObject())) {
    if (!close->gameObject().activeInHierarchy() || !close->IsInteractable()) return BackResult::Kept;
    close->onClick.Invoke();
    return BackResult::Closed;
  }
  CloseCurPage();
  return BackResult::Closed;
}

engine::Sequence UIManager::WaitPageLoadComplete() {
  while (isLoad) co_await engine::NextFrame{};
}

void UIManager::CommonTip(const std::string& msg, float showTime) {
  Setup();
  // Hidden now, as its delayed release to the pool may still be pending.
  if (GameObject* last = lastCommonTip.Get(); last && last->activeSelf()) last->SetActive(false);
  UISystem* sys = UISystem::Get();
  engine::ObjectRef templ = sys->tip;
  GameObject* box = Ostrel::ObjectPool::GetObject<GameObject>(
      "_CommonTip",
      [templ]() -> GameObject* {
        GameObject* t = templ.Get();
        if (!t) return nullptr;
        GameObject* copy = GameObject::Instantiate(*t, nullptr);
        copy->SetActive(true);
        return copy;
      },
      CommonTipRoot.Get());
  if (!box) {
    engine::Log::Error("CommonTip: no message box template");
    return;
  }
  box->SetActive(true);
  // A reused box keeps its old place among its siblings, so it is moved to the end each time.
  box->transform().SetAsLastSibling();
  if (engine::Transform* t = box->transform().Find("txtValue"))
    if (auto* text = t->gameObject().GetComponent<engine::ui::Text>()) text->text = msg;
  lastCommonTip = box->Self();
  // Handed back after showTime seconds, so callers need not close the box.
  Ostrel::ObjectPool::Release(box, showTime);
}
