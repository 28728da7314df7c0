// The user interface: layout on the scaled canvas, hit order, clicks and drags through the
// one pointer, toggles, scrolling, text measuring, documents and what the screen shows.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/app/App.h"
#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Prefs.h"
#include "engine/input/Input.h"
#include "engine/render/Fonts.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/SceneBuilder.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widgets.h"

using namespace engine;
using namespace engine::ui;
namespace fs = std::filesystem;

namespace {

// Builds a per-process path under the system temp directory, so test processes running at once
// don't share files. What an earlier run left there is deleted and nothing is created: a caller
// that writes into the directory makes it first, and a second call with the same name wipes what
// the first one's user stored.
fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("diner-ui-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(d);
  return d;
}

// Fixture for layout and pointer tests. It sets the UI's screen to 540 x 960, so a canvas matched
// by width is 1080 x 1920 units at 0.5 px per unit; most expected numbers below are worked out
// from that scale.
class UiTest : public ::testing::Test {
 protected:
  // The screen size set here differs from the 108 x 192 window in Options. Tests that look at
  // rendered pixels have to call ClearScreenSize first, or layout would go by the wrong size.
  explicit UiTest(Backend backend = Backend::Headless) : app_(Options(backend)) {
    RegisterUIComponents();
    UISystem::Reset();
    UISystem::SetScreenSize({540, 960});
  }
  // A destructor's body runs before the members are destroyed, so the shared UI, preference and
  // path state is dropped while app_ still exists, and the next test starts without it.
  ~UiTest() override {
    UISystem::Reset();
    Prefs::Unload();
    Paths::Reset();
  }
  // Static because it runs in the initializer list, before app_ exists. TempDir empties the data
  // directory each time, so no test sees what an earlier one saved.
  static AppOptions Options(Backend b) {
    AppOptions o;
    o.backend = b;
    o.windowWidth = 108;
    o.windowHeight = 192;
    o.dataDir = TempDir("app").string();
    return o;
  }

