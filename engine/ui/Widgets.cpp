/*
 * Gives the user interface components their behaviour: reading fields from JSON, computing
 * rectangles and canvas scale, loading sprites, and keeping toggles, scroll content and layout
 * groups in order. ReadFields stores plain values at once but keeps references to other nodes as
 * unresolved links, which Resolve turns into components on first use and remembers. Layout groups
 * write anchors, sizes and positions into their children, and RectTransform::Compute turns such
 * values into rectangles in a y-up space. Enabled canvases share one list, which LiveCanvases
 * prunes and sorts. Toggles and their group call each other, so the order of state changes and
 * listener calls matters there.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/AssetSystem.h"
#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/render/Fonts.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scenefile/Fields.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

// Works channel by channel, alpha included: two colours of alpha 0.5 give 0.25.
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

namespace {

// Reads a document's fields object key by key; an unknown key or a wrong value is logged
// with the place being built, and the field keeps its default.
class Reader {
 public:
  Reader(const nlohmann::json& j, const char* type) : json_(j), type_(type) {}
  template <class F>
  void Each(F&& handle) {
    // Null means the document gave no fields, so every default stays and nothing is logged.
    if (json_.is_null()) return;
    if (!json_.is_object()) {
      Log::Error("{}: component {}: fields must be an object", Fields::Place(), type_);
      return;
    }
    // The handler returns false only for a key it does not know. A known key with a wrong value
    // still returns true, as Get has logged it already; otherwise it would be reported twice.
    for (auto it = json_.begin(); it != json_.end(); ++it)
      if (!handle(it.key(), it.value()))
        Log::Error("{}: component {}: has no field \"{}\"; ignored", Fields::Place(), type_, it.key());
  }
  const char* type() const { return type_; }

 private:
  // Held by reference, so the JSON must outlive the reader; the ReadFields methods use it within
  // one call.
  const nlohmann::json& json_;
  const char* type_;
};

void Wrong(const char* type, const std::string& key, const char* expected) {
  Log::Error("{}: component {}: field \"{}\" must be {}; default kept", Fields::Place(), type, key, expected);
}

// Infinity and NaN are refused because a single one would spread through the sums of a layout.
bool Finite(const nlohmann::json& v) { return v.is_number() && std::isfinite(v.get<double>()); }

// The C++ type of the field picks the overload and with it the accepted JSON. On a mismatch `out`
// is left untouched, which is how the default survives.
void Get(const char* type, const std::string& key, const nlohmann::json& v, float& out) {
  if (Finite(v))
    out = float(v.get<double>());
  else
    Wrong(type, key, "a number");
}
void Get(const char* type, const std::string& key, const nlohmann::json& v, bool& out) {
  if (v.is_boolean())
    out = v.get<bool>();
  else
    Wrong(type, key, "true or false");
}
void Get(const char* type, const std::string& key, const nlohmann::json& v, int& out) {
  // The range is tested on 64 bits before narrowing, so 3000000000 is refused instead of wrapping.
  // A value written as 2.0 is a floating-point number to the JSON library and is refused as well.
  if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX)
    out = v.get<int>();
  else
    Wrong(type, key, "a whole number");
}
void Get(const char* type, const std::string& key, const nlohmann::json& v, std::string& out) {
  if (v.is_string())
    out = v.get<std::string>();
  else
    Wrong(type, key, "a text");
}
void Get(const char* type, const std::string& key, const nlohmann::json& v, Vec2& out) {
  if (v.is_array() && v.size() == 2 && Finite(v[0]) && Finite(v[1]))
    out = {float(v[0].get<double>()), float(v[1].get<double>())};
  else
    Wrong(type, key, "an array of 2 numbers");
}
void Get(const char* type, const std::string& key, const nlohmann::json& v, Color& out) {
  // A value that is not a string and a string that does not parse both end up empty here, so one
  // message covers both.
  auto c = v.is_string() ? scenefile::ParseColor(v.get<std::string>()) : std::nullopt;
  if (c)
    out = Color::FromBytes(c->r, c->g, c->b, c->a);
  else
    Wrong(type, key, "a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
}
void Get(const char* type, const std::string& key, const nlohmann::json& v, Vec3& out) {
  if (v.is_array() && v.size() == 3 && Finite(v[0]) && Finite(v[1]) && Finite(v[2]))
    out = {float(v[0].get<double>()), float(v[1].get<double>()), float(v[2].get<double>())};
  else
    Wrong(type, key, "an array of 3 numbers");
}
// The position of the matching name becomes the enum value, so `names` must list them in the order
// of the enumerators: for Image's type, "sliced" at index 1 becomes E(1). Reordering one side
// alone would silently swap meanings.
template <class E, size_t N>
void GetEnum(const char* type, const std::string& key, const nlohmann::json& v, E& out,
             const std::array<const char*, N>& names) {
  if (v.is_string())
    for (size_t i = 0; i < N; ++i)
      if (v.get<std::string>() == names[i]) {
        out = E(i);
        return;
      }
  // Reached when no name matched or the value is no string; the message lists the accepted names.
  std::string all;
  for (const char* n : names) all += std::string(all.empty() ? "" : ", ") + "\"" + n + "\"";
  Log::Error("{}: component {}: field \"{}\" must be one of {}; default kept", Fields::Place(), type, key,
             all);
}
// A {"node": path} reference of the document being built.
ObjectRef Node(const char* type, const std::string& key, const nlohmann::json& v) {
  // Fields reads by key, so the single value is wrapped in an object under its own key first.
  nlohmann::json one = nlohmann::json::object();
  one[key] = v;
  Fields f(one, type);
  return f.Node(key.c_str());
}

// Returns the remembered component while it lives and otherwise looks it up on the node again. A
// miss is not remembered as final: while the node or its component is absent this gives null, and
// the next call tries again.
template <class T>
T* Resolve(Ref<T>& ref, const ObjectRef& node) {
  if (T* t = ref.Get()) return t;
  GameObject* go = node.Get();
  if (!go) return nullptr;
  ref = Ref<T>(go->GetComponent<T>());
  return ref.Get();
}

// Built on first use, so it does not depend on the order in which static objects start. It holds
// Refs, so a destroyed canvas reads as null.
std::vector<Ref<Canvas>>& Canvases() {
  static std::vector<Ref<Canvas>> list;
  return list;
}

}  // namespace

// Lower sortingOrder comes first. The sort is stable, so equal orders keep the order in which the
// canvases were enabled: orders 0, 5, 0 come out as first, third, second. The result is a snapshot
// of raw pointers, to be used at once and not stored.
std::vector<Canvas*> LiveCanvases() {
  std::vector<Canvas*> out;
  auto& list = Canvases();
  std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
  for (auto& c : list) out.push_back(c.Get());
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// ---- RectTransform

void RectTransform::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "RectTransform");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (k == "anchorMin")
      Get(r.type(), k, v, anchorMin);
    else if (k == "anchorMax")
      Get(r.type(), k, v, anchorMax);
    else if (k == "pivot")
      Get(r.type(), k, v, pivot);
    else if (k == "anchoredPosition")
      Get(r.type(), k, v, anchoredPosition);
    else if (k == "sizeDelta")
      Get(r.type(), k, v, sizeDelta);
    else if (k == "stretch") {
      // "stretch" is an action, not a stored field, and false does nothing. JSON objects iterate
      // in sorted key order by default, so it runs after the anchors, pivot and sizeDelta were
      // read.
      bool s = false;
      Get(r.type(), k, v, s);
      if (s) SetStretch();
    } else
      return false;
    return true;
  });
}

// The anchors pick a box inside the parent, sizeDelta is added to that box's size, and the pivot
// point is placed in it. In a 200 x 100 parent at the origin, anchors and pivot at 0.5 with
// sizeDelta 50 x 20 give x 75, y 40, 50 x 20. With anchors from 0 to 1, sizeDelta is the
// difference from the parent: -20 in x gives a width of 180.
Rect RectTransform::Compute(const Rect& parent) const {
  Vec2 aMin{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
  Vec2 aMax{parent.x + parent.width * anchorMax.x, parent.y + parent.height * anchorMax.y};
  Vec2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
  Vec2 pivotAt{aMin.x + (aMax.x - aMin.x) * pivot.x + anchoredPosition.x,
               aMin.y + (aMax.y - aMin.y) * pivot.y + anchoredPosition.y};
  return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

// ---- Canvas, CanvasGroup, Mask

void Canvas::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "Canvas");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (k == "sortingOrder")
      Get(r.type(), k, v, sortingOrder);
    else if (k == "referenceResolution")
      Get(r.type(), k, v, referenceResolution);
    else if (k == "matchWidthOrHeight")
      Get(r.type(), k, v, matchWidthOrHeight);
    else if (k == "safeArea")
      Get(r.type(), k, v, safeArea);
    else if (k == "screenMatchMode") {
      // Starts as the default name, so a value that is not text falls back to matchWidthOrHeight
      // after Get has logged it. An unknown name leaves the mode as it was.
      std::string mode = "matchWidthOrHeight";
      Get(r.type(), k, v, mode);
      if (mode == "matchWidthOrHeight")
        screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
      else if (mode == "expand")
        screenMatchMode = ScreenMatchMode::Expand;
      else if (mode == "shrink")
        screenMatchMode = ScreenMatchMode::Shrink;
      else
        Log::Warning("Canvas: unknown screenMatchMode \"{}\"", mode);
    } else
      return false;
    return true;
  });
}

void Canvas::OnEnable() { Canvases().push_back(Ref<Canvas>(this)); }
// A disabled canvas still exists and its Ref stays valid, so LiveCanvases would keep returning it
// without this removal.
void Canvas::OnDisable() {
  Ref<Canvas> me(this);
  std::erase(Canvases(), me);
}

float Canvas::WorkOutScale(Vec2 screen) const {
  // Guards the divisions and the logarithms below, which need sizes above zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float kw = screen.x / referenceResolution.x, kh = screen.y / referenceResolution.y;
  // The smaller ratio keeps the whole reference area on screen, the larger one fills the screen.
  // For a 1080 x 1920 reference on 1080 x 2400 the ratios are 1 and 1.25, so Expand gives 1 and
  // Shrink 1.25.
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(kw, kh);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(kw, kh);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending the logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at a match of
  // 0.5 give 1, where a plain average would give 1.25.
  float lw = std::log2(kw), lh = std::log2(kh);
  const float scale = std::exp2(lw + (lh - lw) * m);
  // Stored with every input it was worked out from. The cheaper paths above return without
  // touching it.
  lastScale_ = Scale{screen, referenceResolution, matchWidthOrHeight, screenMatchMode, scale};
  return scale;
}

void CanvasGroup::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "CanvasGroup");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (k == "alpha")
      Get(r.type(), k, v, alpha);
    else if (k == "blocksRaycasts")
      Get(r.type(), k, v, blocksRaycasts);
    else if (k == "interactable")
      Get(r.type(), k, v, interactable);
    else
      return false;
    return true;
  });
}

void Mask::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "Mask");
  // A Mask has no fields, so every key given is reported as unknown.
  r.Each([](const std::string&, const nlohmann::json&) { return false; });
}

// ---- Graphic, Image, Text

bool Graphic::ReadGraphicField(const std::string& k, const nlohmann::json& v) {
  // Derived components offer each key here first and go on to their own when it returns false.
  // Errors name "Graphic", not the derived type.
  if (k == "color")
    Get("Graphic", k, v, color);
  else if (k == "raycastTarget")
    Get("Graphic", k, v, raycastTarget);
  else
    return false;
  return true;
}

void Image::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "Image");
  // The two keys arrive one at a time and a load needs both, so they are collected here and acted
  // on after the loop.
  std::string atlas, name;
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (ReadGraphicField(k, v)) return true;
    if (k == "atlas")
      Get(r.type(), k, v, atlas);
    else if (k == "sprite")
      Get(r.type(), k, v, name);
    else if (k == "type")
      GetEnum(r.type(), k, v, type, std::array{"simple", "sliced", "filled"});
    else if (k == "fillMethod")
      GetEnum(r.type(), k, v, fillMethod, std::array{"horizontal", "vertical", "radial360"});
    else if (k == "fillAmount")
      Get(r.type(), k, v, fillAmount);
    else if (k == "fillOrigin")
      Get(r.type(), k, v, fillOrigin);
    else if (k == "fillClockwise")
      Get(r.type(), k, v, fillClockwise);
    else
      return false;
    return true;
  });
  fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
  if (!atlas.empty() && !name.empty())
    SetSprite(atlas, name);
  else if (!atlas.empty() || !name.empty())
    Log::Error("{}: component Image: \"atlas\" and \"sprite\" go together; no sprite set", Fields::Place());
}

// ---- ModelView

void ModelView::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "ModelView");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (ReadGraphicField(k, v)) return true;
    if (k == "target")
      target = Node(r.type(), k, v);
    else if (k == "center")
      Get(r.type(), k, v, center);
    else if (k == "eulerAngles")
      Get(r.type(), k, v, eulerAngles);
    else if (k == "orthographicSize")
      Get(r.type(), k, v, orthographicSize);
    else
      return false;
    return true;
  });
}

// Picks up a sprite asked for before the component had a handle.
void Image::Awake() {
  if (!pendingSprite_) return;
  // The names are moved out first because SetSprite takes them by reference and resets
  // pendingSprite_ itself; passing its contents directly would leave those references dangling.
  auto [atlas, spriteName] = std::move(*pendingSprite_);
  pendingSprite_.reset();
  SetSprite(atlas, spriteName);
}

namespace {
// One reference to each atlas an image has shown; the asset system's Reset forgets them.
std::map<std::string, HandleId, std::less<>>& KeptAtlases() {
  static std::map<std::string, HandleId, std::less<>> kept;
  return kept;
}
const RunStateReset kForgetAtlases{"ui::Image atlases", [] { KeptAtlases().clear(); }};
}  // namespace

// The sprite is set in a completion callback, so it may change after this returns. Until then the
// old one stays, and it also stays when the atlas or the sprite is not found.
void Image::SetSprite(const std::string& atlas, const std::string& spriteName) {
  // Without a handle id the callback could not refer back to this image, so the request waits for
  // Awake. A second call before then replaces the first.
  if (!handleId()) {
    pendingSprite_.emplace(atlas, spriteName);
    return;
  }
  pendingSprite_.reset();
  std::string key = "Assets/GameAssets/Atlas/" + atlas + ".spriteatlas";
  // This reference belongs to the one request and is released in the callback; the one in
  // KeptAtlases is separate and stays.
  HandleId h = AssetSystem::Load(key);
  // Images come and go all the time (an order's bubble): the first one keeps its atlas
  // loaded for the run, or each new one would read and parse the atlas file again.
  if (HandleId& kept = KeptAtlases()[key]; !AssetSystem::IsValid(kept)) kept = AssetSystem::Load(key);
  // The image may be destroyed before the load completes, so the callback holds a Ref and not
  // `this`.
  Ref<Image> self(this);
  AssetSystem::OnComplete(h, [self, key, spriteName](HandleId done) {
    auto a = AssetAs<SpriteAtlas>(AssetSystem::Result(done));
    // Released before the checks below, so a vanished image or a missing sprite does not leave the
    // reference behind.
    AssetSystem::Release(done);
    Image* img = self.Get();
    if (!img) return;
    auto s = a ? a->GetSprite(spriteName) : nullptr;
    if (!s) {
      Log::Error("image {}: no sprite \"{}\" in {}", img->name(), spriteName, key);
      return;
    }
    img->sprite = std::move(s);
  });
}

// Needs a sprite that has already arrived: called right after SetSprite it may find none, or still
// measure the previous one.
void Image::SetNativeSize() {
  auto* rt = GetComponent<RectTransform>();
  if (!sprite || !rt) return;
  // On stretched anchors this sets the size difference, as the pixel size is not the
  // whole story there.
  rt->sizeDelta = sprite->size();
}

Text::~Text() { DropCache(); }
void Text::OnDestroy() { DropCache(); }
// Runs from both OnDestroy and the destructor; the null pointer makes the second run harmless. The
// key is cleared too, so it cannot match a texture that is gone.
void Text::DropCache() {
  if (cache_) SDL_DestroyTexture(cache_);
  cache_ = nullptr;
  cacheKey_.clear();
}

void Text::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "Text");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (ReadGraphicField(k, v)) return true;
    if (k == "text")
      Get(r.type(), k, v, text);
    else if (k == "fontSize")
      Get(r.type(), k, v, fontSize);
    else if (k == "alignment")
      GetEnum(r.type(), k, v, alignment,
              std::array{"upperLeft", "upperCenter", "upperRight", "middleLeft", "middleCenter",
                         "middleRight", "lowerLeft", "lowerCenter", "lowerRight"});
    else if (k == "wrap")
      Get(r.type(), k, v, wrap);
    else if (k == "lineSpacing")
      Get(r.type(), k, v, lineSpacing);
    else
      return false;
    return true;
  });
}

Vec2 Text::PreferredSize() const {
  // Measured at the pixel size it is drawn at, so wrapping matches the screen.
  float scale = UISystem::ScaleOf(gameObject());
  // A small font on a small scale could round to 0 pixels, so 1 is the least.
  int px = std::max(1, int(std::lround(fontSize * scale)));
  // Stays 0 when wrapping is off or there is no RectTransform. Otherwise it is the width from the
  // last layout, so the result is only as fresh as that.
  float width = 0.0f;
  if (wrap)
    if (auto* rt = GetComponent<RectTransform>()) width = rt->rect().width * scale;
  TextLayout l = LayoutText(text, px, width, lineSpacing);
  return {l.width / scale, l.height / scale};
}

// ---- Selectable, Button

bool Selectable::ReadSelectableField(const std::string& k, const nlohmann::json& v) {
  if (k == "interactable")
    Get("Selectable", k, v, interactable);
  else if (k == "normalColor")
    Get("Selectable", k, v, normalColor);
  else if (k == "pressedColor")
    Get("Selectable", k, v, pressedColor);
  else if (k == "disabledColor")
    Get("Selectable", k, v, disabledColor);
  else if (k == "targetGraphic")
    targetNode_ = Node("Selectable", k, v);
  else
    return false;
  return true;
}

// One CanvasGroup with interactable off, on the object or on any parent, is enough to disable the
// control. The walk is skipped while no group is live.
bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  if (!CanvasGroup::AnyLive()) return true;
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}

bool Selectable::isPressed() const { return UISystem::IsPressed(gameObject()); }

// Called each frame through ApplyTint, so the answer is kept until the hierarchy or either
// reference changes. `known` lets a null answer be kept as well.
Graphic* Selectable::target() {
  const KeptTarget& k = keptTarget_;
  if (k.known && k.hierarchy == HierarchyVersion() && k.graphic == targetGraphic.id() &&
      k.node == targetNode_.id())
    return k.answer;
  Graphic* g = FindTarget();
  // The ids are read after FindTarget, which may have just filled targetGraphic. Taken before,
  // they would not match on the next call and the search would run again.
  keptTarget_ = {true, HierarchyVersion(), targetGraphic.id(), targetNode_.id(), g};
  return g;
}

// An explicit targetGraphic wins, then the node named in the document, then the first Graphic on
// the object itself.
Graphic* Selectable::FindTarget() {
  if (Graphic* g = Resolve(targetGraphic, targetNode_)) return g;
  // Kept while it lives: one added later comes after it, so it stays the first.
  if (Graphic* g = ownGraphic_.Get()) return g;
  Graphic* g = GetComponent<Graphic>();
  ownGraphic_ = g;
  return g;
}

// Disabled wins over pressed. As LateUpdate writes the tint again each frame, a tint set on the
// target by other code does not last; change the colours instead.
void Selectable::ApplyTint() {
  if (Graphic* g = target())
    g->tint = !IsInteractable() ? disabledColor : isPressed() ? pressedColor : normalColor;
}

void Selectable::LateUpdate() { ApplyTint(); }

void Button::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "Button");
  r.Each([&](const std::string& k, const nlohmann::json& v) { return ReadSelectableField(k, v); });
}

void Button::OnPointerClick() {
  if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle, ToggleGroup

void Toggle::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "Toggle");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (ReadSelectableField(k, v)) return true;
    // Written straight to the field: no listener hears of it and the group is not told. Awake
    // brings the checkmark in line.
    if (k == "isOn")
      Get(r.type(), k, v, isOn_);
    else if (k == "graphic")
      graphicNode_ = Node(r.type(), k, v);
    else if (k == "group")
      groupNode_ = Node(r.type(), k, v);
    else
      return false;
    return true;
  });
}

void Toggle::Awake() {
  // Called for its side effect: it registers the toggle, so the group knows it before anyone
  // clicks.
  group();
  if (Graphic* g = Checkmark()) g->SetEnabled(isOn_);
}

void Toggle::OnDestroy() {
  // Uses group_ directly, because group() could resolve and register the toggle again while it is
  // going away.
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

Graphic* Toggle::Checkmark() { return Resolve(graphic, graphicNode_); }

// A getter that also resolves the document's link and registers with the group the first time it
// succeeds, hence the const_cast. registered_ keeps later calls from registering again.
ToggleGroup* Toggle::group() const {
  auto* self = const_cast<Toggle*>(this);
  ToggleGroup* g = Resolve(self->group_, groupNode_);
  if (g && !registered_) {
    self->registered_ = true;
    g->Register(self);
  }
  return g;
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = Ref<ToggleGroup>(g);
  // Without this, group() would find the document's group again after SetGroup(nullptr).
  groupNode_ = ObjectRef();
  registered_ = false;
  if (g) {
    registered_ = true;
    g->Register(this);
    // A toggle that joins while on takes over: the others go off and their listeners are told.
    if (isOn_) g->TurnOthersOff(this, true);
  }
}

void Toggle::OnPointerClick() {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::SetIsOn(bool on) {
  ToggleGroup* g = group();
  // The one that is on stays on when its group may not be left empty.
  if (!on && isOn_ && g && !g->allowSwitchOff) return;
  Apply(on, true);
}

// Goes past the allowSwitchOff check in SetIsOn, so it can leave a group with nothing on.
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

// The state changes before any listener runs. With A on and B clicked, B is set, A goes off and
// its listeners hear false, then B's hear true. Turning others off calls Apply(false), which does
// not enter the group again, so there is no endless loop.
void Toggle::Apply(bool on, bool notify) {
  Ref<Toggle> self(this);
  bool changed = on != isOn_;
  isOn_ = on;
  if (Graphic* c = Checkmark()) c->SetEnabled(on);
  if (on)
    if (ToggleGroup* g = group()) g->TurnOthersOff(this, notify);
  // The listeners of the other toggles have run by now and may have destroyed this one, so `self`
  // is checked before a member is used. Setting the same value again notifies nobody.
  if (changed && notify && self) onValueChanged.Invoke(on);
}

void ToggleGroup::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "ToggleGroup");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (k == "allowSwitchOff")
      Get(r.type(), k, v, allowSwitchOff);
    else
      return false;
    return true;
  });
}

void ToggleGroup::Register(Toggle* t) {
  Ref<Toggle> ref(t);
  // Adding a toggle twice would make it appear twice in toggles().
  if (std::find(toggles_.begin(), toggles_.end(), ref) == toggles_.end()) toggles_.push_back(ref);
}
void ToggleGroup::Unregister(Toggle* t) { std::erase(toggles_, Ref<Toggle>(t)); }

// Returns a new list, so a listener that joins or leaves the group does not disturb the loops
// below. Toggles that are gone are skipped.
std::vector<Toggle*> ToggleGroup::toggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (Toggle* t = r.Get()) out.push_back(t);
  return out;
}

bool ToggleGroup::AnyTogglesOn() const { return ActiveToggle() != nullptr; }

// Counts only toggles that are active and enabled: one that is on but hidden does not make
// AnyTogglesOn true. With several on, the earliest registered wins.
Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles())
    if (t->isOn() && t->isActiveAndEnabled()) return t;
  return nullptr;
}

// Hidden and disabled toggles are switched off too, unlike the search in ActiveToggle.
void ToggleGroup::TurnOthersOff(Toggle* on, bool notify) {
  for (Toggle* t : toggles())
    if (t != on && t->isOn()) t->Apply(false, notify);
}

// Calls Apply directly, so it empties the group even when allowSwitchOff is false.
void ToggleGroup::SetAllTogglesOff(bool notify) {
  for (Toggle* t : toggles())
    if (t->isOn()) t->Apply(false, notify);
}

// ---- ScrollRect

void ScrollRect::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "ScrollRect");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (k == "content")
      contentNode_ = Node(r.type(), k, v);
    else if (k == "horizontal")
      Get(r.type(), k, v, horizontal);
    else if (k == "vertical")
      Get(r.type(), k, v, vertical);
    else
      return false;
    return true;
  });
}

RectTransform* ScrollRect::Content() { return Resolve(content, contentNode_); }

// Moves the stored position and the computed rectangle together, so Clamp and the normalized
// positions see the new place without another layout. The rectangles of the content's children are
// not touched here.
void ScrollRect::Shift(Vec2 d) {
  RectTransform* c = Content();
  if (!c) return;
  c->anchoredPosition += d;
  c->rect_.x += d.x;
  c->rect_.y += d.y;
}

void ScrollRect::Clamp() {
  RectTransform* c = Content();
  auto* self = GetComponent<RectTransform>();
  if (!c || !self) return;
  Rect v = self->rect(), r = c->rect();
  Vec2 d{};
  if (vertical) {
    // The y axis points up, so yMax is the top. Content that fits is held at the top; taller
    // content may leave no gap at either end. In a view from 0 to 100, content from 30 to 330 is
    // moved down by 30.
    if (r.height <= v.height || r.yMax() < v.yMax())
      d.y = v.yMax() - r.yMax();
    else if (r.yMin() > v.yMin())
      d.y = v.yMin() - r.yMin();
  }
  if (horizontal) {
    // The same sideways, except that content that fits is held at the left edge.
    if (r.width <= v.width || r.xMin() > v.xMin())
      d.x = v.xMin() - r.xMin();
    else if (r.xMax() < v.xMax())
      d.x = v.xMax() - r.xMax();
  }
  if (d.x != 0.0f || d.y != 0.0f) Shift(d);
}

// Movement on a switched-off axis is dropped. Clamping comes before the event, so listeners get
// the final position; they are called even when nothing moved.
void ScrollRect::Scroll(Vec2 delta) {
  Shift({horizontal ? delta.x : 0.0f, vertical ? delta.y : 0.0f});
  Clamp();
  onValueChanged.Invoke(Vec2{horizontalNormalizedPosition(), verticalNormalizedPosition()});
}

// 1 is the top and 0 the bottom. In a view from 0 to 100, content 300 high with its yMin at -50
// gives 50 / 200 = 0.25. Content that fits counts as at the top, which also avoids dividing by
// zero.
float ScrollRect::verticalNormalizedPosition() {
  RectTransform* c = Content();
  auto* self = GetComponent<RectTransform>();
  if (!c || !self) return 1.0f;
  Rect v = self->rect(), r = c->rect();
  if (r.height <= v.height) return 1.0f;
  return std::clamp((v.yMin() - r.yMin()) / (r.height - v.height), 0.0f, 1.0f);
}

// The inverse of verticalNormalizedPosition, measured on the rectangles of the last layout. It
// calls no listener and works even when `vertical` is off.
void ScrollRect::SetVerticalNormalizedPosition(float t) {
  RectTransform* c = Content();
  auto* self = GetComponent<RectTransform>();
  if (!c || !self) return;
  Rect v = self->rect(), r = c->rect();
  if (r.height <= v.height) return;
  float want = v.yMin() - std::clamp(t, 0.0f, 1.0f) * (r.height - v.height);
  Shift({0.0f, want - r.yMin()});
}

// 0 is the left edge and 1 the right, so content that fits gives 0.
float ScrollRect::horizontalNormalizedPosition() {
  RectTransform* c = Content();
  auto* self = GetComponent<RectTransform>();
  if (!c || !self) return 0.0f;
  Rect v = self->rect(), r = c->rect();
  if (r.width <= v.width) return 0.0f;
  return std::clamp((v.xMin() - r.xMin()) / (r.width - v.width), 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float t) {
  RectTransform* c = Content();
  auto* self = GetComponent<RectTransform>();
  if (!c || !self) return;
  Rect v = self->rect(), r = c->rect();
  if (r.width <= v.width) return;
  // In a view from 0 to 100 with content 300 wide, t 0.5 puts the content's left edge at -100.
  float want = v.xMin() - std::clamp(t, 0.0f, 1.0f) * (r.width - v.width);
  Shift({want - r.xMin(), 0.0f});
}

// ---- Layout groups

bool LayoutGroup::ReadLayoutField(const std::string& k, const nlohmann::json& v) {
  if (k == "paddingLeft")
    Get("LayoutGroup", k, v, paddingLeft);
  else if (k == "paddingRight")
    Get("LayoutGroup", k, v, paddingRight);
  else if (k == "paddingTop")
    Get("LayoutGroup", k, v, paddingTop);
  else if (k == "paddingBottom")
    Get("LayoutGroup", k, v, paddingBottom);
  else if (k == "fitContent")
    Get("LayoutGroup", k, v, fitContent);
  else
    return false;
  return true;
}

void GridLayoutGroup::ReadFields(const nlohmann::json& fields) {
  Reader r(fields, "GridLayoutGroup");
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (ReadLayoutField(k, v)) return true;
    if (k == "cellSize")
      Get(r.type(), k, v, cellSize);
    else if (k == "spacing")
      Get(r.type(), k, v, spacing);
    else if (k == "constraint")
      GetEnum(r.type(), k, v, constraint, std::array{"flexible", "fixedColumnCount", "fixedRowCount"});
    else if (k == "constraintCount")
      Get(r.type(), k, v, constraintCount);
    else
      return false;
    return true;
  });
  constraintCount = std::max(1, constraintCount);
}

// Gives at least 1, as Arrange divides by it. constraintCount is limited again here because code
// may have changed it since ReadFields.
int GridLayoutGroup::Columns(float width, int count) const {
  switch (constraint) {
    case Constraint::FixedColumnCount:
      return std::max(1, constraintCount);
    case Constraint::FixedRowCount:
      // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
      return std::max(1, (count + std::max(1, constraintCount) - 1) / std::max(1, constraintCount));
    case Constraint::Flexible:
      break;
  }
  float step = cellSize.x + spacing.x;
  // Cells that take no width would divide by zero, so all children share one row.
  if (step <= 0.0f) return std::max(1, count);
  // The last column needs no spacing after it, so one spacing is added to the width: 320 wide with
  // cells of 100 and spacing 10 gives 330 / 110 = 3. The small addend keeps float rounding from
  // losing a column that just fits.
  return std::max(1, int(std::floor((width - paddingLeft - paddingRight + spacing.x) / step + 1e-4f)));
}

// Fills row by row from the top left and returns the size the cells need with padding. With 3
// columns, cells of 100 x 50, spacing 10, no padding and pivots at 0.5, the fifth child lands in
// column 1, row 1, at (160, -85).
Vec2 GridLayoutGroup::Arrange(const Rect& self, const std::vector<RectTransform*>& children) const {
  int n = int(children.size());
  int cols = Columns(self.width, n);
  int rows = n == 0 ? 0 : (n + cols - 1) / cols;
  for (int i = 0; i < n; ++i) {
    RectTransform* c = children[size_t(i)];
    int col = i % cols, row = i / cols;
    // Both anchors sit on the parent's top-left corner, so sizeDelta is the full size and going
    // down means negative y. The child's own anchors are overwritten.
    c->anchorMin = c->anchorMax = {0.0f, 1.0f};
    c->sizeDelta = cellSize;
    c->anchoredPosition = {
        paddingLeft + float(col) * (cellSize.x + spacing.x) + cellSize.x * c->pivot.x,
        -(paddingTop + float(row) * (cellSize.y + spacing.y) + cellSize.y * (1.0f - c->pivot.y))};
  }
  // Two children in a grid of five columns ask for the width of two.
  int usedCols = std::min(cols, n);
  return {paddingLeft + paddingRight + float(usedCols) * cellSize.x +
              float(std::max(0, usedCols - 1)) * spacing.x,
          paddingTop + paddingBottom + float(rows) * cellSize.y + float(std::max(0, rows - 1)) * spacing.y};
}

void LinearLayoutGroup::ReadLinear(const nlohmann::json& fields, const char* type) {
  Reader r(fields, type);
  r.Each([&](const std::string& k, const nlohmann::json& v) {
    if (ReadLayoutField(k, v)) return true;
    if (k == "spacing")
      Get(r.type(), k, v, spacing);
    else if (k == "controlCrossSize")
      Get(r.type(), k, v, controlCrossSize);
    else
      return false;
    return true;
  });
}

// Places the children one after another along the main axis, with `cursor` at the start of the
// next one. Returns the size needed, paddings included; `cross` is the largest extent across that
// axis.
Vec2 LinearLayoutGroup::ArrangeLinear(const Rect& self, const std::vector<RectTransform*>& children,
                                      bool vertical) const {
  float cursor = vertical ? paddingTop : paddingLeft;
  float cross = 0.0f;
  for (RectTransform* c : children) {
    if (vertical) {
      float h = c->sizeDelta.y;
      if (c->anchorMin.y != c->anchorMax.y) h = c->rect().height;  // was stretched: keep what it had
      // sizeDelta is a size only while both anchors coincide, so they are joined before it is set.
      c->anchorMin.y = c->anchorMax.y = 1.0f;
      c->sizeDelta.y = h;
      // With the cursor at 10, a height of 40 and a pivot of 0.5, the pivot lands at -30 and the
      // child's top edge at -10.
      c->anchoredPosition.y = -(cursor + h * (1.0f - c->pivot.y));
      if (controlCrossSize) {
        c->anchorMin.x = 0.0f;
        c->anchorMax.x = 1.0f;
        c->sizeDelta.x = -(paddingLeft + paddingRight);
        // The pivot term cancels the shift that the negative sizeDelta causes. With paddings 10
        // and 30 in a width of 200 and a pivot of 0.5, this is -10, and the child runs from 10 to
        // 170.
        c->anchoredPosition.x = paddingLeft - (paddingLeft + paddingRight) * c->pivot.x;
        // Stretched children follow the group's width, so the width returned is the one the group
        // already has.
        cross = std::max(cross, self.width - paddingLeft - paddingRight);
      } else {
        c->anchorMin.x = c->anchorMax.x = 0.0f;
        c->anchoredPosition.x = paddingLeft + c->sizeDelta.x * c->pivot.x;
        cross = std::max(cross, c->sizeDelta.x);
      }
      cursor += h + spacing;
    } else {
      float w = c->sizeDelta.x;
      if (c->anchorMin.x != c->anchorMax.x) w = c->rect().width;
      c->anchorMin.x = c->anchorMax.x = 0.0f;
      c->sizeDelta.x = w;
      c->anchoredPosition.x = cursor + w * c->pivot.x;
      if (controlCrossSize) {
        c->anchorMin.y = 0.0f;
        c->anchorMax.y = 1.0f;
        c->sizeDelta.y = -(paddingTop + paddingBottom);
        // Starts from paddingBottom, not paddingTop, because y grows upwards from the lower
        // anchor.
        c->anchoredPosition.y = paddingBottom - (paddingTop + paddingBottom) * c->pivot.y;
        cross = std::max(cross, self.height - paddingTop - paddingBottom);
      } else {
        c->anchorMin.y = c->anchorMax.y = 1.0f;
        c->anchoredPosition.y = -(paddingTop + c->sizeDelta.y * (1.0f - c->pivot.y));
        cross = std::max(cross, c->sizeDelta.y);
      }
      cursor += w + spacing;
    }
  }
  // The loop adds a spacing after each child, and the last one has no neighbour. An empty group
  // ends up with its paddings alone.
  if (!children.empty()) cursor -= spacing;
  float flow = cursor + (vertical ? paddingBottom : paddingRight);
  return vertical ? Vec2{cross + paddingLeft + paddingRight, flow}
                  : Vec2{flow, cross + paddingTop + paddingBottom};
}

// Shared bases such as Graphic, Selectable and LayoutGroup get no name here, only the concrete
// components.
void RegisterUIComponents() {
  RegisterComponentType<RectTransform>("RectTransform");
  RegisterComponentType<Canvas>("Canvas");
  RegisterComponentType<CanvasGroup>("CanvasGroup");
  RegisterComponentType<Mask>("Mask");
  RegisterComponentType<Image>("Image");
  RegisterComponentType<Text>("Text");
  RegisterComponentType<ModelView>("ModelView");
  RegisterComponentType<Button>("Button");
  RegisterComponentType<Toggle>("Toggle");
  RegisterComponentType<ToggleGroup>("ToggleGroup");
  RegisterComponentType<ScrollRect>("ScrollRect");
  RegisterComponentType<GridLayoutGroup>("GridLayoutGroup");
  RegisterComponentType<VerticalLayoutGroup>("VerticalLayoutGroup");
  RegisterComponentType<HorizontalLayoutGroup>("HorizontalLayoutGroup");
}

}  // namespace engine::ui
