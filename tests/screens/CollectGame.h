#pragma once
// The real start-up (StartedGame) with the top bar, for the pages of the things to
// collect: opens a page and waits for it, finds and clicks its nodes by path, and on the
// offscreen backend reads the drawn frame back. Helpers end the calling test when what
// they need is not there.
#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"
#include "game/framework/EventSystem.h"
#include "game/framework/GameEventCode.h"
#include "game/screens/TopPage.h"
#include "game/ui/UIManager.h"
#include "screens/StartedGame.h"

class CollectGame : public StartedGame {
 protected:
  void BeforeStart() override {
    engine::Random::InitState(7);
    hooks.setTopPage = [] { UIManager::SetTopPageAsync<TopPage>(); };
    BeforeCollectStart();
  }
  virtual void BeforeCollectStart() {}

  TopPage* Top() const { return dynamic_cast<TopPage*>(UIManager::topPage.Get()); }

  // Opens T (a full screen, or a dialog with `tip`) and steps until it is up.
  template <class T>
  T* Open(bool tip = false) {
    if (tip)
      UIManager::OpenTipPageAsync<T>();
    else
      UIManager::OpenPageAsync<T>();
    return WaitFor<T>();
  }
  template <class T, class Arg>
  T* OpenWith(Arg arg, bool tip) {
    if (tip)
      UIManager::OpenTipPageAsync<T>(std::move(arg));
    else
      UIManager::OpenPageAsync<T>(std::move(arg));
    return WaitFor<T>();
  }
  // The topmost open page of type T (dialogs first), after stepping until there is one.
  template <class T>
  T* WaitFor() {
    T* found = nullptr;
    app->StepUntil(
        [&] {
          found = Find<T>();
          return found != nullptr && !UIManager::isLoad;
        },
        600);
    DINER_REQUIRE(found, "page " << T::PageName << " did not open");
    return found;
  }
  template <class T>
  static T* Find() {
    for (auto* list : {&UIManager::tipPages, &UIManager::activePages, &UIManager::constPages})
      for (auto it = list->rbegin(); it != list->rend(); ++it)
        if (auto* p = dynamic_cast<T*>(it->Get()); p && p->gameObject().activeInHierarchy()) return p;
    return nullptr;
  }

  static engine::GameObject* At(engine::Component& page, const std::string& p) {
    engine::Transform* t = p.empty() ? &page.transform() : page.transform().Find(p);
    return t ? &t->gameObject() : nullptr;
  }
  static engine::GameObject* Need(engine::Component& page, const std::string& p) {
    engine::GameObject* go = At(page, p);
    DINER_REQUIRE(go, "no node " << p << " on " << page.gameObject().name());
    return go;
  }
  static bool On(engine::Component& page, const std::string& p) { return Need(page, p)->activeInHierarchy(); }
  static std::string TextAt(engine::Component& page, const std::string& p) {
    auto* t = Need(page, p)->GetComponent<engine::ui::Text>();
    DINER_REQUIRE(t, "no text at " << p);
    return t->text;
  }
  static std::string SpriteAt(engine::Component& page, const std::string& p) {
    auto* image = Need(page, p)->GetComponent<engine::ui::Image>();
    DINER_REQUIRE(image, "no image at " << p);
    return image->sprite ? image->sprite->spriteName() : std::string();
  }
  // A press and release at the node's centre, as a finger would, then one frame. False
  // when something else takes the pointer there (a row copied from a template shares its
  // path with its siblings, so nodes are tapped by themselves, not by path).
  bool TapNode(engine::GameObject& go) {
    // Lists in lists fit their contents one level a layout pass.
    for (int i = 0; i < 4; ++i) engine::ui::UISystem::Layout();
    const engine::Vec2 c = engine::ui::UISystem::ScreenRect(go).center();
    engine::ui::Graphic* hit = engine::ui::UISystem::HitTest(c);
    const bool reaches = go.activeInHierarchy() && hit && hit->transform().IsChildOf(&go.transform());
    engine::ui::UISystem::PointerDown(c);
    engine::ui::UISystem::PointerUp(c);
    app->StepFrame();
    return reaches;
  }
  bool Tap(engine::Component& page, const std::string& p) { return TapNode(*Need(page, p)); }

  // ---- pictures (offscreen backend)

