/*
 * Turns JSON text into scene, prefab and atlas descriptions, and turns scene and prefab
 * descriptions back into text. Each of the three readers first passes its text through
 * ReadEnvelope, which parses it and checks kind and version, and then walks the members with a
 * Reader that carries the file name and the current node path for messages. Nodes go through
 * ReadNode, which calls itself for children and hands renderer, collider and animator blocks to
 * their own functions. A bad member mostly costs only itself: it is logged and its default stays,
 * or the smallest unit that needs it is left out. Writing runs through NodeToJson, which uses the
 * same keys and value forms that ReadNode accepts.
 */
#include "engine/scenefile/SceneDoc.h"

#include <cfloat>
#include <cmath>
#include <initializer_list>

#include "engine/core/Log.h"

namespace engine::scenefile {

using nlohmann::json;

namespace {

// Scene nodes and a prefab root start at depth 0, so 65 levels (0 to 64) are read and a node at
// depth 65 is dropped with everything below it. This also bounds how deep ReadNode recurses.
constexpr int kMaxDepth = 64;

// Reading state of one document: where we are, for the messages.
struct Reader {
  // Only a view: the caller's file name must outlive the Reader.
  std::string_view file;
  // ReadNode sets this on entry and puts the parent's path back on every way out, so messages
  // logged after a child name the parent again.
  std::string path;  // node path being read, "" at document level

  std::string Where() const {
    return path.empty() ? std::string(file) : fmt::format("{}: node \"{}\"", file, path);
  }
  void Error(std::string_view what) const { Log::Error("{}: {}", Where(), what); }
  void Warn(std::string_view what) const { Log::Warning("{}: {}", Where(), what); }

