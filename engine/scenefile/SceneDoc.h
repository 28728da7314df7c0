#pragma once
// Scene, prefab and sprite-atlas documents as plain data (FORMAT.md beside this file).
// The readers fill these structs from JSON text and the writers turn them back into it;
// building scene objects from them is the asset system's job.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::scenefile {

struct Float3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool operator==(const Float3&) const = default;
};

struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba&) const = default;
};

struct TransformData {
  Float3 position{};
  Float3 rotation{};  // Euler degrees: about Z first, then X, then Y
  Float3 scale{1.0f, 1.0f, 1.0f};
  bool operator==(const TransformData&) const = default;
};

struct BoundsData {
  Float3 center{};
  Float3 size{};
  bool operator==(const BoundsData&) const = default;
};

enum class RendererKind { Solid, Sprite, Emoji, Text };
enum class SolidShape { Box, Cylinder, Disc };

struct RendererData {
  RendererKind kind = RendererKind::Solid;
  Rgba color{};
  Float3 offset{};
  int order = 0;
  bool enabled = true;
  std::optional<BoundsData> bounds;  // explicit local bounds; else those of the shape
  // solid
  SolidShape shape = SolidShape::Box;
  Float3 size{1.0f, 1.0f, 1.0f};  // box size; sprite uses x (width) and y (height)
  float radius = 0.5f;
  float height = 1.0f;
  // sprite
  std::string atlas;
  std::string sprite;
  bool billboard = false;
  // emoji
  std::string glyph;
  float emojiSize = 1.0f;
  // text: one line, UTF-8
  std::string text;
  float textSize = 0.3f;  // glyph height in world units

  // Estimated width of `text` at `textSize`, without the fonts (Latin narrow, the rest square).
  float TextWidth() const;

  // Local bounds (before the node's scale): the explicit ones, else the shape's.
  BoundsData LocalBounds() const;
  bool operator==(const RendererData&) const = default;
};

struct ColliderData {
  Float3 center{};
  Float3 size{1.0f, 1.0f, 1.0f};
  bool trigger = false;
  bool enabled = true;
  bool operator==(const ColliderData&) const = default;
};

struct AnimStateData {
  std::string name;
  float length = 1.0f;
  bool loop = false;
  bool operator==(const AnimStateData&) const = default;
};

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParamData {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  double value = 0.0;  // bools and triggers: 0 or 1
  bool operator==(const AnimParamData&) const = default;
};

struct AnimatorData {
  std::vector<AnimStateData> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimParamData> parameters;
  bool operator==(const AnimatorData&) const = default;
};

enum class NavMark { None, Floor, Obstacle };

struct ComponentDesc {
  std::string type;
  nlohmann::json fields = nlohmann::json::object();
  bool operator==(const ComponentDesc&) const = default;
};

// One node. For a prefab instance (`prefab` set) the `has*` flags say which members were
// given and so override the prefab root's.
struct NodeDesc {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  TransformData transform{};
  std::optional<RendererData> renderer;
  std::optional<ColliderData> collider;
  std::optional<AnimatorData> animator;
  NavMark nav = NavMark::None;
  std::vector<ComponentDesc> components;
  std::vector<NodeDesc> children;
  std::string prefab;
  bool hasName = false, hasTag = false, hasActive = false, hasTransform = false, hasNav = false;
  bool operator==(const NodeDesc&) const = default;
};

struct NavSettingsData {
  float agentRadius = 0.3f;
  float agentHeight = 1.8f;
  float maxClimb = 0.2f;
  float cellSize = 0.1f;
  bool operator==(const NavSettingsData&) const = default;
};

struct SceneDoc {
  int version = 1;
  std::string name;
  NavSettingsData navigation{};
  std::vector<NodeDesc> nodes;
  bool operator==(const SceneDoc&) const = default;
};

struct PrefabDoc {
  int version = 1;
  NodeDesc root;
  bool operator==(const PrefabDoc&) const = default;
};

enum class SpriteSource { Png, Emoji, Shape };
enum class SpriteShape { Rect, RoundRect, Circle, Ring };

struct SpriteDesc {
  std::string name;
  SpriteSource source = SpriteSource::Shape;
  std::string png;                         // asset key of the image
  std::optional<std::array<int, 4>> rect;  // x, y, w, h in pixels; none: the whole image
  std::string emoji;
  SpriteShape shape = SpriteShape::Rect;
  Rgba color{};
  std::array<float, 2> size{64.0f, 64.0f};
  float radius = 8.0f;
  float thickness = 4.0f;
  std::array<float, 2> pivot{0.5f, 0.5f};
  std::optional<std::array<float, 4>> border;
  bool operator==(const SpriteDesc&) const = default;
};

struct AtlasDoc {
  int version = 1;
  std::vector<SpriteDesc> sprites;
  bool operator==(const AtlasDoc&) const = default;
};

// Readers. `file` names the document in messages. A document that is not JSON, is of
// another kind or of a newer version answers none with a logged error; bad nodes and
// members inside a readable document are logged (naming the file and the node's path)
// and skipped, and the rest is kept.
std::optional<SceneDoc> ReadScene(std::string_view text, std::string_view file);
std::optional<PrefabDoc> ReadPrefab(std::string_view text, std::string_view file);
std::optional<AtlasDoc> ReadAtlas(std::string_view text, std::string_view file);

// Writers: documents the readers read back to equal structs.
std::string WriteScene(const SceneDoc& doc);
std::string WritePrefab(const PrefabDoc& doc);
nlohmann::json NodeToJson(const NodeDesc& node);

// "#RRGGBB" / "#RRGGBBAA"; none for anything else.
std::optional<Rgba> ParseColor(std::string_view text);
std::string ColorText(Rgba c);

}  // namespace engine::scenefile