  struct Shot {
    int w = 0, h = 0;
    std::vector<uint8_t> px;  // RGBA, rows from the top
    const uint8_t* At(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
    static bool Near(const uint8_t* p, engine::Color c, int tol) {
      return std::abs(p[0] - c.R8()) <= tol && std::abs(p[1] - c.G8()) <= tol &&
             std::abs(p[2] - c.B8()) <= tol;
    }
    int Count(engine::Rect r, engine::Color c, int tol = 24) const {
      int n = 0;
      for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.yMax())); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.xMax())); ++x) n += Near(At(x, y), c, tol);
      return n;
    }
    // Pixels that differ between two pictures inside `r`.
    int Differ(const Shot& o, engine::Rect r) const {
      int n = 0;
      for (int y = std::max(0, int(r.y)); y < std::min(h, int(r.yMax())); ++y)
        for (int x = std::max(0, int(r.x)); x < std::min(w, int(r.xMax())); ++x) {
          const uint8_t *a = At(x, y), *b = o.At(x, y);
          n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
        }
      return n;
    }
  };
  // Draws the frame as it stands and reads it back. Set DINER_SHOT_DIR to keep the PNG
  // (named `name`) for a look at it.
  Shot Grab(const std::string& name) {
    app->StepFrame();
    Shot s;
    const engine::RenderContext ctx = app->renderContext();
    s.w = ctx.width;
    s.h = ctx.height;
    s.px.resize(size_t(s.w) * size_t(s.h) * 4);
    EXPECT_EQ(SDL_RenderReadPixels(app->renderer(), nullptr, SDL_PIXELFORMAT_RGBA32, s.px.data(), s.w * 4), 0)
        << SDL_GetError();
    if (const char* keep = std::getenv("DINER_SHOT_DIR")) {
      SDL_Surface* surf =
          SDL_CreateRGBSurfaceWithFormatFrom(s.px.data(), s.w, s.h, 32, s.w * 4, SDL_PIXELFORMAT_RGBA32);
      if (surf) {
        IMG_SavePNG(surf, (std::string(keep) + "/" + name + ".png").c_str());
        SDL_FreeSurface(surf);
      }
    }
    return s;
  }

  // Every text that shows on `page`: drawn inside its own rectangle (ink of its colour
  // there) and no larger than it, so none spills over its neighbours.
  void ExpectTextsInside(engine::Component& page, const Shot& shot) {
    engine::ui::UISystem::Layout();
    int checked = 0;
    for (engine::ui::Text* t : page.gameObject().GetComponentsInChildren<engine::ui::Text>()) {
      if (!t->enabled() || t->text.empty()) continue;
      bool faded = false;
      for (engine::Transform* up = &t->transform(); up; up = up->parent())
        if (auto* g = up->gameObject().GetComponent<engine::ui::CanvasGroup>(); g && g->alpha < 0.5f)
          faded = true;
      if (faded) continue;
      auto* rect = t->gameObject().GetComponent<engine::ui::RectTransform>();
      ASSERT_NE(rect, nullptr) << t->gameObject().name();
      const engine::Rect r = rect->rect();
      const engine::Vec2 need = t->PreferredSize();
      SCOPED_TRACE(PathOf(t->gameObject()) + " \"" + t->text + "\"");
      EXPECT_LE(need.x, r.width + 1.0f);
      EXPECT_LE(need.y, r.height + 1.0f);
      // Emoji come in their own colours: the ink test is for letters and digits.
      bool letters = false;
      for (char c : t->text) letters = letters || std::isalnum(static_cast<unsigned char>(c));
      // Only where it can be seen: inside the screen and every mask above it (a scroll
      // view shows part of its content).
      const engine::Rect onScreen = engine::ui::UISystem::ScreenRect(t->gameObject());
      bool visible = onScreen.x >= 0 && onScreen.y >= 0 && onScreen.xMax() <= float(shot.w) &&
                     onScreen.yMax() <= float(shot.h);
      for (engine::Transform* up = t->transform().parent(); up && visible; up = up->parent())
        if (up->gameObject().GetComponent<engine::ui::Mask>()) {
          const engine::Rect clip = engine::ui::UISystem::ScreenRect(up->gameObject());
          visible = onScreen.x >= clip.x && onScreen.y >= clip.y && onScreen.xMax() <= clip.xMax() &&
                    onScreen.yMax() <= clip.yMax();
        }
      if (letters && visible) {
        const engine::Color ink = engine::ui::Multiply(t->color, t->tint);
        EXPECT_GE(shot.Count(onScreen, ink, 40), 6) << "no ink of its colour in its rectangle";
      }
      ++checked;
    }
    EXPECT_GT(checked, 0) << "no text shows";
  }
};

// The same on the offscreen backend: 540 x 960 pictures.
class CollectShots : public CollectGame {
 protected:
  engine::Backend Backend() const override { return engine::Backend::Offscreen; }
};
