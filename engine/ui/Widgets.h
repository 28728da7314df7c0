#pragma once
// User-interface components: rectangles laid out on a canvas, what they draw (Image, Text),
// what the pointer does with them (Button, Toggle, ScrollRect) and how children are
// arranged (layout groups). They live on ordinary scene objects under a Canvas; UISystem.h
// lays them out, draws them after the world and routes the pointer to them.
//
// Canvas coordinates: reference units of the canvas (1080 x 1920 portrait, scaled to the
// window), origin at the bottom left, y up. Anchors and pivots are fractions of the parent
// rectangle / of the own one, (0, 0) bottom left.
//
// Scene and prefab files fill them through their registered names (FORMAT.md beside this).
#include <SDL.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace engine::ui {

// A list of callbacks. Listeners added or removed while it runs take effect next time.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  // Answers an id for RemoveListener.
  int AddListener(Listener f) {
    listeners_.push_back({next_, std::move(f)});
    return next_++;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return int(listeners_.size()); }
  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& l : copy) l.second(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 1;
};

Color Multiply(Color a, Color b);

class RectTransform : public Component {
 public:
  RectTransform() = default;
  RectTransform(const RectTransform& o)
      : Component(o),
        anchorMin(o.anchorMin),
        anchorMax(o.anchorMax),
        pivot(o.pivot),
        anchoredPosition(o.anchoredPosition),
        sizeDelta(o.sizeDelta) {}
  void ReadFields(const nlohmann::json& fields) override;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Stretches to the whole parent rectangle.
  void SetStretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {};
  }

  // The rectangle of the last layout, in canvas units. Layout runs before every hit test
  // and every drawn frame (UISystem::Layout).
  Rect rect() const { return rect_; }
  // The rectangle this node would take inside a parent rectangle.
  Rect Compute(const Rect& parent) const;
  // Set by the layout pass.
  void SetComputedRect(const Rect& r) { rect_ = r; }

 private:
  friend class ScrollRect;
  Rect rect_{};
};

// The root of a user-interface tree. Its rectangle is the whole window, in reference units
// scaled as the scaler says; with safeArea, the window less the strips at its top and
// bottom that a display cut-out covers (UISystem::SafeInsets).
class Canvas : public Component {
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
  Canvas() = default;
  Canvas(const Canvas& o)
      : Component(o),
        sortingOrder(o.sortingOrder),
        referenceResolution(o.referenceResolution),
        matchWidthOrHeight(o.matchWidthOrHeight),
        screenMatchMode(o.screenMatchMode),
        safeArea(o.safeArea) {}
  void ReadFields(const nlohmann::json& fields) override;
  void OnEnable() override;
  void OnDisable() override;

  int sortingOrder = 0;  // higher draws over lower and is hit first
  Vec2 referenceResolution{1080.0f, 1920.0f};
  // 0: the width decides the scale, 1: the height; between: a blend of the two (in log space).
  float matchWidthOrHeight = 0.5f;
  // Expand: the canvas is at least the reference size both ways, so nothing laid out for
  // the reference leaves a screen of another shape; Shrink: at most the reference size.
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  bool safeArea = false;

  // Screen pixels per canvas unit for a window of that size. The kept answer is read
  // inline: it is only kept for a blend whose inputs passed every check of the full work.
  float ScaleFor(Vec2 screen) const {
    if (const Scale* last = lastScale_ ? &*lastScale_ : nullptr;
        last && last->screen == screen && last->reference == referenceResolution &&
        last->match == matchWidthOrHeight && last->mode == screenMatchMode)
      return last->scale;
    return WorkOutScale(screen);
  }

 private:
  float WorkOutScale(Vec2 screen) const;

  // The last answer and what it was worked out from: everything placed over the world
  // asks every frame, and the blend costs a logarithm and a power.
  struct Scale {
    Vec2 screen, reference;
    float match = 0.0f;
    ScreenMatchMode mode = ScreenMatchMode::MatchWidthOrHeight;
    float scale = 0.0f;
  };
  mutable std::optional<Scale> lastScale_;
};

