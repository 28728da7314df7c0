// List, tab, grid and button widgets of the screens, on a headless app stepped frame by frame.
#include "engine/ui/Widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Kept.h"
#include "engine/ui/UISystem.h"
#include "game/ui/ActiveList.h"
#include "game/ui/ItemList.h"
#include "game/ui/LocalizationText.h"
#include "game/ui/ToggleList.h"
#include "game/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Builds a headless app with a canvas that the tests hang their objects on. The app's default
// frame length applies, so the timing checks leave a margin around each due time instead of
// counting frames.
class WidgetTest : public ::testing::Test {
 protected:
  // The app is constructed before the body creates any object. UISystem is static, so it is reset
  // here as well as in the destructor, and a test doesn't depend on what ran before it.
  WidgetTest() : app_(Options()) {
    RegisterUIComponents();
    RegisterGameUIComponents();
    UISystem::Reset();
    UISystem::SetScreenSize({1080, 1920});
    canvas_ = GameObject::Create("Canvas");
    canvas_->AddComponent<Canvas>()->matchWidthOrHeight = 0;
    canvas_->AddComponent<RectTransform>();
  }
  // A destructor body runs before the members are destroyed, so the static state is cleared while
  // the app still exists.
  ~WidgetTest() override {
    UISystem::Reset();
    Prefs::Unload();
    Paths::Reset();
  }
  static AppOptions Options() {
    AppOptions o;
    o.backend = Backend::Headless;
    // The process id keeps test processes running side by side out of each other's data folder.
    o.dataDir = (std::filesystem::temp_directory_path() / ("diner-ui-widgets-" + std::to_string(::getpid())))
                    .string();
    return o;
  }
  // A null parent puts the node directly under the canvas.
  GameObject* Node(const char* name, GameObject* parent, Vec2 pos = {}, Vec2 size = {100, 100}) {
    GameObject* go = GameObject::Create(name, parent ? parent : canvas_);
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  }
  // Reads each row's own active flag, not the state inherited from its parents: a row inside a
  // closed panel still counts as shown.
  static std::vector<bool> Shown(const std::vector<ObjectRef>& rows) {
    std::vector<bool> out;
    for (auto& r : rows) out.push_back(r->activeSelf());
    return out;
  }

  App app_;
  GameObject* canvas_ = nullptr;
};

TEST_F(WidgetTest, ItemListReusesRowsAndHidesTheRest) {
  GameObject* content = Node("Content", nullptr);
  GameObject* row = Node("Row", content);
  auto* list = canvas_->AddComponent<ItemList>();
  list->content = content->Self();
  list->template_ = row->Self();
  std::vector<int> rendered;
  auto render = [&](int i, GameObject* go) {
    rendered.push_back(i);
    EXPECT_TRUE(go->activeSelf());
  };
  // With the list's time left at its default, all the rows are rendered within the call.
  list->SetContent(8, render);
  EXPECT_FALSE(row->activeSelf()) << "the template stays hidden";
  list->SetContent(5, render);
  // Shrinking from 8 to 5 destroys nothing: rows 5 to 7 stay in the list, switched off, ready for
  // a longer content.
  EXPECT_EQ(list->itemList.size(), 8u);
  EXPECT_EQ(Shown(list->itemList), (std::vector<bool>{true, true, true, true, true, false, false, false}));
  EXPECT_EQ(rendered, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4}));
  EXPECT_EQ(list->GetFirst(), list->itemList[0].Get());
  rendered.clear();
  list->SetContent(0, render);
  EXPECT_TRUE(rendered.empty());
  EXPECT_EQ(Shown(list->itemList), std::vector<bool>(8, false));
}

TEST_F(WidgetTest, AStagedFillShowsARowPerStepAndANewContentRestartsIt) {
  GameObject* content = Node("Content", nullptr);
  auto* list = canvas_->AddComponent<ItemList>();
  list->content = content->Self();
  list->template_ = Node("Row", content)->Self();
  // With a time set, SetContent renders row 0 at once and leaves the others to later frames, one
  // per 0.5 s.
  list->time = 0.5f;
  std::vector<std::string> rendered;
  list->SetContent(4, [&](int i, GameObject*) { rendered.push_back("a" + std::to_string(i)); });
  EXPECT_EQ(rendered, (std::vector<std::string>{"a0"}));
  // Just past the first step at 0.5 s; a2 would be due at 1 s.
  app_.StepSeconds(0.55);
  EXPECT_EQ(rendered, (std::vector<std::string>{"a0", "a1"}));
  list->SetContent(2, [&](int i, GameObject*) { rendered.push_back("b" + std::to_string(i)); });
  // Long enough for a2 and a3 to appear if the first fill were still running beside the second.
  app_.StepSeconds(2.0);
  EXPECT_EQ(rendered, (std::vector<std::string>{"a0", "a1", "b0", "b1"}));
  // Four rows exist although the first fill rendered only two, so SetContent makes the rows up
  // front and the steps only show them.
  EXPECT_EQ(Shown(list->itemList), (std::vector<bool>{true, true, false, false}));
}