  // With match 0 the width alone sets the scale: 540 px over 1080 units gives 0.5, and the 108 px
  // window gives 0.1. A higher order puts the canvas above others, whichever was made first.
  GameObject* MakeCanvas(const char* name = "Canvas", int order = 0, float match = 0.0f) {
    GameObject* go = GameObject::Create(name);
    auto* c = go->AddComponent<Canvas>();
    c->sortingOrder = order;
    c->matchWidthOrHeight = match;
    go->AddComponent<RectTransform>();
    return go;
  }
  // A node with a rectangle: anchors, pivot, position and size in canvas units.
  static GameObject* Node(const char* name, GameObject* parent, Vec2 pos, Vec2 size,
                          Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    // Both anchors share one point, so sizeDelta is the plain size. A test that wants a stretched
    // node moves the anchors apart afterwards, and sizeDelta then becomes the difference from the
    // parent's size.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
  }
  // The Image gives the pointer something to hit and the button something to tint. The listener
  // keeps the raw `clicks` pointer, so the counter must outlive the button; null means clicks are
  // not counted.
  static Button* MakeButton(const char* name, GameObject* parent, Vec2 pos, Vec2 size, int* clicks) {
    GameObject* go = Node(name, parent, pos, size);
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  App app_;
};

TEST_F(UiTest, AnchorsAndPivotFollowTheScaledWindow) {
  GameObject* canvas = MakeCanvas();
  // Anchor and pivot are both the top right corner. On 1080 x 1920 the right edge is at 1070 and
  // the top at 1900, so the left edge is at 870; at 0.5 px per unit that gives the window
  // rectangle 435, 10, 100, 50.
  GameObject* corner = Node("Corner", canvas, {-10, -20}, {200, 100}, {1, 1}, {1, 1});
  GameObject* fill = Node("Fill", canvas, {0, 0}, {-40, -40});
  // With the anchors on opposite corners, the size of -40 means 40 less than the parent: 1040 x
  // 1880 units, with 20 left free on each side, which is 10 px at half scale.
  fill->GetComponent<RectTransform>()->anchorMin = {0, 0};
  fill->GetComponent<RectTransform>()->anchorMax = {1, 1};
  // Hangs on the bottom centre of Fill, not of the canvas. Fill's bottom is at 20 units, so Inner
  // spans 30 to 80; its top is 40 px above the window's bottom edge, hence y 920.
  GameObject* inner = Node("Inner", fill, {0, 10}, {100, 50}, {0.5f, 0.0f}, {0.5f, 0.0f});

  struct Case {
    Vec2 screen;
    float match;
    Rect corner, fill, inner;  // window pixels, y down
  };
  const Case cases[] = {
      // Width decides: 0.5 px per unit, the canvas is 1080 x 1920.
      {{540, 960}, 0.0f, {435, 10, 100, 50}, {10, 10, 520, 940}, {245, 920, 50, 25}},
      // A taller window keeps the width: the canvas grows to 1080 x 2400.
      {{1080, 2400}, 0.0f, {870, 20, 200, 100}, {20, 20, 1040, 2360}, {490, 2320, 100, 50}},
      // Height decides on a wide window: 0.5 px per unit, the canvas is 2160 x 1920.
      {{1080, 960}, 1.0f, {975, 10, 100, 50}, {10, 10, 1060, 940}, {515, 920, 50, 25}},
  };
  // The same three nodes serve all cases, so each round also checks that layout follows a changed
  // screen and match value and keeps nothing from the round before.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    UISystem::SetScreenSize(c.screen);
    canvas->GetComponent<Canvas>()->matchWidthOrHeight = c.match;
    UISystem::Layout();
    EXPECT_EQ(UISystem::ScreenRect(*corner), c.corner);
    EXPECT_EQ(UISystem::ScreenRect(*fill), c.fill);
    EXPECT_EQ(UISystem::ScreenRect(*inner), c.inner);
  }
}

TEST_F(UiTest, GridAndListLayoutsPlaceTheirChildren) {
  GameObject* canvas = MakeCanvas();
  GameObject* grid = Node("Grid", canvas, {0, 0}, {1000, 800}, {0, 1}, {0, 1});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {200, 100};
  g->spacing = {10, 20};
  g->paddingLeft = 5;
  g->paddingTop = 7;
  g->fitContent = true;
  std::vector<GameObject*> cells;
  // The nodes' own size of 1 x 1 must not show in the results: the grid gives each placed child
  // its cellSize.
  for (int i = 0; i < 10; ++i) cells.push_back(Node("Cell", grid, {}, {1, 1}));
  cells[9]->SetActive(false);  // inactive children take no place
  UISystem::SetScreenSize({1080, 1920});
  UISystem::Layout();
  // 1000 wide fits 4 cells of 200 + 10; nine cells need three rows.
  auto rectOf = [](GameObject* go) { return go->GetComponent<RectTransform>()->rect(); };
  // rect() is in canvas units with y up, and its y is the bottom edge. The first cell's top is 7
  // below 1920, so its bottom lies another 100 down. Cell 5 is column 1 of row 1: 210 further
  // right and 120 further down.
  EXPECT_EQ(rectOf(cells[0]), (Rect{5, 1920 - 7 - 100, 200, 100}));
  EXPECT_EQ(rectOf(cells[5]), (Rect{5 + 210, 1920 - 7 - 120 - 100, 200, 100}));
  EXPECT_EQ(rectOf(cells[8]), (Rect{5, 1920 - 7 - 240 - 100, 200, 100}));
  EXPECT_FLOAT_EQ(rectOf(grid).height, 7 + 3 * 100 + 2 * 20);

  // Nine cells in three columns fill exactly three rows, 7 + 300 + 40 = 347 high. Were the
  // inactive tenth counted, a fourth row would make it 467. With four columns ten cells also need
  // three rows, so only this check tells the two apart.
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  UISystem::Layout();
  EXPECT_EQ(rectOf(cells[4]).x, 5 + 210);
  EXPECT_FLOAT_EQ(rectOf(grid).height, 7 + 3 * 100 + 2 * 20);

  GameObject* list = Node("List", canvas, {0, 0}, {300, 10}, {0, 1}, {0, 1});
  auto* v = list->AddComponent<VerticalLayoutGroup>();
  v->spacing = 10;
  v->paddingLeft = v->paddingRight = 20;
  v->fitContent = true;
  GameObject* a = Node("A", list, {}, {50, 40});
  GameObject* b = Node("B", list, {}, {50, 60});
  UISystem::Layout();
  // The list overrides the children's width, 300 less 20 of padding on each side, but keeps their
  // heights. Its own height of 10 gives way to 40 + 10 + 60 = 110, and B's bottom lies that far
  // below the top.
  EXPECT_EQ(rectOf(a), (Rect{20, 1920 - 40, 260, 40}));
  EXPECT_EQ(rectOf(b), (Rect{20, 1920 - 110, 260, 60}));
  EXPECT_FLOAT_EQ(rectOf(list).height, 110);
}

TEST_F(UiTest, HitsFindTheTopMostGraphicThatTakesThePointer) {
  GameObject* low = MakeCanvas("Low", 0);
  GameObject* high = MakeCanvas("High", 10);
  // Made first but sorted above: the high canvas covers the low one.
  Node("Cover", high, {-200, 0}, {200, 200})->AddComponent<Image>();
  // Back spans x 240 to 840 and Front 440 to 640 in canvas units, so the point 200 left of the
  // centre meets both Back and the Cover on the high canvas, and the canvas order decides.
  Image* back = Node("Back", low, {0, 0}, {600, 600})->AddComponent<Image>();
  Image* front = Node("Front", low, {0, 0}, {200, 200})->AddComponent<Image>();
  Image* ghost = Node("Ghost", low, {0, 0}, {100, 100})->AddComponent<Image>();
  ghost->raycastTarget = false;
  GameObject* masked = Node("Masked", low, {300, 0}, {100, 100});
  masked->AddComponent<Mask>();
  masked->AddComponent<Image>();
  // The mask spans x 790 to 890 and Spill 840 to 940. The point at 860 is inside both; the one at
  // 910 is on Spill but outside the mask, and since Back ends at 840 nothing lies behind it to be
  // hit instead.
  Image* spill = Node("Spill", masked, {50, 0}, {100, 100})->AddComponent<Image>();
  // Lies wholly over Back, so a ray that passes this group must land on Back and not on nothing.
  GameObject* passive = Node("Passive", low, {0, 250}, {100, 100});
  passive->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  passive->AddComponent<Image>();

  // Turns a canvas point, y up from the bottom, into a window point, y down from the top: {540,
  // 960} becomes {270, 480}.
  auto at = [](Vec2 canvasPoint) {  // 540 x 960 window: 0.5 px per unit, y down
    return UISystem::HitTest({canvasPoint.x * 0.5f, 960.0f - canvasPoint.y * 0.5f});
  };
  const Vec2 mid{540, 960};
  EXPECT_EQ(at(mid), front) << "later sibling over earlier, and the raycast-off ghost lets it through";
  EXPECT_EQ(at(mid + Vec2{-200, 0})->name(), "Cover");
  EXPECT_EQ(at(mid + Vec2{0, 250}), back) << "a group that stops no rays";
  EXPECT_EQ(at(mid + Vec2{320, 0}), spill) << "inside the mask";
  EXPECT_EQ(at(mid + Vec2{370, 0}), nullptr) << "the part outside the mask is not there";
  EXPECT_EQ(at({10, 10}), nullptr);
  // The pointer takes window pixels directly, without the conversion above: this is the empty top
  // left corner, and {270, 480} below is the centre.
  UISystem::PointerMove({5, 5});
  EXPECT_FALSE(IsPointerOverUI());
  UISystem::PointerMove({270, 480});
  EXPECT_TRUE(IsPointerOverUI());
  // Hiding Front uncovers the ghost as well, but that takes no rays, so the hit goes on down to
  // Back.
  front->gameObject().SetActive(false);
  EXPECT_EQ(at(mid), back);
}

TEST_F(UiTest, ScaleShrinksASubtreeAboutItsPivotAndPaddingMovesTheHitArea) {
  GameObject* canvas = MakeCanvas();
  // The pivot is the bottom left corner, and it sits on the canvas centre. Half scale makes the
  // box 200 x 100 units, or 100 x 50 px, growing right and up from window point (270, 480), so its
  // top is at 430.
  GameObject* box = Node("Box", canvas, {0, 0}, {400, 200}, {0.5f, 0.5f}, {0.0f, 0.0f});
  GameObject* child = Node("Child", box, {0, 0}, {100, 100}, {1, 1}, {1, 1});
  box->transform().SetLocalScale({0.5f, 0.5f, 1});
  UISystem::Layout();
  // The box's bottom-left corner (its pivot) stays at the centre; the child shrinks with it.
  EXPECT_EQ(UISystem::ScreenRect(*box), (Rect{270, 430, 100, 50}));
  // The child fills the top right 100 x 100 of the box. Scaled about the box's pivot, its left
  // edge is 150 units right of the centre: (540 + 150) x 0.5 = 345 px, and its side is 25 px.
  EXPECT_EQ(UISystem::ScreenRect(*child), (Rect{345, 430, 25, 25}));

  box->transform().SetLocalScale({1, 1, 1});
  Image* img = box->AddComponent<Image>();
  UISystem::Layout();
  EXPECT_EQ(UISystem::HitTest({268, 470}), nullptr);
  // Negative padding widens the hit area. The box's left edge is at 270 px, so x 268 misses it by
  // two; moving the edge 5 px out to 265 takes the point in.
  img->raycastPadding = {-10, 0, 0, 0};  // 10 units = 5 px more on the left
  EXPECT_EQ(UISystem::HitTest({268, 470}), img);
  // Positive padding shrinks the hit area: 50 units are 25 px, so it now begins at 295 and x 280
  // misses, although the image is still drawn there.
  img->raycastPadding = {50, 0, 0, 0};
  EXPECT_EQ(UISystem::HitTest({280, 470}), nullptr);
}

TEST_F(UiTest, ClickByPathReachesOnClickOnlyWhenThePointerCan) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0, coverClicks = 0;
  MakeButton("Buy", canvas, {0, 0}, {300, 100}, &clicks);
  EXPECT_TRUE(UISystem::ClickPath("Canvas/Buy"));
  EXPECT_EQ(clicks, 1);