// Alpha over a subtree; blocksRaycasts off lets the pointer pass through it; interactable
// off disables its controls.
class CanvasGroup : public Component {
 public:
  CanvasGroup() { ++live_; }
  CanvasGroup(const CanvasGroup& o)
      : Component(o), alpha(o.alpha), blocksRaycasts(o.blocksRaycasts), interactable(o.interactable) {
    ++live_;
  }
  ~CanvasGroup() override { --live_; }
  void ReadFields(const nlohmann::json& fields) override;
  // Whether any group exists: most screens have none, and then no control needs to look up
  // its parents for one.
  static bool AnyLive() { return live_ != 0; }
  float alpha = 1.0f;
  bool blocksRaycasts = true;
  bool interactable = true;

 private:
  // Counts objects, not run state: a group outliving a run still counts until it goes.
  static inline int live_ = 0;
};

// Clips the drawing and the hits of its subtree to its rectangle.
class Mask : public Component {
 public:
  Mask() = default;
  Mask(const Mask& o) : Component(o) {}
  void ReadFields(const nlohmann::json& fields) override;
};

// Something drawn in its rectangle.
class Graphic : public Component {
 public:
  Graphic() = default;
  Graphic(const Graphic& o)
      : Component(o), color(o.color), raycastTarget(o.raycastTarget), raycastPadding(o.raycastPadding) {}
  Color color = Color::White();
  // Off: the pointer does not find it (what lies under it does).
  bool raycastTarget = true;
  // Multiplied into the colour by the control that owns it (a button's pressed look).
  Color tint = Color::White();
  // Margins of the area the pointer finds, in canvas units: left, bottom, right, top.
  // Negative margins grow it past the rectangle.
  std::array<float, 4> raycastPadding{};

 protected:
  bool ReadGraphicField(const std::string& key, const nlohmann::json& v);
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  Image() = default;
  Image(const Image& o)
      : Graphic(o),
        sprite(o.sprite),
        type(o.type),
        fillMethod(o.fillMethod),
        fillAmount(o.fillAmount),
        fillOrigin(o.fillOrigin),
        fillClockwise(o.fillClockwise),
        pendingSprite_(o.pendingSprite_) {}
  void ReadFields(const nlohmann::json& fields) override;
  void Awake() override;

  // None: a plain rectangle of the colour.
  std::shared_ptr<const Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;  // [0, 1], used when type is Filled
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right,
  // 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;

  // Loads "Assets/GameAssets/Atlas/<atlas>.spriteatlas" and shows its sprite when the load
  // completes; a missing sprite is logged and the image stays as it was.
  void SetSprite(const std::string& atlas, const std::string& spriteName);
  // A sprite loaded elsewhere (the game's sprite loaders); none: a plain rectangle.
  void SetSprite(std::shared_ptr<const Sprite> s) {
    pendingSprite_.reset();
    sprite = std::move(s);
  }
  // The sprite's pixel size in canvas units (as Unity's native size), when it has one.
  void SetNativeSize();

 private:
  // A sprite named before the image was attached (read from a file): its load waits for
  // Awake, as the answer needs a handle to find the image by.
  std::optional<std::pair<std::string, std::string>> pendingSprite_;
};

// Shows scene objects in its rectangle as a camera of their own would see them: the
// renderers on the UI layer (engine::kUILayer) at or below `target`, looked at along
// `eulerAngles` (a camera's rotation) towards `target`'s position plus `center`, with
// `orthographicSize` world units from the middle of the rectangle to its top edge. The
// main camera leaves the UI layer out, so what shows here shows nowhere else. It takes the
// pointer like any graphic (raycastTarget).
class ModelView : public Graphic {
 public:
  ModelView() = default;
  ModelView(const ModelView& o)
      : Graphic(o),
        target(o.target),
        center(o.center),
        eulerAngles(o.eulerAngles),
        orthographicSize(o.orthographicSize) {}
  void ReadFields(const nlohmann::json& fields) override;

  ObjectRef target;
  Vec3 center{0.0f, 1.0f, 0.0f};
  Vec3 eulerAngles{0.0f, 180.0f, 0.0f};
  float orthographicSize = 1.0f;
};

class TextDrawer;

class Text : public Graphic {
 public:
  enum class Align {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
  };
  Text() = default;
  Text(const Text& o)
      : Graphic(o),
        text(o.text),
        fontSize(o.fontSize),
        alignment(o.alignment),
        wrap(o.wrap),
        lineSpacing(o.lineSpacing) {
    raycastTarget = o.raycastTarget;
  }
  ~Text() override;
  void ReadFields(const nlohmann::json& fields) override;
  void OnDestroy() override;