TEST_F(WidgetTest, ToggleListSelectsOneTabAndReportsChanges) {
  GameObject* content = Node("Tabs", nullptr, {}, {1000, 200});
  auto* group = content->AddComponent<ToggleGroup>();
  GameObject* templ = Node("Tab", content, {}, {200, 100});
  templ->AddComponent<Image>();
  auto* t = templ->AddComponent<Toggle>();
  // The tabs are copies of this template, so its group is what makes switching one on switch the
  // previous one off.
  t->SetGroup(group);
  content->AddComponent<HorizontalLayoutGroup>()->spacing = 10;
  auto* tabs = canvas_->AddComponent<ToggleList>();
  tabs->template_ = Ref<Toggle>(t);
  tabs->content = content->Self();
  std::vector<std::string> changes;
  auto onChange = [&](int i, bool on, GameObject*) {
    changes.push_back(std::to_string(i) + (on ? "+" : "-"));
  };
  int renders = 0;
  auto render = [&](int, GameObject*) { ++renders; };

  // The last argument is the tab to select. Index 5 doesn't exist among 3 tabs, so tab 0 is taken
  // and reported like any other selection.
  tabs->SetContent(3, render, onChange, 5);
  EXPECT_EQ(tabs->curSelectIndex, 0) << "a selection past the end takes the first";
  EXPECT_EQ(changes, (std::vector<std::string>{"0+"}));
  EXPECT_EQ(renders, 3);
  changes.clear();
  tabs->GetToggleByIndex(2)->SetIsOn(true);
  // The tab being left reports before the tab being entered, so a handler can close the old page
  // before it opens the new one.
  EXPECT_EQ(changes, (std::vector<std::string>{"0-", "2+"}));
  EXPECT_EQ(tabs->curSelectIndex, 2);

  changes.clear();
  // Selecting -1 leaves no tab on. Tab 2 was on until now, yet the refill doesn't report it going
  // off.
  tabs->SetContent(2, render, onChange, -1);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(tabs->curSelectIndex, -1);
  EXPECT_FALSE(tabs->GetToggleByIndex(2)->gameObject().activeSelf());
  // Two tabs are shown, so 9 becomes 1, the last of them. SetContent treats an index past the end
  // differently and falls back to 0.
  tabs->SelectTarget(9);
  EXPECT_EQ(tabs->curSelectIndex, 1) << "clamped into the tabs shown";

  LogCapture log;
  EXPECT_EQ(tabs->GetToggleByIndex(7), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "index7-err"));
  // Counts the tab hidden by the shorter content too: 3 were made and 2 are shown.
  EXPECT_EQ(tabs->GetToggleCount(), 3);
}

TEST_F(WidgetTest, GridLayout2DCentresItsColumns) {
  GameObject* grid = GameObject::Create("Grid");
  grid->transform().SetPosition({10, 20, 5});
  auto* g = grid->AddComponent<GridLayout2D>();
  g->size = {2, 3};
  g->spacing = {1, 1};
  std::vector<GameObject*> kids;
  for (int i = 0; i < 4; ++i) kids.push_back(GameObject::Create("K", grid));
  struct Case {
    int cols;
    std::vector<Vec3> at;
  };
  // A cell's step is size plus spacing: 3 across and 4 down. The column offset is the column
  // number less half the column count, rounded down. With 3 columns x is 10 + (0 - 1) * 3 = 7,
  // then 10 and 13; with 2 it is 7 and 10, so an even count sits left of centre. The fourth child
  // wraps to y = 20 - 4 = 16.
  const Case cases[] = {
      {3, {{7, 20, 0}, {10, 20, 0}, {13, 20, 0}, {7, 16, 0}}},
      {2, {{7, 20, 0}, {10, 20, 0}, {7, 16, 0}, {10, 16, 0}}},
      {0, {{10, 20, 0}, {10, 16, 0}, {10, 12, 0}, {10, 8, 0}}},  // one column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    g->fixedColCount = c.cols;
    g->Refresh();
    for (size_t i = 0; i < kids.size(); ++i) {
      Vec3 p = kids[i]->transform().position();
      EXPECT_NEAR(p.x, c.at[i].x, 1e-4);
      EXPECT_NEAR(p.y, c.at[i].y, 1e-4);
      // Children land on z = 0 in world space, although the grid itself stands at z = 5.
      EXPECT_NEAR(p.z, 0.0f, 1e-4);
    }
  }
  // The cell size is applied as the child's scale, with z left at 1.
  EXPECT_EQ(kids[0]->transform().localScale(), (Vec3{2, 3, 1}));
}