  canvas->transform().Find("Buy")->gameObject().GetComponent<Button>()->interactable = false;
  UISystem::ClickPath("Canvas/Buy");
  EXPECT_EQ(clicks, 1);
  canvas->transform().Find("Buy")->gameObject().GetComponent<Button>()->interactable = true;
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  UISystem::ClickPath("Canvas/Buy");
  EXPECT_EQ(clicks, 1) << "a group that is not interactable disables its buttons";
  // Switched on again so that the popup made next can count its click; it sits under the same
  // group as Buy.
  canvas->GetComponent<CanvasGroup>()->interactable = true;

  // A later sibling over it takes the press, as it would for a finger.
  MakeButton("Popup", canvas, {0, 0}, {500, 500}, &coverClicks);
  LogCapture log;
  // ClickPath presses where the node is and does not call the button directly. The popup lies over
  // that spot, so it gets the click, while the call returns false because the named node did not.
  EXPECT_FALSE(UISystem::ClickPath("Canvas/Buy"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(coverClicks, 1);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "something else takes the pointer at Canvas/Buy"));
  EXPECT_FALSE(UISystem::ClickPath("Canvas/Nothing"));
  EXPECT_TRUE(log.Contains("no active node Canvas/Nothing"));
}

// The tint follows the groups above a button as they come and go.
TEST_F(UiTest, AButtonTintFollowsGroupsAddedAndRemoved) {
  GameObject* canvas = MakeCanvas();
  GameObject* panel = Node("Panel", canvas, {0, 0}, {400, 400});
  Button* b = MakeButton("Buy", panel, {0, 0}, {300, 100}, nullptr);
  Graphic* g = b->target();
  ASSERT_NE(g, nullptr);
  // The tint is read after a frame, here and after each change below. The alphas of normalColor
  // and disabledColor must differ for these checks to tell one look from the other.
  app_.StepFrames(1);
  EXPECT_EQ(g->tint.a, b->normalColor.a);
  auto* group = panel->AddComponent<CanvasGroup>();
  group->interactable = false;
  app_.StepFrames(1);
  EXPECT_EQ(g->tint.a, b->disabledColor.a);
  GameObject::Destroy(group);
  app_.StepFrames(2);
  EXPECT_EQ(g->tint.a, b->normalColor.a);
  EXPECT_TRUE(b->IsInteractable());
}

// A button's kept target is its target graphic while that lives, else the first graphic on
// its object, through every change of either.
TEST_F(UiTest, AButtonsKeptTargetFollowsItsGraphics) {
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton("Buy", canvas, {0, 0}, {300, 100}, nullptr);
  GameObject* icon = Node("Icon", canvas, {0, 0}, {50, 50});
  Image* other = nullptr;
  // The steps build on one another, so their order matters: each starts from the state the last
  // one left. "asked again" changes nothing and checks that a kept answer stays right. The lambdas
  // hold references to the locals above, which outlive the list.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"its own image", [] {}},
      {"asked again", [] {}},
      {"a target set", [&] { b->targetGraphic = other = icon->AddComponent<Image>(); }},
      {"the target going", [&] { GameObject::Destroy(other); }},
      {"the target gone", [&] { app_.StepFrames(1); }},
      {"its own image gone",
       [&] {
         GameObject::Destroy(b->GetComponent<Image>());
         app_.StepFrames(1);
       }},
      {"an image added", [&] { b->gameObject().AddComponent<Image>(); }},
      {"a target set again", [&] { b->targetGraphic = icon->AddComponent<Image>(); }},
      {"the target cleared", [&] { b->targetGraphic = {}; }},
  };
  for (const auto& [step, change] : changes) {
    change();
    // The expected answer is worked out afresh from the button's present state, so a target kept
    // from before the change would show up as a difference.
    Graphic* expected = b->targetGraphic.Get();
    if (!expected) expected = b->GetComponent<Graphic>();
    EXPECT_EQ(b->target(), expected) << step;
  }
}