  std::string text;        // UTF-8; Chinese, English and colour emoji
  float fontSize = 36.0f;  // canvas units
  Align alignment = Align::UpperLeft;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1.0f;

  // Size the text takes at its width (wrapped when wrap is on), in canvas units.
  Vec2 PreferredSize() const;

 private:
  friend class TextDrawer;
  // The last rendered run: redrawn only when what it shows changes.
  SDL_Texture* cache_ = nullptr;
  std::string cacheKey_;
  int cacheW_ = 0, cacheH_ = 0;
  void DropCache();
};

// A control the pointer presses. Its look follows its state through the target graphic's
// tint.
class Selectable : public Component {
 public:
  Selectable() = default;
  Selectable(const Selectable& o)
      : Component(o),
        interactable(o.interactable),
        normalColor(o.normalColor),
        pressedColor(o.pressedColor),
        disabledColor(o.disabledColor),
        targetGraphic(o.targetGraphic) {}
  bool interactable = true;
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  // The graphic tinted; none: the first Graphic on this object.
  Ref<Graphic> targetGraphic;
  // Sets the target graphic's tint from the state (the pointer calls it on change).
  void ApplyTint();

  // Interactable, and no CanvasGroup above it says otherwise.
  bool IsInteractable() const;
  bool isPressed() const;
  void LateUpdate() override;
  Graphic* target();

  // Called by the pointer when a press that started on it ends on it.
  virtual void OnPointerClick() {}
  // Called when a press starts on it, and when that press ends (wherever it ends).
  virtual void OnPointerDown() {}
  virtual void OnPointerUp() {}

 protected:
  bool ReadSelectableField(const std::string& key, const nlohmann::json& v);
  ObjectRef targetNode_;     // from a document: resolved when first needed
  Ref<Graphic> ownGraphic_;  // the first Graphic on this object, when targetGraphic is none

 private:
  Graphic* FindTarget();
  // target()'s last answer: every lookup it makes reads only the two handles and which
  // components exist, so it stands while they and the hierarchy's version are the same.
  struct KeptTarget {
    bool known = false;
    uint64_t hierarchy = 0;
    HandleId graphic, node;
    Graphic* answer = nullptr;
  } keptTarget_;
};

class Button : public Selectable {
 public:
  Button() = default;
  Button(const Button& o) : Selectable(o) {}  // listeners are not copied
  void ReadFields(const nlohmann::json& fields) override;
  Event<> onClick;
  void OnPointerClick() override;
};

class ToggleGroup;

class Toggle : public Selectable {
 public:
  Toggle() = default;
  Toggle(const Toggle& o)
      : Selectable(o),
        graphic(o.graphic),
        group_(o.group_),
        graphicNode_(o.graphicNode_),
        groupNode_(o.groupNode_),
        isOn_(o.isOn_) {}
  void ReadFields(const nlohmann::json& fields) override;
  void Awake() override;
  void OnDestroy() override;
  void OnPointerClick() override;

  // Shown while on (its component is enabled then).
  Ref<Graphic> graphic;
  Event<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Turns it on or off, as a click would (the group's rule applies), notifying listeners
  // when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  ToggleGroup* group() const;
  void SetGroup(ToggleGroup* g);

 private:
  friend class ToggleGroup;
  void Apply(bool on, bool notify);
  Graphic* Checkmark();
  Ref<ToggleGroup> group_;
  ObjectRef graphicNode_, groupNode_;  // from a document: resolved when first needed
  bool registered_ = false;
  bool isOn_ = false;
};

// At most one of its toggles is on; with allowSwitchOff off, clicking the one that is on
// keeps it on.
class ToggleGroup : public Component {
 public:
  ToggleGroup() = default;
  ToggleGroup(const ToggleGroup& o) : Component(o), allowSwitchOff(o.allowSwitchOff) {}
  void ReadFields(const nlohmann::json& fields) override;
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  // The first toggle that is on; null when none.
  Toggle* ActiveToggle() const;
  void SetAllTogglesOff(bool notify = true);
  std::vector<Toggle*> toggles() const;