  // Only warns, so a document with extra keys still loads. `obj` must be a JSON object, because
  // key() throws on iterators of other values; callers check that first.
  void WarnUnknown(const json& obj, std::initializer_list<std::string_view> known,
                   std::string_view what) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool found = false;
      for (auto k : known) found = found || it.key() == k;
      if (!found) Warn(fmt::format("unknown key \"{}\" in {} ignored", it.key(), what));
    }
  }
  // The same for a component's members, its name put in the message only when one is unknown.
  void WarnUnknownInComponent(const json& obj, std::initializer_list<std::string_view> known,
                              const std::string& type) const {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool found = false;
      for (auto k : known) found = found || it.key() == k;
      if (!found) Warn(fmt::format("unknown key \"{}\" in component {} ignored", it.key(), type));
    }
  }

  // Number members: finite and within float range, else an error and the default stays.
  bool Float(const json& obj, const char* key, float& out, std::string_view what) const {
    auto it = obj.find(key);
    // A missing key counts as success and leaves `out` as it was, so defaults come from the
    // caller's variable. Int, Bool, String, Floats, Vec and Color follow the same rule; a caller
    // that needs the key to be present has to test for that itself.
    if (it == obj.end()) return true;
    if (it->is_number()) {
      const double d = it->get<double>();
      // The range is checked on the double before narrowing: 1e39 is a finite double but lies
      // beyond FLT_MAX, so it is refused instead of being cast.
      if (std::isfinite(d) && std::fabs(d) <= FLT_MAX) {
        out = static_cast<float>(d);
        return true;
      }
    }
    Error(fmt::format("{}.{} must be a finite number", what, key));
    return false;
  }
  bool Int(const json& obj, const char* key, int& out, std::string_view what) const {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_number_integer()) {
      const auto v = it->get<std::int64_t>();
      // The parser keeps non-negative whole numbers as unsigned, and those above the int64 range
      // would turn negative in `v`. 18446744073709551615 would read as -1 and pass the signed
      // check, so unsigned values are compared in their own type.
      if (it->is_number_unsigned() ? it->get<std::uint64_t>() <= 0x7fffffffu
                                   : v >= INT32_MIN && v <= INT32_MAX) {
        out = static_cast<int>(v);
        return true;
      }
    }
    Error(fmt::format("{}.{} must be a whole number", what, key));
    return false;
  }
  bool Bool(const json& obj, const char* key, bool& out, std::string_view what) const {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_boolean()) {
      out = it->get<bool>();
      return true;
    }
    Error(fmt::format("{}.{} must be true or false", what, key));
    return false;
  }
  bool String(const json& obj, const char* key, std::string& out, std::string_view what) const {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_string()) {
      out = it->get<std::string>();
      return true;
    }
    Error(fmt::format("{}.{} must be a text", what, key));
    return false;
  }
  template <size_t N>
  bool Floats(const json& obj, const char* key, std::array<float, N>& out, std::string_view what) const {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    // Elements collect in a temporary, so an array that fails at its third number leaves `out`
    // untouched instead of half changed. The length must be exactly N.
    std::array<float, N> tmp{};
    bool ok = it->is_array() && it->size() == N;
    for (size_t i = 0; ok && i < N; ++i) {
      const json& e = (*it)[i];
      ok = e.is_number() && std::isfinite(e.get<double>()) && std::fabs(e.get<double>()) <= FLT_MAX;
      if (ok) tmp[i] = static_cast<float>(e.get<double>());
    }
    if (!ok) {
      Error(fmt::format("{}.{} must be an array of {} finite numbers", what, key, N));
      return false;
    }
    out = tmp;
    return true;
  }
  bool Vec(const json& obj, const char* key, Float3& out, std::string_view what) const {
    // Starts from the current value because Floats writes nothing when the key is missing; the
    // copy back then changes nothing.
    std::array<float, 3> a{out.x, out.y, out.z};
    if (!Floats(obj, key, a, what)) return false;
    out = {a[0], a[1], a[2]};
    return true;
  }
  bool Color(const json& obj, const char* key, Rgba& out, std::string_view what) const {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::optional<Rgba> c;
    // A value that is not a string leaves `c` empty and so gives the same error as a malformed
    // colour text.
    if (it->is_string()) c = ParseColor(it->get_ref<const std::string&>());
    if (!c) {
      Error(fmt::format("{}.{} must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"", what, key));
      return false;
    }
    out = *c;
    return true;
  }
  bool Object(const json& obj, const char* key, std::string_view what) const {
    auto it = obj.find(key);
    // Unlike the value readers, a missing key gives false here, silently. True means the member
    // exists and is an object, so callers may index it right away; those that must tell missing
    // from wrong ask contains() afterwards.
    if (it == obj.end()) return false;
    if (it->is_object()) return true;
    Error(fmt::format("{} must be an object", what));
    return false;
  }
};

// False when one of the given members is bad; missing ones keep their defaults and are fine.
// ReadNode drops the whole node on false.
bool ReadTransform(const Reader& r, const json& j, TransformData& t) {
  r.WarnUnknown(j, {"position", "rotation", "scale"}, "transform");
  bool ok = r.Vec(j, "position", t.position, "transform");
  // The read stands left of `&& ok` so that it runs even after an earlier failure; the other way
  // round, a bad position would hide errors in rotation and scale.
  ok = r.Vec(j, "rotation", t.rotation, "transform") && ok;
  ok = r.Vec(j, "scale", t.scale, "transform") && ok;
  return ok;
}

// None when the kind is missing or unknown, or when an emoji has no glyph; the node itself is
// still kept. Other bad members are logged and keep their defaults.
std::optional<RendererData> ReadRenderer(const Reader& r, const json& j) {
  RendererData d;
  std::string kind;
  if (!j.contains("kind") || !r.String(j, "kind", kind, "renderer") ||
      (kind != "solid" && kind != "sprite" && kind != "emoji" && kind != "text")) {
    r.Error("renderer.kind must be \"solid\", \"sprite\", \"emoji\" or \"text\"; renderer skipped");
    return std::nullopt;
  }
  // One list serves all four kinds, so a key that belongs to another kind, such as "radius" on a
  // sprite, passes without a warning and is simply not read.
  r.WarnUnknown(j,
                {"kind", "color", "offset", "order", "enabled", "bounds", "shape", "size", "radius", "height",
                 "atlas", "sprite", "billboard", "glyph", "text"},
                "renderer");
  r.Color(j, "color", d.color, "renderer");
  r.Vec(j, "offset", d.offset, "renderer");
  r.Int(j, "order", d.order, "renderer");
  r.Bool(j, "enabled", d.enabled, "renderer");
  if (r.Object(j, "bounds", "renderer.bounds")) {
    BoundsData b;
    const json& bj = j["bounds"];
    r.WarnUnknown(bj, {"center", "size"}, "renderer.bounds");
    // Bounds are set only when both members read well. One that is missing keeps its BoundsData
    // default, while a malformed one leaves the renderer without bounds.
    if (r.Vec(bj, "center", b.center, "renderer.bounds") && r.Vec(bj, "size", b.size, "renderer.bounds"))
      d.bounds = b;
  }
  if (kind == "solid") {
    d.kind = RendererKind::Solid;
    std::string shape = "box";
    r.String(j, "shape", shape, "renderer");
    if (shape == "box")
      d.shape = SolidShape::Box;
    else if (shape == "cylinder")
      d.shape = SolidShape::Cylinder;
    else if (shape == "disc")
      d.shape = SolidShape::Disc;
    else
      r.Error("renderer.shape must be \"box\", \"cylinder\" or \"disc\"; a box is drawn");
    r.Vec(j, "size", d.size, "renderer");
    r.Float(j, "radius", d.radius, "renderer");
    r.Float(j, "height", d.height, "renderer");
  } else if (kind == "sprite") {
    d.kind = RendererKind::Sprite;
    // The form of "size" depends on the kind: three numbers for a solid, two for a sprite, a
    // single number for text and emoji. The sprite's pair goes into the shared Float3 with z at 0,
    // and NodeToJson writes only x and y back.
    std::array<float, 2> size{1.0f, 1.0f};
    r.Floats(j, "size", size, "renderer");
    d.size = {size[0], size[1], 0.0f};
    r.String(j, "atlas", d.atlas, "renderer");
    r.String(j, "sprite", d.sprite, "renderer");
    r.Bool(j, "billboard", d.billboard, "renderer");
  } else if (kind == "text") {
    d.kind = RendererKind::Text;
    r.String(j, "text", d.text, "renderer");
    r.Float(j, "size", d.textSize, "renderer");
  } else {
    d.kind = RendererKind::Emoji;
    // String succeeds on a missing key, so the empty test is what catches a glyph that was never
    // given.
    if (!r.String(j, "glyph", d.glyph, "renderer") || d.glyph.empty()) {
      r.Error("renderer.glyph must be an emoji text; renderer skipped");
      return std::nullopt;
    }
    r.Float(j, "size", d.emojiSize, "renderer");
  }
  return d;
}

// Always gives a collider, even from an empty object: bad members are logged and keep their
// defaults.
ColliderData ReadCollider(const Reader& r, const json& j) {
  ColliderData c;
  r.WarnUnknown(j, {"center", "size", "trigger", "enabled"}, "collider");
  r.Vec(j, "center", c.center, "collider");
  r.Vec(j, "size", c.size, "collider");
  r.Bool(j, "trigger", c.trigger, "collider");
  r.Bool(j, "enabled", c.enabled, "collider");
  return c;
}

AnimatorData ReadAnimator(const Reader& r, const json& j) {
  AnimatorData a;
  r.WarnUnknown(j, {"states", "default", "parameters"}, "animator");
  if (auto it = j.find("states"); it != j.end()) {
    if (!it->is_array())
      r.Error("animator.states must be an array");
    else
      for (const json& s : *it) {
        AnimStateData st;
        // The empty test covers both a missing name and "". Skipping one state leaves the others
        // in place.
        if (!s.is_object() || !r.String(s, "name", st.name, "animator state") || st.name.empty()) {
          r.Error("animator state without a name skipped");
          continue;
        }
        r.WarnUnknown(s, {"name", "length", "loop"}, "animator state");
        // Read into a copy so that a length of 0 or below is reported without replacing the
        // default already in `st`.
        float len = st.length;
        if (r.Float(s, "length", len, "animator state")) {
          if (len > 0.0f)
            st.length = len;
          else
            r.Error(fmt::format("animator state \"{}\": length must be above 0", st.name));
        }
        r.Bool(s, "loop", st.loop, "animator state");
        a.states.push_back(std::move(st));
      }
  }
  // Has to come after the states are read, since the name is checked against them. A name that
  // matches none of them, for example that of a state skipped above, is cleared, so a default that
  // survives names a state in the list.
  r.String(j, "default", a.defaultState, "animator");
  if (!a.defaultState.empty()) {
    bool found = false;
    for (const auto& s : a.states) found = found || s.name == a.defaultState;
    if (!found) {
      r.Error(fmt::format("animator.default \"{}\" is not one of its states", a.defaultState));
      a.defaultState.clear();
    }
  }
  if (auto it = j.find("parameters"); it != j.end()) {
    if (!it->is_array())
      r.Error("animator.parameters must be an array");
    else
      for (const json& p : *it) {
        AnimParamData pd;
        if (!p.is_object() || !r.String(p, "name", pd.name, "animator parameter") || pd.name.empty()) {
          r.Error("animator parameter without a name skipped");
          continue;
        }
        r.WarnUnknown(p, {"name", "type", "value"}, "animator parameter");
        std::string type = "float";
        r.String(p, "type", type, "animator parameter");
        if (type == "float")
          pd.type = AnimParamType::Float;
        else if (type == "int")
          pd.type = AnimParamType::Int;
        else if (type == "bool")
          pd.type = AnimParamType::Bool;
        else if (type == "trigger")
          pd.type = AnimParamType::Trigger;
        else
          r.Error(fmt::format("animator parameter \"{}\": unknown type \"{}\", float used", pd.name, type));
        // The value is stored as a double whatever the declared type is: true becomes 1.0 and
        // false 0.0. It is not checked against the type, so an int parameter given 2.5 keeps 2.5
        // here.
        if (auto v = p.find("value"); v != p.end()) {
          if (v->is_boolean())
            pd.value = v->get<bool>() ? 1.0 : 0.0;
          else if (v->is_number() && std::isfinite(v->get<double>()))
            pd.value = v->get<double>();
          else
            r.Error(fmt::format("animator parameter \"{}\": value must be a number or true/false", pd.name));
        }
        a.parameters.push_back(std::move(pd));
      }
  }
  return a;
}

// "/" separates the names in a node path, so a name containing one would make paths ambiguous.
bool ValidName(const std::string& n) { return !n.empty() && n.find('/') == std::string::npos; }

// Reads one node into `out`; false when the node itself is unusable (then it is skipped).
// The document is read once: a component's fields are moved out of it, not copied.
bool ReadNode(Reader& r, json& doc, NodeDesc& out, int depth, size_t index) {
  // Reading goes through this const view, whose operator[] never inserts but needs the key to
  // exist, hence the contains() and Object checks before it. `doc` itself is used only where
  // fields are moved out.
  const json& j = doc;
  const std::string parentPath = r.path;
  // Path of this node for messages: "Door" under "House" gives "House/Door". A node without a
  // usable name appears as "#" and its position in the array, so "#2" is the third entry even if
  // earlier ones were skipped.
  auto label = [&](const std::string& name) { return parentPath.empty() ? name : parentPath + "/" + name; };
  if (!j.is_object()) {
    r.path = label(fmt::format("#{}", index));
    r.Error("node must be an object; skipped");
    r.path = parentPath;
    return false;
  }
  NodeDesc n;
  r.String(j, "prefab", n.prefab, "node");
  if (auto it = j.find("name"); it != j.end()) {
    if (it->is_string() && ValidName(it->get<std::string>())) {
      n.name = it->get<std::string>();
      n.hasName = true;
    }
  }
  // Only a prefab instance may go without a name, and only by leaving the key out: a name that is
  // present but invalid drops the instance too.
  if (!n.hasName && (n.prefab.empty() || j.contains("name"))) {
    r.path = label(fmt::format("#{}", index));
    r.Error("node needs a name: a text, not empty, without \"/\"; node skipped");
    r.path = parentPath;
    return false;
  }
  r.path = label(n.hasName ? n.name : fmt::format("#{}", index));
  if (depth > kMaxDepth) {
    r.Error(fmt::format("nodes nested deeper than {}; node skipped", kMaxDepth));
    r.path = parentPath;
    return false;
  }
  r.WarnUnknown(j,
                {"name", "tag", "active", "transform", "renderer", "collider", "animator", "nav",
                 "components", "children", "prefab"},
                "node");
  // The contains() test is needed because String also succeeds on a missing key. The flag thus
  // means given and well formed, which lets a prefab instance tell an override from a default.
  n.hasTag = j.contains("tag") && r.String(j, "tag", n.tag, "node");
  n.hasActive = j.contains("active") && r.Bool(j, "active", n.active, "node");
  // A transform that is present but unusable drops the node and, since children are read further
  // down, its whole subtree. A missing one is fine and leaves hasTransform false.
  if (r.Object(j, "transform", "transform")) {
    if (!ReadTransform(r, j["transform"], n.transform)) {
      r.Error("bad transform; node skipped");
      r.path = parentPath;
      return false;
    }
    n.hasTransform = true;
  } else if (j.contains("transform")) {
    r.Error("bad transform; node skipped");
    r.path = parentPath;
    return false;
  }
  if (r.Object(j, "renderer", "renderer")) n.renderer = ReadRenderer(r, j["renderer"]);
  if (r.Object(j, "collider", "collider")) n.collider = ReadCollider(r, j["collider"]);
  if (r.Object(j, "animator", "animator")) n.animator = ReadAnimator(r, j["animator"]);
  if (auto it = j.find("nav"); it != j.end()) {
    // A value that is not text becomes "", which matches no mark and ends in the error branch
    // below.
    const std::string v = it->is_string() ? it->get<std::string>() : "";
    if (v == "floor")
      n.nav = NavMark::Floor;
    else if (v == "obstacle")
      n.nav = NavMark::Obstacle;
    else if (v != "none")
      r.Error("nav must be \"floor\", \"obstacle\" or \"none\"; none used");
    // Set whenever the key is present, also for "none" and for a refused value, so NodeToJson
    // writes "nav" back even when the mark is None.
    n.hasNav = true;
  }
  if (auto it = doc.find("components"); it != doc.end()) {
    if (!it->is_array())
      r.Error("components must be an array");
    else
      for (json& member : *it) {
        const json& c = member;
        ComponentDesc cd;
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string() ||
            c["type"].get<std::string>().empty()) {
          r.Error("component without a type name skipped");
          continue;
        }
        cd.type = c["type"].get<std::string>();
        // Must run before the fields are moved out, and only looks at the component's own keys;
        // the names inside "fields" are not checked here.
        r.WarnUnknownInComponent(c, {"type", "fields"}, cd.type);
        if (auto f = member.find("fields"); f != member.end()) {
          // The move leaves a null in the parsed document, so "fields" must not be read from it
          // again after this.
          if (f->is_object())
            cd.fields = std::move(*f);
          else
            r.Error(fmt::format("component {}: fields must be an object", cd.type));
        }
        n.components.push_back(std::move(cd));
      }
  }
  if (auto it = doc.find("children"); it != doc.end()) {
    if (!it->is_array())
      r.Error("children must be an array");
    else
      for (size_t i = 0; i < it->size(); ++i) {
        NodeDesc child;
        // The child's path is built on r.path, which still holds this node's path here. A child
        // that fails is left out while its siblings are still read.
        if (ReadNode(r, (*it)[i], child, depth + 1, i)) n.children.push_back(std::move(child));
      }
  }
  // `out` is written only on this last, successful way out; after a false result it still has its
  // old content.
  r.path = parentPath;
  out = std::move(n);
  return true;
}