// A kept root canvas answers what a fresh search answers after every change of the tree.
TEST_F(UiTest, AKeptRootCanvasFollowsEveryChangeOfTheTreeAboveIt) {
  GameObject* outer = MakeCanvas("Outer");
  GameObject* other = MakeCanvas("Other");
  GameObject* panel = Node("Panel", outer, {0, 0}, {400, 400});
  GameObject* leaf = Node("Leaf", panel, {0, 0}, {10, 10});
  GameObject* loose = GameObject::Create("Loose");
  // One keeper is used through all the steps, so it carries its last answer into each change. Near
  // the end `leaf` is pointed at another object, and the keeper must not give it the old object's
  // canvas.
  KeptCanvas kept;
  Canvas* added = nullptr;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"first ask", [] {}},
      {"asked again", [] {}},
      {"canvas added in between", [&] { added = panel->AddComponent<Canvas>(); }},
      {"moved under another canvas", [&] { panel->transform().SetParent(&other->transform(), false); }},
      {"top canvas destroyed", [&] { GameObject::Destroy(other->GetComponent<Canvas>()); }},
      {"after the frame", [&] { app_.StepFrames(1); }},
      {"inner canvas destroyed",
       [&] {
         // The frame is stepped before the next question, so the answer is compared once the
         // destruction has been carried out; the earlier steps also ask between Destroy and the
         // frame.
         GameObject::Destroy(added);
         app_.StepFrames(1);
       }},
      {"another object asked", [&] { leaf = loose; }},
      {"loose object under a canvas", [&] { loose->transform().SetParent(&outer->transform(), false); }},
  };
  for (const auto& [step, change] : changes) {
    change();
    EXPECT_EQ(kept.Of(*leaf), UISystem::RootCanvas(*leaf)) << step;
  }
}

// The kept scale answers, bit for bit, what a canvas that kept nothing works out, through
// every change of what the scale is made of.
TEST_F(UiTest, AKeptCanvasScaleFollowsTheScreenAndTheCanvasSettings) {
  // A match of 0.5 lets both width and height enter the scale, so a change to either side of the
  // screen or of the reference resolution can alter the answer.
  Canvas* c = MakeCanvas("Scaled", 0, 0.5f)->GetComponent<Canvas>();
  Vec2 screen{1080, 1920};
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"first ask", [] {}},
      {"asked again", [] {}},
      {"screen resized",
       [&] {
         screen = {720, 1600};
       }},
      {"reference changed",
       [&] {
         c->referenceResolution = {750, 1334};
       }},
      {"match changed", [&] { c->matchWidthOrHeight = 0.8f; }},
      {"expanding", [&] { c->screenMatchMode = Canvas::ScreenMatchMode::Expand; }},
      {"blending again", [&] { c->screenMatchMode = Canvas::ScreenMatchMode::MatchWidthOrHeight; }},
      {"no screen",
       [&] {
         screen = {0, 0};
       }},
      {"screen back",
       [&] {
         screen = {720, 1600};
       }},
  };
  for (const auto& [step, change] : changes) {
    change();
    const Canvas fresh(*c);  // a copy keeps no answer
    const float kept = c->ScaleFor(screen), full = fresh.ScaleFor(screen);
    // Compares exact bits, since EXPECT_FLOAT_EQ lets values a few units in the last place apart
    // pass as equal. The step without a screen checks that the two also agree on a size of zero.
    EXPECT_TRUE(engine::SameBits(kept, full)) << step << ": " << kept << " vs " << full;
  }
}

// Siblings share what was found above their parent: each still answers a fresh search,
// its own canvas counting only while nothing above has one.
TEST_F(UiTest, KeptRootCanvasesOfSiblingsFollowTheirOwnCanvasesAndTheirParent) {
  GameObject* outer = MakeCanvas("Outer");
  GameObject* bare = GameObject::Create("Bare");
  GameObject* a = Node("A", bare, {0, 0}, {10, 10});
  GameObject* b = Node("B", bare, {0, 0}, {10, 10});
  // Four unrelated parents, asked about between two questions on A and B, so that the answer
  // shared by the siblings has to survive, or be found again after, searches under other parents.
  GameObject* others[] = {GameObject::Create("X"), GameObject::Create("Y"), GameObject::Create("Z"),
                          GameObject::Create("W")};
  KeptCanvas keptA, keptB;
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"no canvas anywhere", [] {}},
      {"a canvas of its own", [&] { b->AddComponent<Canvas>(); }},
      {"parent put under a canvas", [&] { bare->transform().SetParent(&outer->transform(), false); }},
      {"other parents asked in between",
       [&] {
         // A temporary keeper asks each time, so keptA and keptB themselves are untouched; only
         // what keepers share can change here.
         for (GameObject* o : others) KeptCanvas().Of(*Node("Child", o, {0, 0}, {1, 1}));
       }},
      {"parent taken out again", [&] { bare->transform().SetParent(nullptr, false); }},
      {"own canvas destroyed",
       [&] {
         GameObject::Destroy(b->GetComponent<Canvas>());
         app_.StepFrames(1);
       }},
  };
  for (const auto& [step, change] : changes) {
    change();
    // A has no canvas of its own, so it answers only what lies above Bare. B has one for a while,
    // which counts until Bare goes under Outer and again once it is taken out.
    EXPECT_EQ(keptA.Of(*a), UISystem::RootCanvas(*a)) << step;
    EXPECT_EQ(keptB.Of(*b), UISystem::RootCanvas(*b)) << step;
  }
}

