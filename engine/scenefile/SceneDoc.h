#pragma once
// Scene, prefab and sprite-atlas documents as plain data (FORMAT.md beside this file).
// The readers fill these structs from JSON text and the writers turn them back into it;
// SceneBuilder.h builds scene objects from them. A node's renderer, collider, animator and
// navigation mark are the records of those components, kept in the components' folders.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorData.h"
#include "engine/core/Records.h"
#include "engine/nav/NavTypes.h"
#include "engine/physics/ColliderData.h"
#include "engine/render/RendererData.h"

namespace engine::scenefile {

struct TransformData {
  Float3 position{};
  Float3 rotation{};  // Euler degrees: about Z first, then X, then Y
  Float3 scale{1.0f, 1.0f, 1.0f};
  bool operator==(const TransformData&) const = default;
};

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