// Parses and checks the envelope shared by every document.
std::optional<json> ReadEnvelope(std::string_view text, std::string_view file, std::string_view kind,
                                 int& version) {
  // The last argument turns parser exceptions off: malformed text comes back as a discarded value,
  // which is tested next.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("{}: not a JSON object", file);
    return std::nullopt;
  }
  auto k = j.find("kind");
  if (k == j.end() || !k->is_string() || k->get<std::string>() != kind) {
    Log::Error("{}: \"kind\" must be \"{}\"", file, kind);
    return std::nullopt;
  }
  Reader r{file, {}};
  // A document without a version counts as version 1. `version` refers to the caller's
  // doc.version, so the number read here is also what the writers put out later.
  version = 1;
  if (!r.Int(j, "version", version, "document")) return std::nullopt;
  if (version > 1 || version < 1) {
    Log::Error("{}: version {} is not supported (1 is)", file, version);
    return std::nullopt;
  }
  return j;
}

json Vec(const Float3& v) { return json::array({v.x, v.y, v.z}); }

}  // namespace

// Takes exactly 7 or 9 characters, with hex digits in either case. ColorText gives the reverse
// form, and reading its text back yields the same colour.
std::optional<Rgba> ParseColor(std::string_view t) {
  if (t.size() != 7 && t.size() != 9) return std::nullopt;
  if (t[0] != '#') return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  // Alpha starts at 255 and is replaced only by a fourth pair. "#FF8000" runs i = 0 to 2 and gives
  // 255, 128, 0, 255; "#FF800080" also runs i = 3 and sets alpha to 128. The two allowed lengths
  // keep both digits of a pair inside the text.
  std::uint8_t v[4] = {0, 0, 0, 255};
  for (size_t i = 0; i * 2 + 1 < t.size(); ++i) {
    const int hi = hex(t[1 + i * 2]), lo = hex(t[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    v[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Rgba{v[0], v[1], v[2], v[3]};
}

// Leaves alpha out when it is 255, the value ParseColor assumes for the short form.
std::string ColorText(Rgba c) {
  return c.a == 255 ? fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b)
                    : fmt::format("#{:02X}{:02X}{:02X}{:02X}", c.r, c.g, c.b, c.a);
}

// None only when the envelope is refused. Bad or missing nodes and settings still give a scene,
// possibly one without nodes.
std::optional<SceneDoc> ReadScene(std::string_view text, std::string_view file) {
  SceneDoc doc;
  auto j = ReadEnvelope(text, file, "scene", doc.version);
  if (!j) return std::nullopt;
  Reader r{file, {}};
  r.WarnUnknown(*j, {"kind", "version", "name", "navigation", "nodes"}, "scene");
  if (!r.String(*j, "name", doc.name, "scene") || doc.name.empty()) {
    // Without a usable name the scene is called after its file, from the last "/" up to the first
    // dot: "maps/cave.v2.json" gives "cave".
    std::string_view base =
        file.substr(file.find_last_of('/') == std::string_view::npos ? 0 : file.find_last_of('/') + 1);
    doc.name = std::string(base.substr(0, base.find('.')));
  }
  if (r.Object(*j, "navigation", "navigation")) {
    const json& n = (*j)["navigation"];
    r.WarnUnknown(n, {"agentRadius", "agentHeight", "maxClimb", "cellSize"}, "navigation");
    NavSettingsData s;
    r.Float(n, "agentRadius", s.agentRadius, "navigation");
    r.Float(n, "agentHeight", s.agentHeight, "navigation");
    r.Float(n, "maxClimb", s.maxClimb, "navigation");
    r.Float(n, "cellSize", s.cellSize, "navigation");
    // One value out of range resets all four settings, not just the bad one. A value of the wrong
    // type was already refused by Float and kept its own default, so it does not cause this reset.
    if (s.agentRadius < 0 || s.agentHeight <= 0 || s.maxClimb < 0 || s.cellSize < 0.01f) {
      r.Error("navigation settings out of range; defaults used");
      s = NavSettingsData{};
    }
    doc.navigation = s;
  }
  if (auto it = j->find("nodes"); it != j->end()) {
    if (!it->is_array()) {
      r.Error("nodes must be an array");
    } else {
      for (size_t i = 0; i < it->size(); ++i) {
        NodeDesc n;
        if (ReadNode(r, (*it)[i], n, 0, i)) doc.nodes.push_back(std::move(n));
      }
    }
  }
  return doc;
}

// Stricter than ReadScene: a prefab has a single root, so if that node is missing or refused there
// is no document at all. Bad nodes further down are only left out.
std::optional<PrefabDoc> ReadPrefab(std::string_view text, std::string_view file) {
  PrefabDoc doc;
  auto j = ReadEnvelope(text, file, "prefab", doc.version);
  if (!j) return std::nullopt;
  Reader r{file, {}};
  r.WarnUnknown(*j, {"kind", "version", "root"}, "prefab");
  auto it = j->find("root");
  if (it == j->end()) {
    r.Error("prefab has no root node");
    return std::nullopt;
  }
  if (!ReadNode(r, *it, doc.root, 0, 0)) {
    r.Error("prefab root node is unusable");
    return std::nullopt;
  }
  return doc;
}

// None only when the envelope is refused; a missing or malformed "sprites" gives an atlas with no
// sprites.
std::optional<AtlasDoc> ReadAtlas(std::string_view text, std::string_view file) {
  AtlasDoc doc;
  auto j = ReadEnvelope(text, file, "atlas", doc.version);
  if (!j) return std::nullopt;
  Reader r{file, {}};
  r.WarnUnknown(*j, {"kind", "version", "sprites"}, "atlas");
  auto it = j->find("sprites");
  if (it == j->end()) return doc;
  if (!it->is_array()) {
    r.Error("sprites must be an array");
    return doc;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    const json& s = (*it)[i];
    SpriteDesc d;
    if (!s.is_object() || !r.String(s, "name", d.name, "sprite") || d.name.empty()) {
      r.Error(fmt::format("sprite #{} has no name; skipped", i));
      continue;
    }
    bool dup = false;
    // Compares only with sprites already accepted, so a skipped entry does not reserve its name: a
    // bad "star" followed by a good "star" keeps the second.
    for (const auto& o : doc.sprites) dup = dup || o.name == d.name;
    if (dup) {
      r.Error(fmt::format("sprite \"{}\" named twice; the first kept", d.name));
      continue;
    }
    const std::string what = fmt::format("sprite \"{}\"", d.name);
    r.WarnUnknown(
        s,
        {"name", "png", "rect", "emoji", "shape", "color", "size", "radius", "thickness", "pivot", "border"},
        what);
    // Counts keys, whatever their values are. With exactly one present, the branches below need no
    // order of priority between the sources.
    const int sources = int(s.contains("png")) + int(s.contains("emoji")) + int(s.contains("shape"));
    if (sources != 1) {
      r.Error(fmt::format("{} needs exactly one of png, emoji or shape; skipped", what));
      continue;
    }
    bool ok = true;
    if (s.contains("png")) {
      d.source = SpriteSource::Png;
      ok = r.String(s, "png", d.png, what) && !d.png.empty();
      if (s.contains("rect")) {
        std::array<float, 4> rc{};
        // The upper limit keeps the conversions to int in range, and fractions are cut off, so
        // 10.7 becomes 10. A rect that is given but bad drops the sprite instead of falling back
        // to no rect.
        if (r.Floats(s, "rect", rc, what) && rc[0] >= 0 && rc[1] >= 0 && rc[2] > 0 && rc[3] > 0 &&
            rc[0] < 1e6f && rc[1] < 1e6f && rc[2] < 1e6f && rc[3] < 1e6f)
          d.rect = std::array<int, 4>{int(rc[0]), int(rc[1]), int(rc[2]), int(rc[3])};
        else
          ok = false;
      }
    } else if (s.contains("emoji")) {
      d.source = SpriteSource::Emoji;
      ok = r.String(s, "emoji", d.emoji, what) && !d.emoji.empty();
    } else {
      d.source = SpriteSource::Shape;
      std::string shape;
      r.String(s, "shape", shape, what);
      if (shape == "rect")
        d.shape = SpriteShape::Rect;
      else if (shape == "roundrect")
        d.shape = SpriteShape::RoundRect;
      else if (shape == "circle")
        d.shape = SpriteShape::Circle;
      else if (shape == "ring")
        d.shape = SpriteShape::Ring;
      else
        ok = false;
    }
    if (!ok) {
      r.Error(fmt::format("{} has a bad source; skipped", what));
      continue;
    }
    // From here on nothing drops the sprite: a bad member is logged and its default stays.
    r.Color(s, "color", d.color, what);
    r.Floats(s, "size", d.size, what);
    r.Float(s, "radius", d.radius, what);
    r.Float(s, "thickness", d.thickness, what);
    r.Floats(s, "pivot", d.pivot, what);
    if (s.contains("border")) {
      std::array<float, 4> b{};
      if (r.Floats(s, "border", b, what)) d.border = b;
    }
    // One side out of range replaces both, so 5000 by 32 becomes 64 by 64.
    if (!(d.size[0] > 0 && d.size[1] > 0 && d.size[0] <= 4096 && d.size[1] <= 4096)) {
      r.Error(fmt::format("{}: size must be within 1..4096 pixels; 64x64 used", what));
      d.size = {64.0f, 64.0f};
    }
    doc.sprites.push_back(std::move(d));
  }
  return doc;
}

// Builds the object form that ReadNode takes, calling itself for the children. Optional parts
// appear only when the node has them.
nlohmann::json NodeToJson(const NodeDesc& n) {
  json j = json::object();
  if (!n.prefab.empty()) j["prefab"] = n.prefab;
  if (n.hasName || n.prefab.empty()) j["name"] = n.name;
  // Members are written when given in the source or different from their default, so a
  // prefab instance keeps exactly its overrides.
  if (n.hasTag || n.tag != "Untagged") j["tag"] = n.tag;
  if (n.hasActive || !n.active) j["active"] = n.active;
  // All three vectors are written even if the source gave only one; the missing ones then appear
  // with their defaults.
  if (n.hasTransform || n.transform != TransformData{})
    j["transform"] = {{"position", Vec(n.transform.position)},
                      {"rotation", Vec(n.transform.rotation)},
                      {"scale", Vec(n.transform.scale)}};
  if (n.renderer) {
    const RendererData& d = *n.renderer;
    // Members common to all kinds; the switch below adds "kind" and the rest, including "size" in
    // the form ReadRenderer expects for that kind.
    json rj = {
        {"color", ColorText(d.color)}, {"offset", Vec(d.offset)}, {"order", d.order}, {"enabled", d.enabled}};
    if (d.bounds) rj["bounds"] = {{"center", Vec(d.bounds->center)}, {"size", Vec(d.bounds->size)}};
    switch (d.kind) {
      case RendererKind::Solid:
        rj["kind"] = "solid";
        rj["shape"] = d.shape == SolidShape::Box        ? "box"
                      : d.shape == SolidShape::Cylinder ? "cylinder"
                                                        : "disc";
        rj["size"] = Vec(d.size);
        rj["radius"] = d.radius;
        rj["height"] = d.height;
        break;
      case RendererKind::Sprite:
        rj["kind"] = "sprite";
        rj["size"] = json::array({d.size.x, d.size.y});
        rj["atlas"] = d.atlas;
        rj["sprite"] = d.sprite;
        rj["billboard"] = d.billboard;
        break;
      case RendererKind::Emoji:
        rj["kind"] = "emoji";
        rj["glyph"] = d.glyph;
        rj["size"] = d.emojiSize;
        break;
      case RendererKind::Text:
        rj["kind"] = "text";
        rj["text"] = d.text;
        rj["size"] = d.textSize;
        break;
    }
    j["renderer"] = rj;
  }
  if (n.collider)
    j["collider"] = {{"center", Vec(n.collider->center)},
                     {"size", Vec(n.collider->size)},
                     {"trigger", n.collider->trigger},
                     {"enabled", n.collider->enabled}};
  if (n.animator) {
    json states = json::array(), params = json::array();
    for (const auto& s : n.animator->states)
      states.push_back({{"name", s.name}, {"length", s.length}, {"loop", s.loop}});
    // Indexed by the enum's numeric value, so the order must match AnimParamType; a new type needs
    // its text here and in ReadAnimator.
    static const char* kTypes[] = {"float", "int", "bool", "trigger"};
    for (const auto& p : n.animator->parameters) {
      // Bool and trigger values go out as true or false, so any non-zero value reads back as 1.0:
      // a bool holding 2 is written as true.
      json v = p.type == AnimParamType::Bool || p.type == AnimParamType::Trigger ? json(p.value != 0.0)
                                                                                 : json(p.value);
      params.push_back({{"name", p.name}, {"type", kTypes[static_cast<int>(p.type)]}, {"value", v}});
    }
    j["animator"] = {{"states", states}, {"parameters", params}};
    if (!n.animator->defaultState.empty()) j["animator"]["default"] = n.animator->defaultState;
  }
  if (n.nav != NavMark::None || n.hasNav)
    j["nav"] = n.nav == NavMark::Floor ? "floor" : n.nav == NavMark::Obstacle ? "obstacle" : "none";
  if (!n.components.empty()) {
    json cs = json::array();
    for (const auto& c : n.components) cs.push_back({{"type", c.type}, {"fields", c.fields}});
    j["components"] = cs;
  }
  if (!n.children.empty()) {
    json ch = json::array();
    for (const auto& c : n.children) ch.push_back(NodeToJson(c));
    j["children"] = ch;
  }
  return j;
}

// The name and all four navigation settings are written even when they are defaults, so a scene
// that took its name from its file keeps it if the text is later stored elsewhere.
std::string WriteScene(const SceneDoc& doc) {
  json nodes = json::array();
  for (const auto& n : doc.nodes) nodes.push_back(NodeToJson(n));
  json j = {{"kind", "scene"},
            {"version", doc.version},
            {"name", doc.name},
            {"navigation",
             {{"agentRadius", doc.navigation.agentRadius},
              {"agentHeight", doc.navigation.agentHeight},
              {"maxClimb", doc.navigation.maxClimb},
              {"cellSize", doc.navigation.cellSize}}},
            {"nodes", nodes}};
  // Indents by one space. Object keys come out sorted, not in the order built above, because json
  // keeps them in an ordered map. Texts must be valid UTF-8, as dump throws on others.
  return j.dump(1);
}

std::string WritePrefab(const PrefabDoc& doc) {
  json j = {{"kind", "prefab"}, {"version", doc.version}, {"root", NodeToJson(doc.root)}};
  return j.dump(1);
}

}  // namespace engine::scenefile