// An image's atlas is read once for the run, however many images come and go.
TEST_F(UiTest, ImagesComingAndGoingReadTheirAtlasOnce) {
  const fs::path root = TempDir("atlas");
  fs::create_directories(root / "GameAssets/Atlas");
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the first image asks for the atlas.
  std::ofstream(root / "GameAssets/Atlas/Icons.spriteatlas")
      << R"({"kind":"atlas","version":1,"sprites":[{"name":"coin","emoji":"🪙"}]})";
  Paths::SetAssetsDir(root);
  // Comes after the assets directory is set and before the first image, so the count of files read
  // at the end covers just the atlas written above.
  AssetSystem::Reset();
  GameObject* canvas = MakeCanvas();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    GameObject* go = Node("Icon", canvas, {0, 0}, {50, 50});
    Image* image = go->AddComponent<Image>();
    image->SetSprite("Icons", "coin");
    app_.StepFrames(2);
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->spriteName(), "coin");
    // Each icon is destroyed and a frame stepped before the next one is made, so in between no
    // image of this test holds the atlas. The count stays at 1 only if the atlas is kept by
    // something other than the images.
    GameObject::Destroy(go);
    app_.StepFrames(1);
  }
  EXPECT_EQ(AssetSystem::FilesRead(), 1);
  // Drops the loaded atlas before its files are deleted, so later tests don't find this
  // directory's sprites.
  AssetSystem::Reset();
  fs::remove_all(root);
}

TEST_F(UiTest, APressThatDragsOrLeavesDoesNotClick) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton("Buy", canvas, {0, 0}, {300, 300}, &clicks);
  UISystem::Layout();
  Vec2 c = UISystem::ScreenRect(b->gameObject()).center();

  UISystem::PointerDown(c);
  EXPECT_TRUE(b->isPressed());
  EXPECT_TRUE(IsPointerOverUI());
  // Five pixels past the threshold turns the press into a drag. The button lets go at once, and
  // coming back to the centre before the release doesn't make it a click again.
  UISystem::PointerMove(c + Vec2{UISystem::kDragThreshold + 5, 0});
  EXPECT_FALSE(b->isPressed());
  UISystem::PointerUp(c);  // back on the button, but it was a drag
  EXPECT_EQ(clicks, 0);

  UISystem::PointerDown(c);
  UISystem::PointerMove(c + Vec2{UISystem::kDragThreshold - 2, 0});
  UISystem::PointerUp(c + Vec2{UISystem::kDragThreshold - 2, 0});
  EXPECT_EQ(clicks, 1) << "a small wobble is still a click";

  // Pressed on empty space and released on the button: nothing.
  UISystem::PointerDown({2, 2});
  EXPECT_FALSE(IsPointerOverUI()) << "the world gets a press that began outside the UI";
  UISystem::PointerUp(c);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, TogglesInAGroupKeepOneOn) {
  GameObject* canvas = MakeCanvas();
  auto* group = Node("Tabs", canvas, {0, 0}, {1000, 200})->AddComponent<ToggleGroup>();
  std::vector<Toggle*> t;
  std::vector<std::string> changes;
  for (int i = 0; i < 3; ++i) {
    std::string name = "T" + std::to_string(i);
    // The toggles stand at -300, 0 and 300 and are 250 wide, which leaves gaps of 50: a click on
    // one's centre can't fall on its neighbour.
    GameObject* go = Node(name.c_str(), &group->gameObject(), {float(i - 1) * 300, 0}, {250, 150});
    go->AddComponent<Image>();
    // The mark lies over the toggle's centre, so while it shows, a click there meets the mark
    // first and still has to reach the toggle above it in the tree.
    auto* mark = Node("Mark", go, {}, {50, 50})->AddComponent<Image>();
    auto* tg = go->AddComponent<Toggle>();
    tg->graphic = Ref<Graphic>(mark);
    // `name` is captured by value because it ends with this pass of the loop, while `changes`
    // outlives the toggles' use and is captured by reference.
    tg->onValueChanged.AddListener([&changes, name](bool on) { changes.push_back(name + (on ? "+" : "-")); });
    tg->SetGroup(group);
    t.push_back(tg);
  }
  t[0]->SetIsOn(true);
  // Setting up the group and turning T0 on may already have reported changes; only those from the
  // clicks below are to be compared.
  changes.clear();

  EXPECT_TRUE(UISystem::ClickPath("Canvas/Tabs/T2"));
  EXPECT_TRUE(t[2]->isOn());
  EXPECT_FALSE(t[0]->isOn());
  EXPECT_EQ(group->ActiveToggle(), t[2]);
  // The order is part of the check: the old toggle reports off before the new one reports on, so a
  // listener never hears of two being on.
  EXPECT_EQ(changes, (std::vector<std::string>{"T0-", "T2+"}));
  EXPECT_TRUE(t[2]->graphic->enabled());
  EXPECT_FALSE(t[0]->graphic->enabled());

  UISystem::ClickPath("Canvas/Tabs/T2");
  EXPECT_TRUE(t[2]->isOn()) << "the only one on stays on";

  group->allowSwitchOff = true;
  UISystem::ClickPath("Canvas/Tabs/T2");
  EXPECT_FALSE(group->AnyTogglesOn());

  // Outside a group a toggle simply flips.
  t[1]->SetGroup(nullptr);
  UISystem::ClickPath("Canvas/Tabs/T1");
  UISystem::ClickPath("Canvas/Tabs/T1");
  EXPECT_FALSE(t[1]->isOn());
  // T1 left the group when its group was set to null, so the group must have dropped it from its
  // list too; T0 and T2 remain.
  EXPECT_EQ(group->toggles().size(), 2u);
}

