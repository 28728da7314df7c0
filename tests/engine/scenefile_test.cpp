/*
 * Feeds JSON text to the scene, prefab and atlas readers and checks both the returned document and
 * what was logged. A document that cannot be used at all gives an empty result and an error, while
 * a bad piece inside a usable one is logged and left out. One large scene text serves the
 * member-by-member read and the write-then-read check; the other tests build small texts of their
 * own. A log capture has to exist before the read whose messages it checks.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/scenefile/SceneDoc.h"

using namespace engine;
using namespace engine::scenefile;

namespace {

// Leaves out agentHeight and the length of the "Work" state, which the first test expects back as
// the defaults 1.8 and 1.0. Giving either a value here would break those checks.
const char* kScene = R"({
  "kind": "scene", "version": 1, "name": "Level1",
  "navigation": { "agentRadius": 0.25, "cellSize": 0.2 },
  "nodes": [
    { "name": "Floor", "nav": "floor",
      "renderer": { "kind": "solid", "shape": "box", "size": [20, 0.1, 30], "color": "#336699" } },
    { "name": "Stations", "children": [
      { "name": "Build1", "tag": "table", "active": false,
        "transform": { "position": [1, 0, 2], "rotation": [0, 90, 0], "scale": [2, 2, 2] },
        "collider": { "size": [1, 2, 1], "trigger": true },
        "animator": { "states": [ { "name": "Idle", "length": 0.5, "loop": true }, { "name": "Work" } ],
                      "default": "Work", "parameters": [ { "name": "On", "type": "bool", "value": true } ] },
        "components": [ { "type": "BuildMono", "fields": { "buildId": 7, "root": { "node": "Stations/Build1/Root" } } } ],
        "children": [ { "name": "Root", "renderer": { "kind": "emoji", "glyph": "🍔", "size": 0.6 } } ] },
      { "prefab": "Assets/GameAssets/Prefab/ch/npc1.prefab", "transform": { "position": [3, 0, 3] } },
      { "name": "Text", "renderer": { "kind": "text", "text": "1.25K金", "size": 0.5, "color": "#202020" } }
    ] }
  ]
})";

}  // namespace

TEST(SceneFile, ReadsEveryMemberOfTheFormat) {
  engine::LogCapture log;
  auto doc = ReadScene(kScene, "Level1.scene");
  ASSERT_TRUE(doc);
  // A bad member does not fail the read, so a returned document alone would not show that
  // everything was accepted.
  EXPECT_EQ(log.Count(engine::LogLevel::Error) + log.Count(engine::LogLevel::Warning), 0u);
  EXPECT_EQ(doc->name, "Level1");
  EXPECT_FLOAT_EQ(doc->navigation.agentRadius, 0.25f);
  EXPECT_FLOAT_EQ(doc->navigation.agentHeight, 1.8f);  // default kept
  ASSERT_EQ(doc->nodes.size(), 2u);
  const NodeDesc& floor = doc->nodes[0];
  EXPECT_EQ(floor.nav, NavMark::Floor);
  ASSERT_TRUE(floor.renderer);
  // "#336699" is read as three hex pairs, and the alpha that the text does not give becomes 255.
  EXPECT_EQ(floor.renderer->color, (Rgba{0x33, 0x66, 0x99, 255}));
  EXPECT_EQ(floor.renderer->LocalBounds().size, (Float3{20, 0.1f, 30}));

  const NodeDesc& build = doc->nodes[1].children.at(0);
  EXPECT_EQ(build.tag, "table");
  EXPECT_FALSE(build.active);
  EXPECT_EQ(build.transform.rotation, (Float3{0, 90, 0}));
  EXPECT_TRUE(build.collider->trigger);
  EXPECT_EQ(build.animator->defaultState, "Work");
  EXPECT_FLOAT_EQ(build.animator->states[1].length, 1.0f);
  // The JSON true of a bool parameter is held as the number 1.0.
  EXPECT_EQ(build.animator->parameters[0].value, 1.0);
  EXPECT_EQ(build.components.at(0).fields["buildId"], 7);
  EXPECT_EQ(build.children.at(0).renderer->LocalBounds().size, (Float3{0.6f, 0.6f, 0.6f}));

  // The has flags tell a member missing from the file from one that is given, here a transform but
  // no name or active state of its own.
  const NodeDesc& inst = doc->nodes[1].children.at(1);
  EXPECT_EQ(inst.prefab, "Assets/GameAssets/Prefab/ch/npc1.prefab");
  EXPECT_FALSE(inst.hasName);
  EXPECT_TRUE(inst.hasTransform);
  EXPECT_FALSE(inst.hasActive);

  // For this label the expected width is (5 * 0.6 + 1) * 0.5 = 2 units, with a height of 0.5 and
  // no depth.
  const RendererData& label = *doc->nodes[1].children.at(2).renderer;
  EXPECT_EQ(label.kind, RendererKind::Text);
  EXPECT_EQ(label.text, "1.25K金");
  EXPECT_EQ(label.color, (Rgba{0x20, 0x20, 0x20, 255}));
  // Five ASCII characters at 0.6 of the height and one square one.
  EXPECT_EQ(label.LocalBounds().size, (Float3{(5 * 0.6f + 1.0f) * 0.5f, 0.5f, 0.0f}));
  // A text renderer may omit its text and size, whereas an emoji renderer without a glyph is an
  // error.
  auto plain = ReadScene(R"({"kind":"scene","version":1,"nodes":[{"name":"T","renderer":{"kind":"text"}}]})",
                         "t.scene");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->nodes[0].renderer->text, "");
  EXPECT_FLOAT_EQ(plain->nodes[0].renderer->textSize, 0.3f);
}

// Compares documents and not texts, so the writer is free to order or space its output differently
// from the input.
TEST(SceneFile, WriterOutputReadsBackEqual) {
  auto doc = ReadScene(kScene, "Level1.scene");
  ASSERT_TRUE(doc);
  auto again = ReadScene(WriteScene(*doc), "again.scene");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *doc);

  PrefabDoc prefab;
  // This node carries children, a component, an animator and a nested prefab instance, so the
  // prefab round trip covers them too.
  prefab.root = doc->nodes[1];
  auto p2 = ReadPrefab(WritePrefab(prefab), "p.prefab");
  ASSERT_TRUE(p2);
  EXPECT_EQ(p2->root, prefab.root);
}

// Each bad piece is reported with the file and the node's path, and the rest still loads.
TEST(SceneFile, BadNodesAndMembersAreReportedAndSkipped) {
  // A bad name or transform costs the whole node, while a bad renderer, collider, animator, nav or
  // component costs only that member. Only root nodes are counted, so the case with the bad
  // grandchild "D" still has two.
  struct Case {
    const char* node;     // the second root node
    const char* message;  // part of the logged error
    bool nodeKept;
  };
  // A node without a usable name is reported by its index from zero, so the one after "Keep" is
  // "#1". A slash is refused in a name because it separates the parts of a node path such as
  // "N/C/D". The scale 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38.
  const Case cases[] = {
      {R"(42)", "s.scene: node \"#1\": node must be an object", false},
      {R"({"tag": "x"})", "node \"#1\": node needs a name", false},
      {R"({"name": "a/b"})", "node needs a name", false},
      {R"({"name": "N", "transform": {"position": [1, 2]}})", "node \"N\": transform.position must be",
       false},
      {R"({"name": "N", "transform": 5})", "node \"N\": bad transform", false},
      {R"({"name": "N", "renderer": {"kind": "mesh"}})", "node \"N\": renderer.kind", true},
      {R"({"name": "N", "renderer": {"kind": "solid", "color": "red"}})", "renderer.color must be a colour",
       true},
      {R"({"name": "N", "renderer": {"kind": "emoji"}})", "renderer.glyph", true},
      {R"({"name": "N", "renderer": {"kind": "text", "text": 5}})", "renderer.text must be a text", true},
      {R"({"name": "N", "collider": {"size": "big"}})", "collider.size must be", true},
      {R"({"name": "N", "animator": {"states": [{"name": "A", "length": -1}], "default": "B"}})",
       "animator.default \"B\"", true},
      {R"({"name": "N", "nav": "water"})", "nav must be", true},
      {R"({"name": "N", "components": [{"fields": {}}]})", "component without a type", true},
      {R"({"name": "N", "children": [{"name": "C", "children": [{"active": 3, "name": "D"}]}]})",
       "node \"N/C/D\": node.active must be true or false", true},
      {R"({"name": "N", "transform": {"scale": [1e39, 1, 1]}})", "transform.scale must be", false},
  };
  // The capture is made anew for each case, so a message from an earlier case cannot satisfy a
  // later check.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    engine::LogCapture log;
    const std::string text =
        std::string(R"({"kind":"scene","version":1,"nodes":[{"name":"Keep"},)") + c.node + "]}";
    auto doc = ReadScene(text, "s.scene");
    ASSERT_TRUE(doc);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.message));
    ASSERT_GE(doc->nodes.size(), 1u);
    EXPECT_EQ(doc->nodes[0].name, "Keep");
    EXPECT_EQ(doc->nodes.size(), c.nodeKept ? 2u : 1u);
  }
}

// In order: empty, cut short, not an object, the wrong kind, an unsupported version, and a version
// given as a string.
TEST(SceneFile, UnreadableDocumentsAreRefused) {
  const char* texts[] = {
      "",
      "{",
      "[]",
      R"({"kind":"prefab","version":1,"root":{"name":"x"}})",
      R"({"kind":"scene","version":2,"nodes":[]})",
      R"({"kind":"scene","version":"1"})",
  };
  for (const char* t : texts) {
    engine::LogCapture log;
    EXPECT_FALSE(ReadScene(t, "bad.scene")) << t;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "bad.scene")) << t;
  }
  engine::LogCapture log;
  // A prefab has a single root, so a missing or unnamed one refuses the document, where a scene
  // would just drop the node.
  EXPECT_FALSE(ReadPrefab(R"({"kind":"prefab","version":1})", "p.prefab"));
  EXPECT_FALSE(ReadPrefab(R"({"kind":"prefab","version":1,"root":{"tag":"t"}})", "p.prefab"));
  EXPECT_TRUE(log.Contains("p.prefab"));
  // A scene without a name takes the file's.
  auto doc = ReadScene(R"({"kind":"scene"})", "dir/Level3.scene");
  // Version and nodes may also be absent. The name loses both folder and extension:
  // "dir/Level3.scene" gives "Level3".
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->name, "Level3");
}

// Six entries go in and three come out. The first "dot" wins over its duplicate, as the circle
// shape shows; "both" names two sources and "odd" an unknown shape.
TEST(SceneFile, AtlasSpritesOfEachSource) {
  engine::LogCapture log;
  auto atlas = ReadAtlas(R"({"kind":"atlas","version":1,"sprites":[
      {"name":"coin","emoji":"🪙"},
      {"name":"panel","png":"Assets/GameAssets/Atlas/ui.png","rect":[0,0,64,32],"border":[4,4,4,4]},
      {"name":"dot","shape":"circle","color":"#E53935","size":[32,32]},
      {"name":"dot","shape":"rect"},
      {"name":"both","emoji":"x","shape":"rect"},
      {"name":"odd","shape":"star"}]})",
                         "a.spriteatlas");
  ASSERT_TRUE(atlas);
  ASSERT_EQ(atlas->sprites.size(), 3u);
  EXPECT_EQ(atlas->sprites[0].source, SpriteSource::Emoji);
  EXPECT_EQ(atlas->sprites[1].rect, (std::array<int, 4>{0, 0, 64, 32}));
  EXPECT_TRUE(atlas->sprites[1].border);
  EXPECT_EQ(atlas->sprites[2].shape, SpriteShape::Circle);
  EXPECT_EQ(atlas->sprites[2].color, (Rgba{0xE5, 0x39, 0x35, 255}));
  EXPECT_TRUE(log.Contains("sprite \"dot\" named twice"));
  EXPECT_TRUE(log.Contains("sprite \"both\" needs exactly one"));
  EXPECT_TRUE(log.Contains("sprite \"odd\" has a bad source"));
}