TEST_F(WidgetTest, ButtonExShrinksRepeatsAndGivesWayToALaterPress) {
  GameObject* a = Node("A", nullptr, {-300, 0}, {200, 200});
  a->AddComponent<Image>();
  auto* ba = a->AddComponent<ButtonEx>();
  GameObject* b = Node("B", nullptr, {300, 0}, {200, 200});
  b->AddComponent<Image>();
  auto* bb = b->AddComponent<ButtonEx>();
  int clicksA = 0, clicksB = 0;
  ba->onClick.AddListener([&] { ++clicksA; });
  bb->onClick.AddListener([&] { ++clicksB; });
  // No frame has run yet, so the layout is asked for by hand before the button's screen rectangle
  // is read.
  UISystem::Layout();

  Vec2 ca = UISystem::ScreenRect(*a).center();
  UISystem::PointerDown(ca);
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 0.95f);
  // The padding goes to -10 for a 200 wide button at scale 0.95, and back to 0 on release.
  EXPECT_NEAR(a->GetComponent<Image>()->raycastPadding[0], -2 * 0.05f * 0.5f * 200, 1e-3);
  UISystem::PointerUp(ca);
  EXPECT_EQ(clicksA, 1);
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 1.0f);
  EXPECT_EQ(a->GetComponent<Image>()->raycastPadding[0], 0.0f);

  // Two fingers: B is pressed while A is held, so A's release clicks nothing; B's does.
  ba->OnPointerDown();
  bb->OnPointerDown();
  ba->OnPointerUp();
  ba->OnPointerClick();
  EXPECT_EQ(clicksA, 1);
  // The same presses with the releases swapped. B clicks, and A still doesn't when it is let go
  // last: B's press took the claim from A for good, not just while B was held.
  ba->OnPointerDown();
  bb->OnPointerDown();
  bb->OnPointerUp();
  bb->OnPointerClick();
  ba->OnPointerUp();
  ba->OnPointerClick();
  EXPECT_EQ(clicksB, 1);
  EXPECT_EQ(clicksA, 1);

  // Held for a second, a looping button repeats every 0.2 s after the first 0.2 s.
  ba->isLoop = true;
  UISystem::PointerDown(ca);
  app_.StepSeconds(1.0);
  // One click was counted before the hold, so the rest are repeats.
  int held = clicksA - 1;
  // Repeats fall due at 0.2, 0.4, 0.6, 0.8 and 1.0 s. The last one is on the edge of the stepped
  // second and may miss it, hence 4 or 5.
  EXPECT_GE(held, 4);
  EXPECT_LE(held, 5);
  UISystem::PointerUp(ca);
  EXPECT_EQ(clicksA, 1 + held + 1) << "the release clicks once more";
  // Long enough for two more repeats if the release had not ended the loop.
  app_.StepSeconds(0.5);
  EXPECT_EQ(clicksA, 1 + held + 1);
}

TEST_F(WidgetTest, ToggleTargetAndRotateFollowEachFrame) {
  GameObject* go = Node("T", nullptr);
  auto* toggle = go->AddComponent<Toggle>();
  auto* img = Node("Dot", go)->AddComponent<Image>();
  auto* target = go->AddComponent<ToggleTarget>();
  target->toggle = Ref<Toggle>(toggle);
  target->image = Ref<Image>(img);
  // Inverts the link: the image is enabled while the toggle is off and disabled while it is on.
  target->isShow = false;
  app_.StepFrame();
  EXPECT_TRUE(img->enabled());
  toggle->SetIsOn(true);
  // The image is updated by the frame, not by SetIsOn, so the change shows only after a step.
  app_.StepFrame();
  EXPECT_FALSE(img->enabled());

  GameObject* spinner = GameObject::Create("Spin");
  spinner->transform().SetLocalEulerAngles({0, 10, 0});
  spinner->AddComponent<Rotate>();
  app_.StepSeconds(0.5);
  // From 10 to 60 degrees in half a second is 100 degrees per second; the tolerance of 2 degrees
  // covers 0.02 s of stepping error.
  EXPECT_NEAR(spinner->transform().localEulerAngles().y, 60.0f, 2.0f);
}