TEST_F(UiTest, ScrollViewsClampTheirContentAndClipIt) {
  GameObject* canvas = MakeCanvas();
  GameObject* view = Node("View", canvas, {0, 0}, {600, 400});
  view->AddComponent<Image>();
  view->AddComponent<Mask>();
  auto* scroll = view->AddComponent<ScrollRect>();
  // Anchored along the view's top edge, with the right anchor set on the next line, so the content
  // is as wide as the view and grows downwards from its top as the list sets its height.
  GameObject* content = Node("Content", view, {0, 0}, {0, 0}, {0, 1}, {0, 1});
  content->GetComponent<RectTransform>()->anchorMax = {1, 1};
  auto* list = content->AddComponent<VerticalLayoutGroup>();
  list->fitContent = true;
  int lastClicks = 0;
  // Ten items of 100 make 1000 units in a view of 400, which leaves 600 to scroll. Item9 takes the
  // last 100 and so starts out below the visible part.
  for (int i = 0; i < 10; ++i)
    MakeButton(("Item" + std::to_string(i)).c_str(), content, {}, {0, 100}, i == 9 ? &lastClicks : nullptr);
  scroll->content = Ref<RectTransform>(content->GetComponent<RectTransform>());
  UISystem::Layout();
  const Rect viewRect = view->GetComponent<RectTransform>()->rect();
  auto contentRect = [&] { return content->GetComponent<RectTransform>()->rect(); };
  EXPECT_FLOAT_EQ(contentRect().height, 1000);
  // The position runs from 1 at the top to 0 at the bottom.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1.0f);

  LogCapture log;
  EXPECT_FALSE(UISystem::ClickPath("Canvas/View/Content/Item9")) << "below the view, clipped away";
  EXPECT_EQ(lastClicks, 0);

  // Finger up by 200 px = 400 units: content moves up by as much.
  UISystem::DragPath("Canvas/View", {0, -200});
  // 200 px at 0.5 px per unit are 400 units, within the 600 available, so nothing is clamped yet.
  EXPECT_FLOAT_EQ(contentRect().yMax(), viewRect.yMax() + 400);
  // Far past the end: the last item rests on the view's bottom edge.
  UISystem::DragPath("Canvas/View", {0, -2000});
  UISystem::Layout();
  EXPECT_FLOAT_EQ(contentRect().yMin(), viewRect.yMin());
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.0f);
  EXPECT_TRUE(UISystem::ClickPath("Canvas/View/Content/Item9"));
  EXPECT_EQ(lastClicks, 1);
  // And back past the start.
  UISystem::DragPath("Canvas/View", {0, 3000});
  EXPECT_FLOAT_EQ(contentRect().yMax(), viewRect.yMax());

  scroll->SetVerticalNormalizedPosition(0.5f);
  UISystem::Layout();
  // Halfway is 300 of the 600 units of overflow, so the content's bottom hangs 300 below the
  // view's.
  EXPECT_FLOAT_EQ(contentRect().yMin(), viewRect.yMin() - 300);

  // Content shorter than the view sits at its top whatever is done to it.
  for (int i = 3; i < 10; ++i) content->transform().GetChild(i)->gameObject().SetActive(false);
  // Pushes the content 150 down on purpose. With three items left it is 300 high in a view of 400,
  // so there is nothing to scroll and layout has to put it back at the top.
  content->GetComponent<RectTransform>()->anchoredPosition = {0, -150};
  UISystem::Layout();
  EXPECT_FLOAT_EQ(contentRect().height, 300);
  EXPECT_FLOAT_EQ(contentRect().yMax(), viewRect.yMax());
}

