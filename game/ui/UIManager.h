#pragma once
// The page manager: pages load one at a time from "Assets/GameAssets/UI/<PageName>.prefab"
// (through the object pool) into three layers: the constant page (layer 1), full screens
// over it (layer 2) and dialogs (layer 3, which also holds the top page and the message
// boxes). The last page of a list is the topmost.
//
// A request made while another page loads is dropped with the error "正在加载其他界面":
// run an open operation, then co_await WaitPageLoadComplete() before the next one.
// A page reused from the pool opens within the call; one loaded from its asset opens on a
// later frame. Main thread only.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Log.h"
#include "engine/loop/Sequence.h"
#include "engine/scene/Object.h"
#include "game/ui/BasePage.h"

class UIManager {
 public:
  static engine::ObjectRef ConstRoot, ActiveRoot, TipRoot, CommonTipRoot;
  static std::vector<engine::Ref<BasePage>> constPages, activePages, tipPages;
  static engine::Ref<BasePage> topPage;
  static bool isLoad;
  static engine::ObjectRef lastCommonTip;

  // Closes every page now, then loads T as the constant page.
  template <class T>
  static void SetConstPageAsync() {
    Setup();
    CloseAllPage();
    Load<T>(
        ConstRoot, {}, [](T* p) { p->OnOpen(); }, &constPages);
  }
  // Loads T as the constant page; the old pages close when T's object arrives.
  template <class T>
  static void SetConstPageAsync(typename T::Arg arg) {
    Setup();
    Load<T>(
        ConstRoot, [] { CloseAllPage(); }, [arg](T* p) { p->OnOpen(arg); }, &constPages);
  }
  // Hides the first active page (OnClose, deactivated), then loads T over it.
  template <class T>
  static void OpenPageAsync() {
    Setup();
    // As with every open, a request during another load is dropped, after the hide.
    HideActive(true);
    Load<T>(
        ActiveRoot, {}, [](T* p) { p->OnOpen(); }, &activePages);
  }
  // Hides the last active page, then loads T over it.
  template <class T>
  static void OpenPageAsync(typename T::Arg arg) {
    Setup();
    HideActive(false);
    Load<T>(
        ActiveRoot, {}, [arg](T* p) { p->OnOpen(arg); }, &activePages);
  }
  template <class T>
  static void OpenTipPageAsync() {
    Setup();
    Load<T>(
        TipRoot, {}, [](T* p) { p->OnOpen(); }, &tipPages);
  }
  template <class T>
  static void OpenTipPageAsync(typename T::Arg arg) {
    Setup();
    Load<T>(
        TipRoot, {}, [arg](T* p) { p->OnOpen(arg); }, &tipPages);
  }
  // Destroys the top page, then loads T as the new one (under the tip layer).
  template <class T>
  static void SetTopPageAsync() {
    Setup();
    if (BasePage* old = topPage.Get()) DestroyPage(old);
    topPage = {};
    Load<T>(
        TipRoot, {}, [](T* p) { p->OnOpen(); }, nullptr);
  }

  // Pages opened by name, for screens that open pages whose types they do not know (or
  // that are not built yet). RegisterPage makes T openable under T::PageName.
  template <class T>
  static void RegisterPage() {
    RegisterPage(T::PageName, [](const std::any& arg) {
      if constexpr (requires { typename T::Arg; }) {
        const auto* a = std::any_cast<typename T::Arg>(&arg);
        if (!a) {
          engine::Log::Error("page {} opened without its {}", T::PageName, typeid(typename T::Arg).name());
          return false;
        }
        OpenPageAsync<T>(*a);
      } else {
        OpenPageAsync<T>();
      }
      return true;
    });
  }
  // The same for a page that always opens as a dialog (OpenTipPageAsync).
  template <class T>
  static void RegisterTipPage() {
    RegisterPage(T::PageName, [](const std::any&) {
      OpenTipPageAsync<T>();
      return true;
    });
  }
  // Any opener under a name (tests stand in for pages this way); it answers whether it opened.
  static void RegisterPage(std::string name, std::function<bool(const std::any&)> open) {
    namedPages()[std::move(name)] = std::move(open);
  }
  static void ForgetPage(std::string_view name) { namedPages().erase(std::string(name)); }
  static bool HasPage(std::string_view name) { return namedPages().count(std::string(name)) > 0; }
  // Opens the page registered under `name` like OpenPageAsync<T> (`arg`: its open argument,
  // for an OpenArgPage). False, with the error "page {0} is not available", when no page
  // has that name.
  static bool OpenPageAsync(std::string_view name, const std::any& arg = {});

  // Closes the topmost dialog or full screen and refocuses what lies below.
  static void CloseCurPage();
  // The back key. The topmost dialog, else the topmost full screen, closes as its close
  // button would: a button named "btnClose", "closeBtn" or "CloseBtn" on the page is
  // clicked (what it does is the page's: a reward page pays out); a page without one
  // closes through CloseCurPage. A close button that is hidden or switched off right now
  // (a reveal still running) keeps its page. Nothing happens while a page loads.
  enum class BackResult {
    Closed,  // a page closed, or was asked to through its button
    Kept,    // a page is open but cannot close now, or a page is loading
    NoPage,  // nothing over the constant page: the caller may ask to leave the game
  };
  static BackResult Back();
  // Destroys every page of every layer and the top page, without OnClose.
  static void CloseAllPage();
  // True when the first active page is exactly a T.
  template <class T>
  static bool CheckPageIsOpen() {
    BasePage* first = activePages.empty() ? nullptr : activePages.front().Get();
    return first && typeid(*first) == typeid(T);
  }
  // Finishes when no page is loading (at once when none is).
  static engine::Sequence WaitPageLoadComplete();
  // A short message box for `showTime` seconds; the one before it is hidden at once.
  static void CommonTip(const std::string& msg, float showTime);

  // Forgets every page and the layers (tests; the objects go with their scene).
  static void Reset();

 private:
  static std::map<std::string, std::function<bool(const std::any&)>>& namedPages();
  static void Setup();
  static void LoadBusy();
  static void HideActive(bool first);
  static void DestroyPage(BasePage* page);
  using Arrive = std::function<void(engine::GameObject*)>;
  static void LoadObject(const std::string& name, engine::GameObject* layer, Arrive arrive);

  template <class T>
  static void Load(engine::ObjectRef layer, std::function<void()> before, std::function<void(T*)> open,
                   std::vector<engine::Ref<BasePage>>* list) {
    LoadObject(T::PageName, layer.Get(), [before, open, list](engine::GameObject* go) {
      if (before) before();
      T* page = go ? go->GetComponent<T>() : nullptr;
      if (!page) {
        engine::Log::Error("page {} has no {} on its root", T::PageName, T::PageName);
        return;
      }
      engine::Ref<BasePage> ref(page);
      page->AddEvent();
      open(page);
      if (!ref) return;
      if (list)
        list->push_back(ref);
      else
        topPage = ref;
    });
  }
};