 private:
  friend class Toggle;
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  void TurnOthersOff(Toggle* on, bool notify);
  std::vector<Ref<Toggle>> toggles_;
};

// Drags its content inside its own rectangle (the viewport), which usually carries a Mask.
// The content never leaves a gap at an edge: a content smaller than the viewport sits at
// its top (vertical) or left (horizontal).
class ScrollRect : public Component {
 public:
  ScrollRect() = default;
  ScrollRect(const ScrollRect& o)
      : Component(o),
        content(o.content),
        horizontal(o.horizontal),
        vertical(o.vertical),
        contentNode_(o.contentNode_) {}
  void ReadFields(const nlohmann::json& fields) override;

  Ref<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  Event<Vec2> onValueChanged;

  // Moves the content by a pointer drag of `delta` canvas units, then clamps it.
  void Scroll(Vec2 delta);
  // Keeps the content inside the rules above (after a layout).
  void Clamp();
  // 0 at the bottom, 1 at the top (1 also when everything fits).
  float verticalNormalizedPosition();
  void SetVerticalNormalizedPosition(float v);
  // 0 at the left, 1 at the right.
  float horizontalNormalizedPosition();
  void SetHorizontalNormalizedPosition(float v);
  RectTransform* Content();

 private:
  void Shift(Vec2 d);
  ObjectRef contentNode_;
};

// Places its active children (those with a RectTransform) from its top left corner. With
// fitContent the own size along the flow grows or shrinks to what the children take, so a
// scroll view's content follows its items.
class LayoutGroup : public Component {
 public:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup& o)
      : Component(o),
        paddingLeft(o.paddingLeft),
        paddingRight(o.paddingRight),
        paddingTop(o.paddingTop),
        paddingBottom(o.paddingBottom),
        fitContent(o.fitContent) {}
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  bool fitContent = false;

  // Positions the children inside `self` (canvas units); answers the size they take,
  // padding included.
  virtual Vec2 Arrange(const Rect& self, const std::vector<RectTransform*>& children) const = 0;
  // The axis fitContent resizes: 0 x, 1 y.
  virtual int FlowAxis() const { return 1; }

 protected:
  bool ReadLayoutField(const std::string& key, const nlohmann::json& v);
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
  GridLayoutGroup() = default;
  GridLayoutGroup(const GridLayoutGroup& o)
      : LayoutGroup(o),
        cellSize(o.cellSize),
        spacing(o.spacing),
        constraint(o.constraint),
        constraintCount(o.constraintCount) {}
  void ReadFields(const nlohmann::json& fields) override;
  Vec2 cellSize{100.0f, 100.0f};
  Vec2 spacing{};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;
  Vec2 Arrange(const Rect& self, const std::vector<RectTransform*>& children) const override;
  int FlowAxis() const override { return constraint == Constraint::FixedRowCount ? 0 : 1; }
  // Columns used for `count` children in a rectangle `width` wide.
  int Columns(float width, int count) const;
};

// Children one after another, top to bottom (vertical) or left to right; each keeps its
// own size along the flow, and takes the full cross size when controlCrossSize is on.
class LinearLayoutGroup : public LayoutGroup {
 public:
  LinearLayoutGroup() = default;
  LinearLayoutGroup(const LinearLayoutGroup& o)
      : LayoutGroup(o), spacing(o.spacing), controlCrossSize(o.controlCrossSize) {}
  float spacing = 0.0f;
  bool controlCrossSize = true;

 protected:
  Vec2 ArrangeLinear(const Rect& self, const std::vector<RectTransform*>& children, bool vertical) const;
  void ReadLinear(const nlohmann::json& fields, const char* type);
};

class VerticalLayoutGroup : public LinearLayoutGroup {
 public:
  void ReadFields(const nlohmann::json& fields) override { ReadLinear(fields, "VerticalLayoutGroup"); }
  Vec2 Arrange(const Rect& self, const std::vector<RectTransform*>& children) const override {
    return ArrangeLinear(self, children, true);
  }
};

class HorizontalLayoutGroup : public LinearLayoutGroup {
 public:
  void ReadFields(const nlohmann::json& fields) override { ReadLinear(fields, "HorizontalLayoutGroup"); }
  Vec2 Arrange(const Rect& self, const std::vector<RectTransform*>& children) const override {
    return ArrangeLinear(self, children, false);
  }
  int FlowAxis() const override { return 0; }
};

// Registers every type above under its class name (UISystem::Install does it too).
void RegisterUIComponents();

}  // namespace engine::ui