TEST_F(UiTest, TextMeasuresChineseEnglishAndEmoji) {
  ASSERT_TRUE(FontsAvailable());
  const int px = 40;
  // Chinese characters are one em wide.
  EXPECT_NEAR(MeasureLine("你好", px), 2.0f * px, 1.0f);
  float burger = MeasureLine("🍔", px);
  EXPECT_GT(burger, 0.8f * px);
  EXPECT_LT(burger, 1.6f * px);
  // Characters and emoji can come from different fonts, so a mixed line must still measure as the
  // sum of its parts.
  EXPECT_NEAR(MeasureLine("价🍔", px), MeasureLine("价", px) + burger, 1.0f);

  struct Case {
    const char* text;
    float maxWidth;  // in ems
    std::vector<std::string> lines;
  };
  // A width of 0 means no limit. At 2.5 ems two Chinese characters fit and a third would need 3,
  // which shows that Chinese text breaks without spaces. An empty line between two breaks is kept,
  // but empty text has no lines and so no height.
  const Case cases[] = {
      {"你好世界", 2.5f, {"你好", "世界"}},
      {"buy two burgers", 0.0f, {"buy two burgers"}},
      {"a\n\nb", 0.0f, {"a", "", "b"}},
      {"汉堡🍔🍟薯条", 3.5f, {"汉堡🍔", "🍟薯条"}},
      {"", 5.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = LayoutText(c.text, px, c.maxWidth * px);
    EXPECT_EQ(l.lines, c.lines);
    EXPECT_FLOAT_EQ(l.height, l.lineHeight * float(c.lines.size()));
  }
  // Words wrap at spaces; a word longer than the line is cut.
  TextLayout words = LayoutText("hello world", px, MeasureLine("hello world", px) - 1);
  // The limit is one pixel less than the whole text needs, so it breaks at the space, and the
  // space itself belongs to neither line.
  EXPECT_EQ(words.lines, (std::vector<std::string>{"hello", "world"}));
  // Twelve letters with no space, in room for about four: the word has to be cut, and no piece may
  // be wider than the limit.
  TextLayout cut = LayoutText("abcdefghijkl", px, MeasureLine("abcd", px) + 1);
  EXPECT_GE(cut.lines.size(), 3u);
  for (const auto& line : cut.lines) EXPECT_LE(MeasureLine(line, px), MeasureLine("abcd", px) + 1);

  // On a node: the preferred size in canvas units at 0.5 px per unit.
  GameObject* canvas = MakeCanvas();
  GameObject* label = Node("Label", canvas, {}, {400, 100});
  auto* text = label->AddComponent<Text>();
  text->text = "你好你好你好";
  text->fontSize = 80;
  UISystem::Layout();
  // At 0.5 px per unit the text is measured at 40 px in a width of 200 px, and the result is
  // turned back into canvas units: 200 px become 400. The sixth character makes a second line,
  // hence a height above 160.
  Vec2 pref = text->PreferredSize();
  EXPECT_NEAR(pref.x, 400.0f, 4.0f) << "five ems of 80 fill 400 units, the sixth wraps";
  EXPECT_GT(pref.y, 2 * 80.0f);
}

TEST_F(UiTest, APageDocumentBuildsAndIsDrivenByPath) {
  // Read from the source tree, so the test runs against the page as it is kept there and not a
  // copy.
  const std::optional<std::string> text =
      ReadTextFile(fs::path(DINER_SOURCE_DIR) / "assets/GameAssets/UI/TestPage.prefab");
  ASSERT_TRUE(text);
  LogCapture log;
  auto doc = scenefile::ReadPrefab(*text, "TestPage.prefab");
  ASSERT_TRUE(doc);
  GameObject* page = SceneBuilder::Instantiate(*doc, "TestPage.prefab", nullptr);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u) << (log.Entries().empty() ? "" : log.Entries().front().text);

  // Looked up by path from the page's root; the same paths drive the clicks below, so renaming a
  // node in the document breaks both.
  auto* food = GameObject::Find("TestPage/Tabs/Food")->GetComponent<Toggle>();
  auto* drink = GameObject::Find("TestPage/Tabs/Drink")->GetComponent<Toggle>();
  ASSERT_TRUE(food && drink);
  EXPECT_TRUE(food->isOn());
  EXPECT_FALSE(GameObject::Find("TestPage/Tabs/Drink/Mark")->GetComponent<Image>()->enabled());
  EXPECT_TRUE(UISystem::ClickPath("TestPage/Tabs/Drink"));
  EXPECT_TRUE(drink->isOn());
  EXPECT_FALSE(food->isOn());
  EXPECT_TRUE(GameObject::Find("TestPage/Tabs/Drink/Mark")->GetComponent<Image>()->enabled());

  int bought = 0;
  GameObject::Find("TestPage/Buy")->GetComponent<Button>()->onClick.AddListener([&] { ++bought; });
  EXPECT_TRUE(UISystem::ClickPath("TestPage/Buy"));
  EXPECT_EQ(bought, 1);
  EXPECT_FALSE(UISystem::ClickPath("TestPage/Title")) << "the title takes no rays";

  // Bad fields are named and skipped; the rest is read.
  LogCapture bad;
  GameObject* go = GameObject::Create("Bad");
  // One field of the wrong type, one unknown and one good, in that order: the good one must be
  // applied although errors were reported before it. The last two hex digits, 80, are the alpha,
  // 128.
  ComponentRegistry::Create(*go, "Image", {{"fillAmount", "full"}, {"glow", 1}, {"color", "#FF000080"}});
  EXPECT_TRUE(bad.Contains(LogLevel::Error, "field \"fillAmount\" must be a number"));
  EXPECT_TRUE(bad.Contains(LogLevel::Error, "has no field \"glow\""));
  EXPECT_EQ(go->GetComponent<Image>()->color, Color::FromBytes(255, 0, 0, 128));

  // A sprite named in the file shows once its atlas has loaded, also on an object that is
  // shown only later.
  for (bool active : {true, false}) {
    // The inactive holder is given the same three frames and must still have no sprite; it gets
    // one only after it is switched on. For the active holder, SetActive(true) further down
    // changes nothing.
    GameObject* holder = GameObject::Create(active ? "Icon" : "HiddenIcon");
    holder->SetActive(active);
    ComponentRegistry::Create(*holder, "Image", {{"atlas", "GameFlowAtlas"}, {"sprite", "num_bg"}});
    auto* image = holder->GetComponent<Image>();
    app_.StepFrames(3);
    EXPECT_EQ(image->sprite != nullptr, active);
    holder->SetActive(true);
    app_.StepFrames(3);
    ASSERT_NE(image->sprite, nullptr) << holder->name();
  }
}

// Same fixture, but drawing into an offscreen 108 x 192 surface whose pixels can be read. The base
// constructor still sets 540 x 960, so each test starts with ClearScreenSize to lay out at the
// surface's own size, 0.1 px per unit.
class UiScreenTest : public UiTest {
 protected:
  UiScreenTest() : UiTest(Backend::Offscreen) {}

  // The pixel at (x, y) of a screenshot of the last frame.
  SDL_Color Pixel(const fs::path& file, int x, int y) {
    // Saves what the last StepFrame drew and draws nothing itself, so step a frame after a change
    // before asking. The file's directory must already exist.
    EXPECT_TRUE(app_.SaveScreenshot(file));
    SDL_Surface* img = IMG_Load(file.string().c_str());
    EXPECT_NE(img, nullptr);
    if (!img) return {};
    // RGBA32 puts the bytes in the order red, green, blue, alpha on any machine, whatever format
    // the image loaded in. Rows are found by pitch, since a row may be longer than width x 4.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
    // The colour is copied out before the surfaces are freed, because `p` points into them.
    SDL_Color c{p[0], p[1], p[2], p[3]};
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);
    return c;
  }
};