TEST_F(WidgetTest, ActiveListShowsAtMostTwoRowsForTheirLifetime) {
  GameObject* content = Node("Pops", nullptr);
  auto* list = canvas_->AddComponent<ActiveList>();
  list->content = content->Self();
  list->template_ = Node("Pop", content)->Self();
  std::vector<ObjectRef> rows;
  // Keeps the row each pop-up was given, in order of arrival, so that reuse shows up as equal
  // references.
  auto render = [&](GameObject* go) { rows.push_back(go->Self()); };
  list->AddItem(render);
  list->AddItem(render);
  ASSERT_EQ(list->curList.size(), 2u);
  list->AddItem(render);
  EXPECT_EQ(list->curList.size(), 2u);
  // The first row went back when the third arrived, and its object shows the third.
  EXPECT_EQ(rows[2], rows[0]);
  // The oldest pop-up is at the front, which is the one to go when a third arrives.
  EXPECT_EQ(list->curList.front().row, rows[1]);
  app_.StepSeconds(1.0);
  // Without the cancelling, the second row's old wait would end near 3 s and hide the row while it
  // shows this fourth pop-up.
  list->AddItem(render);  // pushes out the second row, whose wait is cancelled
  EXPECT_EQ(rows[3], rows[1]);
  // Now at 3.2 s: the lifetime is therefore more than 2.2 s and at most 3.2 s.
  app_.StepSeconds(2.2);  // the row added at 0 s is gone; the one added at 1 s stays
  ASSERT_EQ(list->curList.size(), 1u);
  EXPECT_EQ(list->curList.front().row, rows[3]);
  EXPECT_TRUE(rows[3]->activeSelf());
  EXPECT_FALSE(rows[2]->activeSelf());
  app_.StepSeconds(1.0);
  EXPECT_TRUE(list->curList.empty());
  EXPECT_FALSE(rows[3]->activeSelf());
}

TEST_F(WidgetTest, APopUpExpiresOnTimeWhileItsListIsHidden) {
  // The list inside a panel that the player closes while the pop-up shows.
  GameObject* panel = Node("Panel", nullptr);
  GameObject* content = Node("Pops", panel);
  auto* list = content->AddComponent<ActiveList>();
  list->content = content->Self();
  list->template_ = Node("Pop", content)->Self();
  ObjectRef row;
  list->AddItem([&](GameObject* go) { row = go->Self(); });
  app_.StepSeconds(1.0);
  // The list goes inactive with its panel. A wait owned by the list through Timer would end
  // silently here and leave the pop-up in place, so the expiry has to run independently of the
  // list being active.
  panel->SetActive(false);
  app_.StepSeconds(2.2);
  EXPECT_TRUE(list->curList.empty()) << "gone at its lifetime, hidden or not";
  // The expired row went back to the pool and can be handed out again.
  EXPECT_EQ(list->pool->FreeCount(), 1);
  panel->SetActive(true);
  app_.StepFrame();
  EXPECT_FALSE(row->activeSelf()) << "the panel opens again without the old pop-up";

  // A list destroyed with pop-ups on show leaves nothing behind to run.
  list->AddItem(nullptr);
  GameObject::Destroy(panel);
  // Runs past the lifetime of the pop-up just added. There is nothing to compare; the step has to
  // get through without touching the destroyed list.
  app_.StepSeconds(3.5);
}

TEST_F(WidgetTest, ALocalisedTextWithoutItsRowKeepsItsText) {
  LogCapture log;
  GameObject* go = Node("Label", nullptr);
  // The field name is spelled this way in the component too, so scene data has to use the same
  // spelling to be read.
  auto* t = static_cast<LocalizationText*>(
      ComponentRegistry::Create(*go, "LocalizationText", {{"lauguageId", 424242}, {"text", "fallback"}}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->lauguageId, 424242);
  // The row is looked up on the first frame; a missing one logs an error and leaves the text from
  // the scene fields.
  app_.StepFrame();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "找不到配置:424242"));
  // Arguments have no row to be filled into, so the text is not touched.
  t->SetContent({"1"});
  EXPECT_EQ(t->text, "fallback");
}

// A kept component answers what GetComponent answers through every change of the object's
// components, and for another object.
TEST_F(WidgetTest, AKeptComponentFollowsTheComponentsOfItsObject) {
  GameObject* go = Node("Lists", nullptr);
  GameObject* other = Node("Other", nullptr);
  KeptComponent<ItemList> kept;
  ItemList* first = nullptr;
  // The steps build on each other, so their order matters. An absent component must not be
  // remembered once one is added, a destroyed one must not be returned after its frame, and the
  // last step points go at an object without a list, where the earlier answer would be wrong.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"none yet", [] {}},
      {"one added", [&] { first = go->AddComponent<ItemList>(); }},
      {"asked again", [] {}},
      {"a second one added", [&] { go->AddComponent<ItemList>(); }},
      {"the first one going", [&] { GameObject::Destroy(first); }},
      {"the first one gone", [&] { app_.StepFrames(1); }},
      {"another kind added", [&] { go->AddComponent<RectTransform>(); }},
      {"another object asked", [&] { go = other; }},
  };
  for (const auto& [step, change] : changes) {
    change();
    // Compared with a fresh GetComponent instead of a fixed value, so the check holds whatever a
    // component being destroyed counts as.
    EXPECT_EQ(kept.Of(*go), go->GetComponent<ItemList>()) << step;
  }
}

}  // namespace