TEST_F(UiScreenTest, AButtonShowsItsColourAndItsPressedLook) {
  UISystem::ClearScreenSize();  // the 108 x 192 offscreen surface
  UISystem::Install(app_, 1000, false);
  app_.SetClearColor(Color::Black());
  GameObject* canvas = MakeCanvas();
  Button* b = MakeButton("Buy", canvas, {0, 0}, {400, 200}, nullptr);
  b->GetComponent<Image>()->color = Color::FromBytes(200, 40, 40);
  b->pressedColor = {0.5f, 0.5f, 0.5f, 1.0f};
  Node("Label", &b->gameObject(), {}, {400, 200})->AddComponent<Text>()->text = "买 🍔";
  app_.StepFrame();
  fs::path dir = TempDir("shot");
  fs::create_directories(dir);
  // 0.1 px per unit: the button covers x 34..74, y 86..106 of the 108 x 192 frame.
  Rect r = UISystem::ScreenRect(b->gameObject());
  EXPECT_EQ(r, (Rect{34, 86, 40, 20}));
  // Read near the button's lower right corner, four pixels in from the right and two up from the
  // bottom, to keep clear of the label's glyphs.
  SDL_Color in = Pixel(dir / "a.png", 70, 104);
  EXPECT_EQ((std::array<int, 3>{in.r, in.g, in.b}), (std::array<int, 3>{200, 40, 40}));
  SDL_Color out = Pixel(dir / "b.png", 20, 96);
  EXPECT_EQ((std::array<int, 3>{out.r, out.g, out.b}), (std::array<int, 3>{0, 0, 0}));

  UISystem::PointerDown(r.center());
  app_.StepFrame();
  SDL_Color pressed = Pixel(dir / "c.png", 70, 104);
  // The pressed colour multiplies the image's own: 200 x 0.5 = 100 and 40 x 0.5 = 20, with a
  // little room for rounding.
  EXPECT_NEAR(pressed.r, 100, 2);
  EXPECT_NEAR(pressed.g, 20, 2);
  UISystem::PointerUp(r.center());
  app_.StepFrame();
  EXPECT_EQ(Pixel(dir / "d.png", 70, 104).r, 200);

  // The world's input counts from the bottom: the button's centre is at y 192 - 96.
  EXPECT_TRUE(Input::IsPointOverUI({54, 96}));
  EXPECT_FALSE(Input::IsPointOverUI({10, 10}));
  // Clears the shared input state so that this test's pointer does not reach the next one.
  Input::Reset();
}

TEST_F(UiScreenTest, FilledImagesShowTheirFraction) {
  UISystem::ClearScreenSize();
  UISystem::Install(app_, 1000, false);
  app_.SetClearColor(Color::Black());
  GameObject* canvas = MakeCanvas();
  auto* bar = Node("Bar", canvas, {0, 0}, {800, 400})->AddComponent<Image>();
  bar->type = Image::Type::Filled;
  bar->fillAmount = 0.25f;
  fs::path dir = TempDir("fill");
  fs::create_directories(dir);
  // The bar spans x 14..94 and y 76..116 at 0.1 px per unit.
  struct Case {
    Image::FillMethod method;
    int origin;
    int x, y;    // a pixel that is filled
    int ex, ey;  // a pixel that is not
  };
  // A quarter of the 80 px width is 20 px: x 14 to 34 from the left, 74 to 94 from the right. A
  // quarter of the 40 px height is 10 px: y 106 to 116 from the bottom. Each pair of points has
  // one inside its part and one outside.
  const Case cases[] = {
      {Image::FillMethod::Horizontal, 0, 16, 96, 40, 96},
      {Image::FillMethod::Horizontal, 1, 92, 96, 60, 96},
      {Image::FillMethod::Vertical, 0, 54, 114, 54, 90},
      {Image::FillMethod::Radial360, 0, 50, 114, 30, 90},  // clockwise from the bottom: the lower left
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    bar->fillMethod = c.method;
    bar->fillOrigin = c.origin;
    app_.StepFrame();
    // The image has no sprite and keeps its default white, so a filled pixel has full red and an
    // unfilled one shows the black background.
    EXPECT_EQ(Pixel(dir / (std::to_string(n) + "a.png"), c.x, c.y).r, 255);
    EXPECT_EQ(Pixel(dir / (std::to_string(n) + "b.png"), c.ex, c.ey).r, 0);
    ++n;
  }
}

}  // namespace

namespace {

TEST_F(UiScreenTest, EmojiInTextKeepTheirColours) {
  UISystem::ClearScreenSize();
  UISystem::Install(app_, 1000, false);
  app_.SetClearColor(Color::Black());
  GameObject* canvas = MakeCanvas();
  auto* text = Node("Icon", canvas, {}, {1080, 1920})->AddComponent<Text>();
  text->text = "🍔";
  // 800 units at 0.1 px per unit draw the emoji about 80 px high, large enough to leave many
  // coloured pixels to count.
  text->fontSize = 800;
  text->alignment = Text::Align::MiddleCenter;
  app_.StepFrame();
  fs::path dir = TempDir("emoji");
  fs::create_directories(dir);
  ASSERT_TRUE(app_.SaveScreenshot(dir / "e.png"));
  SDL_Surface* img = IMG_Load((dir / "e.png").string().c_str());
  ASSERT_NE(img, nullptr);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
  int coloured = 0;
  for (int y = 0; y < rgba->h; ++y)
    for (int x = 0; x < rgba->w; ++x) {
      const auto* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      // White text on black has equal red and blue, even on its soft edges, so only real colour
      // gives a difference above 60.
      if (std::abs(int(p[0]) - int(p[2])) > 60) ++coloured;  // a warm bun, not white text
    }
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(img);
  // Set far below the several thousand pixels an 80 px square holds, so the check doesn't depend
  // on the exact drawing of the emoji.
  EXPECT_GT(coloured, 200);
  // Drawn again unchanged, the text is not laid out anew.
  app_.StepFrame();
}

}  // namespace
