/*
 * Tests asset loading, prefab and scene building, navigation, ray casts and animator states,
 * mostly against small files written to a temporary folder. The fixture points Paths at that
 * folder, empties the AssetSystem and registers a recording component that the documents can name;
 * its world and frame loop then move work forward one Frame call at a time. A load left to the
 * loop finishes on a later frame, so a test either ticks frames or calls WaitForCompletion before
 * it reads a result. Loads are counted, and each Load needs its own Release before the handle goes
 * invalid. The asset system, the paths and the folder listing mode are shared by the whole
 * process, so they are put back after use.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetIndex.h"
#include "engine/assets/AssetKey.h"
#include "engine/assets/AssetSystem.h"
#include "engine/assets/SceneLoads.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/loop/FrameLoop.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/scenefile/Components.h"
#include "engine/scenefile/Fields.h"
#include "engine/scenefile/SceneBuilder.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

// A component type the documents below name, recording what the reader gave it.
class Probe : public Component {
 public:
  Probe() = default;
  // The base is built fresh instead of being copied from o, and sawTarget is left out so that it
  // reflects only the copy's own Awake.
  Probe(const Probe& o) : Component(), value(o.value), target(o.target) {}
  void ReadFields(const nlohmann::json& j) override {
    Fields f(j, "Probe");
    // A missing or badly typed field leaves the value at its default of 0, which the bad node test
    // below relies on.
    f.Read("value", value);
    target = f.Node("target");
  }
  // Records whether the reference already pointed to an object at this moment; checking it after
  // the build would not prove the order.
  void Awake() override { sawTarget = bool(target); }
  int value = 0;
  ObjectRef target;
  bool sawTarget = false;
};

// A temporary assets folder, a world and its frame loop.
class AssetsTest : public ::testing::Test {
 protected:
  // Process id and test name together give each test a folder of its own. The folder is made
  // before Paths is pointed at it, and the reset drops whatever an earlier test left loaded.
  void SetUp() override {
    root_ =
        fs::temp_directory_path() / fs::path("diner-assets-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "GameAssets");
    Paths::SetAssetsDir(root_);
    AssetSystem::Reset();
    RegisterComponentType<Probe>("Probe");
  }
  // Runs before the members are destroyed, so the world and its objects are still alive while the
  // asset system is reset.
  void TearDown() override {
    AssetSystem::Reset();
    Paths::Reset();
    fs::remove_all(root_);
  }
  // Creates missing parent folders and replaces an existing file. The stream is a temporary that
  // closes at the end of the statement, so the text is on disk before the next line runs. The
  // string is written at its full length, zero bytes included, which the image header test needs.
  void Write(const std::string& rel, const std::string& text) {
    const fs::path p = root_ / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void Frame() { loop_.Tick(1.0 / 60.0); }

  fs::path root_;
  // Must stay declared before loop_, which holds on to it: members are built in this order and
  // destroyed in reverse.
  World world_;
  FrameLoop loop_{world_};
};

// The floor covers -5 to 5 in x and z. The wall stands at x -1 and is 8 wide, so it covers x from
// -5 to 3 and z from -0.5 to 0.5, leaving only the gap from x 3 to 5 to walk through. The path and
// agent tests depend on these numbers.
const char* kLevel = R"({"kind":"scene","version":1,"name":"Level1",
  "navigation":{"cellSize":0.2},
  "nodes":[
    {"name":"Floor","nav":"floor","renderer":{"kind":"solid","size":[10,0.1,10]}},
    {"name":"Wall","nav":"obstacle","transform":{"position":[-1,0,0]},
     "collider":{"center":[0,0.5,0],"size":[8,1,1]}},
    {"name":"Hidden","active":false,"components":[{"type":"Probe","fields":{"value":3}}]},
    {"name":"Stations","children":[
      {"name":"Build1","components":[{"type":"Probe","fields":{"value":7,"target":{"node":"Stations/Build1/Root"}}}],
       "children":[{"name":"Root"}]},
      {"prefab":"Assets/GameAssets/Prefab/npc.prefab","name":"Guest","transform":{"position":[2,0,2]}}]}
  ]})";

// The target path starts with the prefab's own root name, "npc", and must still be found when a
// scene names the instance "Guest".
const char* kNpc = R"({"kind":"prefab","version":1,"root":{"name":"npc","tag":"npc",
  "renderer":{"kind":"emoji","glyph":"🙂"},
  "animator":{"states":[{"name":"Idle","length":1,"loop":true}]},
  "components":[{"type":"Probe","fields":{"value":1,"target":{"node":"npc/Head"}}}],
  "children":[{"name":"Head","transform":{"position":[0,1.5,0]}}]}})";

}  // namespace

TEST_F(AssetsTest, KeysThatLeaveTheFolderAreRefused) {
  Write("GameAssets/ok.txt", "x");
  fs::create_directories(root_.parent_path() / "diner-outside");
  // The file really exists, so a refusal through the link cannot be mistaken for a missing file.
  std::ofstream(root_.parent_path() / "diner-outside" / "secret.txt") << "s";
  fs::create_symlink(root_.parent_path() / "diner-outside", root_ / "GameAssets" / "link");

  EXPECT_TRUE(ResolveAssetKey("Assets/GameAssets/ok.txt", root_));
  // Refusal goes by the form of the key as well as by where it leads: "./ok.txt" would stay inside
  // the folder and is refused all the same.
  const char* refused[] = {
      "Assets/GameAssets/../../etc/passwd",
      "Assets/GameAssets/./ok.txt",
      "Assets//etc/passwd",
      "/etc/passwd",
      "Assets/GameAssets\\..\\x",
      "GameAssets/ok.txt",
      "Assets/GameAssets/link/secret.txt",
      "",
  };
  for (const char* key : refused) {
    // A fresh capture for each key, so the message of one refusal cannot stand in for the next.
    LogCapture log;
    EXPECT_FALSE(ResolveAssetKey(key, root_)) << key;
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused")) << key;
  }
  // A refused key loads as a failure, reported to its callback.
  LogCapture log;
  const HandleId h = AssetSystem::Load("Assets/GameAssets/link/secret.txt");
  bool called = false;
  AssetSystem::OnComplete(h,
                          [&](HandleId id) { called = AssetSystem::Failed(id) && !AssetSystem::Result(id); });
  Frame();
  Frame();
  EXPECT_TRUE(called);
  // This folder lies beside root_, not in it, so TearDown does not remove it.
  fs::remove_all(root_.parent_path() / "diner-outside");
}

TEST_F(AssetsTest, OneLoadPerKeySharedByAllRequestsOnALaterFrame) {
  Write("GameAssets/Config/level.json", "[1]");
  std::vector<std::string> order;
  const HandleId a = AssetSystem::Load("Assets/GameAssets/Config/level.json");
  // The second request joins the first: same handle, a count of 2 and, as checked below, a single
  // file read.
  const HandleId b = AssetSystem::Load("Assets/GameAssets/Config/level.json");
  EXPECT_EQ(a, b);
  EXPECT_EQ(AssetSystem::ReferenceCount(a), 2);
  AssetSystem::OnComplete(a, [&](HandleId) { order.push_back("first"); });
  AssetSystem::OnComplete(b, [&](HandleId) { order.push_back("second"); });
  // An extra update without a new frame must not finish the load, so callers can rely on having
  // the rest of the frame to attach callbacks.
  AssetSystem::Update();  // still the frame of the request
  EXPECT_FALSE(AssetSystem::IsDone(a));
  Frame();
  ASSERT_TRUE(AssetSystem::IsDone(a));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(AssetSystem::FilesRead(), 1);
  EXPECT_EQ(AssetAs<TextAsset>(AssetSystem::Result(a))->text(), "[1]");
  // Done already: the callback runs at once.
  bool now = false;
  AssetSystem::OnComplete(a, [&](HandleId) { now = true; });
  EXPECT_TRUE(now);

  // One Release for each Load: the handle stays valid at a count of 1 and is forgotten at 0.
  AssetSystem::Release(a);
  EXPECT_TRUE(AssetSystem::IsValid(a));
  AssetSystem::Release(b);
  EXPECT_FALSE(AssetSystem::IsValid(a));
  // Forgotten: the next request reads the file again.
  const HandleId c = AssetSystem::Load("Assets/GameAssets/Config/level.json");
  AssetSystem::WaitForCompletion(c);
  EXPECT_EQ(AssetSystem::FilesRead(), 2);
}

// A key kept parsed is read once across releases, yet each new load still completes on a
// later frame; once no longer kept, the next load reads the file again.
TEST_F(AssetsTest, AKeptKeyIsReadOnceAndStillCompletesOnALaterFrame) {
  const std::string key = "Assets/GameAssets/Prefab/npc.prefab";
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  AssetSystem::KeepParsed(key);
  // Holding the first asset keeps its address in use, so the later check that a new load gives a
  // different asset cannot fail by chance reuse.
  AssetPtr first;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    const HandleId h = AssetSystem::Load(key);
    // Even with the parsed asset at hand the load waits for the next frame, so callers see the
    // same timing whether or not a key is kept.
    AssetSystem::Update();  // the frame of the request
    EXPECT_FALSE(AssetSystem::IsDone(h));
    Frame();
    ASSERT_TRUE(AssetSystem::IsDone(h));
    ASSERT_NE(AssetAs<Prefab>(AssetSystem::Result(h)), nullptr);
    if (round == 0) first = AssetSystem::Result(h);
    EXPECT_EQ(AssetSystem::Result(h), first);
    // The count drops to 0 here and the handle dies, yet the next round gets the same asset:
    // keeping a key does not depend on a live handle.
    AssetSystem::Release(h);
    ASSERT_FALSE(AssetSystem::IsValid(h));
    // The file changing on disk does not matter while the key is kept.
    if (round == 0) fs::remove(root_ / "GameAssets/Prefab/npc.prefab");
  }
  // Rounds two and three ran after the file was deleted, so they cannot have read it.
  EXPECT_EQ(AssetSystem::FilesRead(), 1);

  Write("GameAssets/Prefab/npc.prefab", kNpc);
  // No handle is open at this point, so nothing holds the parsed asset in the system any longer
  // and the next load must go to the file.
  AssetSystem::StopKeeping(key);
  EXPECT_FALSE(AssetSystem::IsKept(key));
  const HandleId again = AssetSystem::Load(key);
  AssetSystem::WaitForCompletion(again);
  EXPECT_EQ(AssetSystem::FilesRead(), 2);
  EXPECT_NE(AssetSystem::Result(again), first);
  AssetSystem::Release(again);

  // Reset forgets what is kept.
  AssetSystem::KeepParsed(key);
  AssetSystem::Reset();
  EXPECT_FALSE(AssetSystem::IsKept(key));
}

// A prefab or atlas read again with the same bytes takes the document parsed before (each
// read still answers an asset of its own); changed bytes, a faulty document and an atlas
// cut from images are parsed at every read.
TEST_F(AssetsTest, ADocumentReadAgainWithTheSameBytesIsNotParsedAgain) {
  const std::string key = "Assets/GameAssets/Prefab/npc.prefab";
  // Loads, waits and releases in one go. The asset pointer is taken before the release and keeps
  // the asset alive afterwards, so successive reads can be compared by address.
  auto read = [&](const std::string& k) {
    const HandleId h = AssetSystem::Load(k);
    AssetSystem::WaitForCompletion(h);
    AssetPtr a = AssetSystem::Result(h);
    AssetSystem::Release(h);
    return a;
  };
  auto prefabOf = [&](const std::string& k) { return AssetAs<Prefab>(read(k)); };
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  const auto first = prefabOf(key);
  ASSERT_TRUE(first);
  const auto second = prefabOf(key);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  // Two assets, one document: the addresses of the documents are compared, since equal contents
  // would not show that parsing was skipped.
  EXPECT_EQ(&second->doc(), &first->doc());
  // The file is still read each time, as its bytes are needed for the comparison; only the parsing
  // is saved.
  EXPECT_EQ(AssetSystem::FilesRead(), 2);

  // The same length, one letter changed: parsed again, and what is read is the new text.
  std::string changed = kNpc;
  // The first "npc" in quotes is the root's name, so that changes and the tag stays. Both texts
  // are five characters with their quotes, which keeps the length equal and rules out a check by
  // size alone.
  changed.replace(changed.find("\"npc\""), 5, "\"npd\"");
  Write("GameAssets/Prefab/npc.prefab", changed);
  const auto third = prefabOf(key);
  ASSERT_TRUE(third);
  EXPECT_NE(&third->doc(), &first->doc());
  EXPECT_EQ(third->doc().root.name, "npd");
  // Back to the old text: the result must follow the bytes now on disk, not the document of the
  // read just before.
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  const auto fourth = prefabOf(key);
  ASSERT_TRUE(fourth);
  EXPECT_EQ(fourth->doc().root.name, "npc");
  // The same bytes under another key are that key's own document.
  Write("GameAssets/Prefab/twin.prefab", kNpc);
  const auto twin = prefabOf("Assets/GameAssets/Prefab/twin.prefab");
  ASSERT_TRUE(twin);
  EXPECT_NE(&twin->doc(), &fourth->doc());
  EXPECT_EQ(twin->key(), "Assets/GameAssets/Prefab/twin.prefab");

  // A document with a fault logs it at every read.
  Write("GameAssets/Prefab/odd.prefab", R"({"kind":"prefab","version":1,"extra":1,"root":{"name":"odd"}})");
  for (int round = 0; round < 2; ++round) {
    LogCapture log;
    // The unknown field is reported but does not fail the load. Were the faulty document reused,
    // the second round would log nothing.
    const auto odd = prefabOf("Assets/GameAssets/Prefab/odd.prefab");
    ASSERT_TRUE(odd) << round;
    EXPECT_TRUE(log.Contains("extra")) << round;
  }

  // Atlases: shapes are kept; sprites cut from an image are made again with the image.
  Write("GameAssets/Atlas/Flow.spriteatlas",
        R"({"kind":"atlas","version":1,"sprites":[{"name":"dot","shape":"circle","size":[16,16]}]})");
  const auto flow = AssetAs<SpriteAtlas>(read("Assets/GameAssets/Atlas/Flow.spriteatlas"));
  const auto flowAgain = AssetAs<SpriteAtlas>(read("Assets/GameAssets/Atlas/Flow.spriteatlas"));
  ASSERT_TRUE(flow && flowAgain);
  EXPECT_NE(flowAgain, flow);
  // Shape sprites are the very same objects in both atlases, although the atlases differ.
  EXPECT_EQ(flowAgain->GetSprite("dot"), flow->GetSprite("dot"));
  SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(png);
  ASSERT_EQ(IMG_SavePNG(png, (root_ / "GameAssets/Atlas/ui.png").c_str()), 0);
  SDL_FreeSurface(png);
  Write("GameAssets/Atlas/Ui.spriteatlas",
        R"({"kind":"atlas","version":1,"sprites":[{"name":"all","png":"Assets/GameAssets/Atlas/ui.png"}]})");
  const auto ui = AssetAs<SpriteAtlas>(read("Assets/GameAssets/Atlas/Ui.spriteatlas"));
  const auto uiAgain = AssetAs<SpriteAtlas>(read("Assets/GameAssets/Atlas/Ui.spriteatlas"));
  ASSERT_TRUE(ui && uiAgain && ui->GetSprite("all") && uiAgain->GetSprite("all"));
  // The image may change while the atlas text does not, so equal atlas bytes are not enough to
  // reuse these sprites or their texture.
  EXPECT_NE(uiAgain->GetSprite("all"), ui->GetSprite("all"));
  EXPECT_NE(uiAgain->GetSprite("all")->texture(), ui->GetSprite("all")->texture());

  // Reset forgets the parsed documents.
  AssetSystem::Reset();
  const auto afterReset = prefabOf(key);
  ASSERT_TRUE(afterReset);
  // The first asset is still held, so its document's address cannot have been reused by the new
  // one.
  EXPECT_NE(&afterReset->doc(), &first->doc());
}

TEST_F(AssetsTest, MissingKeysFailAndFolderLoadsListEveryFile) {
  LogCapture log;
  // Asking for a missing file still gives a handle; the failure shows only once the load has
  // finished.
  const HandleId missing = AssetSystem::Load("Assets/GameAssets/none.prefab");
  AssetSystem::WaitForCompletion(missing);
  EXPECT_TRUE(AssetSystem::Failed(missing));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Assets/GameAssets/none.prefab"));

  // Written out of order, b before a, so the sorted result below is not just the order of
  // creation.
  Write("GameAssets/Config/b.json", "B");
  Write("GameAssets/Config/a.json", "A");
  Write("GameAssets/Config/sub/c.json", "C");
  std::vector<std::string> items;
  const HandleId all =
      AssetSystem::LoadAll("Assets/GameAssets/Config", [&](const AssetPtr& a) { items.push_back(a->key()); });
  Frame();
  Frame();
  // Subfolders are included, and the callback gets one call per file, in path order.
  ASSERT_EQ(AssetSystem::Results(all).size(), 3u);
  EXPECT_EQ(items,
            (std::vector<std::string>{"Assets/GameAssets/Config/a.json", "Assets/GameAssets/Config/b.json",
                                      "Assets/GameAssets/Config/sub/c.json"}));
}

// A phone lists folders from the asset index, never from the file system: what the index
// names is loaded (in path order, whatever the index's order), what it does not is not.
namespace {
// Remembers the listing mode when it is built and restores it on leaving the test, also when an
// ASSERT returns early. It must therefore be built before the mode is changed.
struct ListingGuard {
  FolderListing was = CurrentFolderListing();
  ~ListingGuard() { SetFolderListing(was); }
};
}  // namespace

TEST_F(AssetsTest, FolderLoadsAndBuiltinsReadTheAssetIndexWhenForced) {
  const ListingGuard guard;
  SetFolderListing(FolderListing::Index);
  Write("GameAssets/Config/a.json", "A");
  Write("GameAssets/Config/b.json", "B");
  Write("GameAssets/Config/sub/c.json", "C");
  // On disk but absent from the index, so a load that walked the folder would give itself away by
  // listing it.
  Write("GameAssets/Config/unlisted.json", "U");
  // "Configs" begins with the text "Config", so matching folders by plain prefix would wrongly
  // bring this file in.
  Write("GameAssets/Configs/other.json", "O");
  Write("Resources/Audio/click.txt", "ding");
  Write("Resources/Audio/deeper/click.json", "deeper");
  Write("outside.json", "X");
  // The index packs in the awkward cases: a comment, lines out of order, a Windows line end after
  // b.json, a.json twice, a file that is gone, a path climbing out of the folder, and a last line
  // with no line end.
  Write(std::string(kAssetIndexFile),
        "# a comment\n"
        "GameAssets/Config/sub/c.json\n"
        "GameAssets/Config/b.json\r\n"
        "GameAssets/Config/a.json\n"
        "GameAssets/Config/a.json\n"
        "GameAssets/Config/gone.json\n"
        "GameAssets/Config/../../outside.json\n"
        "GameAssets/Configs/other.json\n"
        "Resources/Audio/deeper/click.json\n"
        "Resources/Audio/click.txt");
  LogCapture log;
  std::vector<std::string> items;
  const HandleId all =
      AssetSystem::LoadAll("Assets/GameAssets/Config", [&](const AssetPtr& a) { items.push_back(a->key()); });
  AssetSystem::WaitForCompletion(all);
  // Two bad lines are logged one by one and skipped; the folder load as a whole still succeeds
  // with the three good files.
  EXPECT_FALSE(AssetSystem::Failed(all));
  EXPECT_EQ(items,
            (std::vector<std::string>{"Assets/GameAssets/Config/a.json", "Assets/GameAssets/Config/b.json",
                                      "Assets/GameAssets/Config/sub/c.json"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Assets/GameAssets/Config/gone.json")) << "a stale line says so";
  EXPECT_TRUE(log.Contains(LogLevel::Error, "refused")) << "a line leaving the assets folder is refused";

  // Built-ins take the folder's own files only.
  auto builtin = AssetAs<TextAsset>(AssetSystem::LoadBuiltin("Audio/click"));
  ASSERT_TRUE(builtin);
  EXPECT_EQ(builtin->text(), "ding");

  // Without an index nothing can be listed, and the log says why.
  fs::remove(root_ / kAssetIndexFile);
  LogCapture noIndex;
  const HandleId none = AssetSystem::LoadAll("Assets/GameAssets/Configs");
  AssetSystem::WaitForCompletion(none);
  EXPECT_TRUE(AssetSystem::Results(none).empty());
  EXPECT_TRUE(noIndex.Contains(LogLevel::Error, "no asset index"));
}

// The committed index against the real assets tree: the phone lists what a desktop walks.
TEST(AssetIndex, ListsTheShippedFoldersAsTheWalkDoes) {
  const ListingGuard guard;
  const fs::path root = fs::path(DINER_SOURCE_DIR) / "assets";
  for (const char* folder : {"GameAssets", "GameAssets/Config", "Resources/Audio"}) {
    SetFolderListing(FolderListing::Walk);
    const auto walked = ListAssetFolder(root, root / folder, true);
    const auto walkedTop = ListAssetFolder(root, root / folder, false);
    SetFolderListing(FolderListing::Index);
    EXPECT_EQ(ListAssetFolder(root, root / folder, true), walked) << folder;
    EXPECT_EQ(ListAssetFolder(root, root / folder, false), walkedTop) << folder;
    // Two empty lists would also be equal, so a wrong source folder has to be caught here.
    EXPECT_FALSE(walked.empty()) << folder;
  }
}

TEST_F(AssetsTest, AtlasSpritesAndBuiltins) {
  Write(
      "GameAssets/Atlas/GameFlowAtlas.spriteatlas",
      R"({"kind":"atlas","version":1,"sprites":[{"name":"coin","emoji":"🪙"},{"name":"dot","shape":"circle","size":[16,16]}]})");
  const HandleId h = AssetSystem::Load("Assets/GameAssets/Atlas/GameFlowAtlas.spriteatlas");
  AssetSystem::WaitForCompletion(h);
  auto atlas = AssetAs<SpriteAtlas>(AssetSystem::Result(h));
  ASSERT_TRUE(atlas);
  EXPECT_TRUE(atlas->GetSprite("coin"));
  EXPECT_EQ(atlas->GetSprite("dot")->size(), (Vec2{16, 16}));
  EXPECT_FALSE(atlas->GetSprite("none"));

  // PNG regions: the image is read once per atlas; a region leaving it is refused.
  SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(png);
  fs::create_directories(root_ / "GameAssets/Atlas");
  ASSERT_EQ(IMG_SavePNG(png, (root_ / "GameAssets/Atlas/ui.png").c_str()), 0);
  SDL_FreeSurface(png);
  Write("GameAssets/Atlas/Ui.spriteatlas", R"({"kind":"atlas","version":1,"sprites":[
      {"name":"left","png":"Assets/GameAssets/Atlas/ui.png","rect":[0,0,16,16]},
      {"name":"whole","png":"Assets/GameAssets/Atlas/ui.png"},
      {"name":"outside","png":"Assets/GameAssets/Atlas/ui.png","rect":[20,0,16,16]}]})");
  LogCapture atlasLog;
  const HandleId ui = AssetSystem::Load("Assets/GameAssets/Atlas/Ui.spriteatlas");
  AssetSystem::WaitForCompletion(ui);
  auto uiAtlas = AssetAs<SpriteAtlas>(AssetSystem::Result(ui));
  ASSERT_TRUE(uiAtlas);
  ASSERT_TRUE(uiAtlas->GetSprite("left"));
  EXPECT_EQ(uiAtlas->GetSprite("left")->rect(), (Rect{0, 0, 16, 16}));
  EXPECT_EQ(uiAtlas->GetSprite("whole")->size(), (Vec2{32, 16}));
  // Both sprites point to one texture, the sign that the image was not loaded for each region.
  EXPECT_EQ(uiAtlas->GetSprite("left")->texture(), uiAtlas->GetSprite("whole")->texture());
  // Only the faulty sprite is dropped; the atlas and its other sprites stay usable.
  EXPECT_FALSE(uiAtlas->GetSprite("outside"));
  EXPECT_TRUE(atlasLog.Contains(LogLevel::Error, "sprite \"outside\" skipped"));
  // An image file asked for as a sprite is the whole image.
  const HandleId image = AssetSystem::Load("Assets/GameAssets/Atlas/ui.png");
  AssetSystem::WaitForCompletion(image);
  auto whole = AssetAs<Sprite>(AssetSystem::Result(image));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size(), (Vec2{32, 16}));

  Write("Resources/Audio/click.txt", "ding");
  auto builtin = AssetAs<TextAsset>(AssetSystem::LoadBuiltin("Audio/click"));
  ASSERT_TRUE(builtin);
  EXPECT_EQ(builtin->text(), "ding");
  // A built-in that does not exist gives an empty pointer, and so does a name that climbs out of
  // the folder, which is also logged as refused.
  EXPECT_FALSE(AssetSystem::LoadBuiltin("Audio/none"));
  LogCapture log;
  EXPECT_FALSE(AssetSystem::LoadBuiltin("../GameAssets/x"));
  EXPECT_TRUE(log.Contains("refused"));
}

TEST_F(AssetsTest, InstantiateBuildsThePrefabAndCloneCopiesIt) {
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  const HandleId h = AssetSystem::Load("Assets/GameAssets/Prefab/npc.prefab");
  AssetSystem::WaitForCompletion(h);
  auto prefab = AssetAs<Prefab>(AssetSystem::Result(h));
  ASSERT_TRUE(prefab);
  GameObject* parent = GameObject::Create("Parent");
  GameObject* npc = SceneBuilder::Instantiate(prefab->doc(), prefab->key(), parent);
  ASSERT_TRUE(npc);
  // Passing a parent hangs the new object under it; the nested prefab test passes null instead.
  EXPECT_EQ(npc->transform().parent(), &parent->transform());
  EXPECT_EQ(npc->tag(), "npc");
  auto* probe = npc->GetComponent<Probe>();
  ASSERT_TRUE(probe);
  EXPECT_TRUE(probe->sawTarget);  // references resolve before Awake
  EXPECT_EQ(probe->target.Get(), &npc->transform().Find("Head")->gameObject());
  // Nothing has called Play, so the first listed state is the one an animator starts in.
  EXPECT_EQ(npc->GetComponent<Animator>()->currentState(), "Idle");

  GameObject* copy = GameObject::Instantiate(*npc);
  ASSERT_TRUE(copy->GetComponent<Renderer>());
  // The copy is made from the live object and not from the prefab, so renderer data and component
  // values must carry over from there.
  EXPECT_EQ(copy->GetComponent<Renderer>()->data.glyph, "🙂");
  EXPECT_TRUE(copy->GetComponent<Animator>());
  EXPECT_EQ(copy->GetComponent<Probe>()->value, 1);
}

// The scene builder loads nested prefabs through the asset system and gives every load back.
TEST_F(AssetsTest, NestedPrefabLoadsAreKeptByTheBuildResultAndReleased) {
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  Write("GameAssets/Prefab/table.prefab", R"({"kind":"prefab","version":1,"root":{"name":"Table",
    "children":[{"prefab":"Assets/GameAssets/Prefab/npc.prefab","name":"Guest"}]}})");
  const HandleId outer = AssetSystem::Load("Assets/GameAssets/Prefab/table.prefab");
  AssetSystem::WaitForCompletion(outer);
  auto table = AssetAs<Prefab>(AssetSystem::Result(outer));
  ASSERT_TRUE(table);
  // This load only gives the test a handle to count on: the count is 1 now, and each load the
  // builder makes of the same key raises it.
  const HandleId inner = AssetSystem::Load("Assets/GameAssets/Prefab/npc.prefab");

  GameObject* loose = SceneBuilder::Instantiate(table->doc(), table->key(), nullptr);
  ASSERT_TRUE(loose);
  ASSERT_TRUE(loose->transform().Find("Guest"));
  EXPECT_EQ(loose->transform().Find("Guest")->gameObject().tag(), "npc");
  EXPECT_EQ(AssetSystem::ReferenceCount(inner), 1);  // no result asked for: released at once

  // With a result to fill, the builder hands its loads over instead of releasing them, and the
  // caller then owes one Release for each entry. The count is 2 until the loop below gives the
  // builder's share back.
  BuildResult kept;
  ASSERT_TRUE(SceneBuilder::Instantiate(table->doc(), table->key(), nullptr, &kept));
  ASSERT_EQ(kept.prefabLoads.size(), 1u);
  EXPECT_EQ(kept.prefabLoads[0], inner);
  EXPECT_EQ(AssetSystem::ReferenceCount(inner), 2);
  for (HandleId h : kept.prefabLoads) AssetSystem::Release(h);
  EXPECT_EQ(AssetSystem::ReferenceCount(inner), 1);
}

TEST_F(AssetsTest, SceneLoadsOnALaterFrameWithNavigationAndUnloads) {
  Write("GameAssets/Scene/Level1.scene", kLevel);
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  const HandleId h = SceneLoads::Load("Assets/GameAssets/Scene/Level1.scene");
  bool loaded = false;
  SceneLoads::OnLoaded(h, [&](HandleId) { loaded = true; });
  EXPECT_FALSE(loaded);
  // One frame is not relied on to be enough: the file is read first, and the nodes are built from
  // it afterwards.
  Frame();
  Frame();
  ASSERT_TRUE(loaded);
  const Scene scene = SceneLoads::GetScene(h);
  ASSERT_TRUE(world_.IsLoaded(scene));
  EXPECT_EQ(world_.SceneName(scene), "Level1");
  GameObject* build = GameObject::Find("Stations/Build1");
  ASSERT_TRUE(build);
  EXPECT_EQ(build->GetComponent<Probe>()->value, 7);
  EXPECT_TRUE(build->GetComponent<Probe>()->sawTarget);
  GameObject* guest = GameObject::Find("Stations/Guest");
  ASSERT_TRUE(guest);
  EXPECT_EQ(guest->tag(), "npc");
  // The position comes from the scene's node, not from the prefab, whose root gives none.
  EXPECT_EQ(guest->transform().localPosition(), (Vec3{2, 0, 2}));
  // The target is the Head of this very instance, found although the root was renamed.
  EXPECT_EQ(guest->GetComponent<Probe>()->target.Get(), &guest->transform().Find("Head")->gameObject());
  EXPECT_FALSE(GameObject::Find("Hidden"));  // inactive objects are not found

  auto nav = SceneLoads::Navigation(scene);
  ASSERT_TRUE(nav);
  // Loading the level also made its navigation the active one, which agents use.
  EXPECT_EQ(SceneLoads::ActiveNavigation(), nav);
  auto path = nav->FindPath({-2, 0, -3}, {-2, 0, 3});
  // Start, at least one corner and the end. A straight line at x -2 would cross the wall, which
  // reaches to x 3.
  ASSERT_GE(path.size(), 3u);  // around the wall's open end
  // x 20 lies beyond the floor's edge at 5, and an unreachable goal gives an empty path instead of
  // a partial one.
  EXPECT_TRUE(nav->FindPath({-2, 0, -3}, {20, 0, 3}).empty());

  // The reference does not keep the object alive; it turns false once the object is destroyed,
  // which is how the unload is observed.
  ObjectRef buildRef = build;
  bool unloaded = false;
  SceneLoads::Unload(h, [&] { unloaded = true; });
  // The handle dies at once, the objects are gone after the next frame, and the callback has come
  // by the frame after that.
  EXPECT_FALSE(SceneLoads::IsValid(h));
  Frame();
  EXPECT_FALSE(buildRef);
  Frame();
  EXPECT_TRUE(unloaded);
  EXPECT_FALSE(SceneLoads::Navigation(scene));
}

TEST_F(AssetsTest, BadNodesAndUnknownComponentsAreReportedAndTheRestLoads) {
  // One fault per node, from A to E, so each message and what survives can be told apart. A bad
  // transform costs the whole node B, while a bad component, child, reference or field leaves its
  // node standing.
  Write("GameAssets/Scene/Bad.scene", R"({"kind":"scene","nodes":[
    {"name":"A","components":[{"type":"NoSuchType"}]},
    {"name":"B","transform":{"scale":"big"}},
    {"name":"C","children":[{"prefab":"Assets/GameAssets/Prefab/none.prefab"}]},
    {"name":"D","components":[{"type":"Probe","fields":{"target":{"node":"Nowhere"}}}]},
    {"name":"E","components":[{"type":"Probe","fields":{"value":"seven","colour":1}}]}]})");
  LogCapture log;
  const HandleId h = SceneLoads::Load("Assets/GameAssets/Scene/Bad.scene");
  Frame();
  Frame();
  ASSERT_TRUE(SceneLoads::IsDone(h));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad.scene: node \"A\": unknown component type \"NoSuchType\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Bad.scene: node \"B\""));
  // The failed child has no name of its own, so the message uses its prefab key as the last part
  // of the node path.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "node \"C/Assets/GameAssets/Prefab/none.prefab\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "reference to \"Nowhere\" finds no object"));
  EXPECT_TRUE(GameObject::Find("A"));
  EXPECT_FALSE(GameObject::Find("B"));
  EXPECT_TRUE(GameObject::Find("C"));
  ASSERT_TRUE(GameObject::Find("D"));
  // The component is kept with an empty reference, so code that uses a target has to check it.
  EXPECT_FALSE(GameObject::Find("D")->GetComponent<Probe>()->target);
  // Bad and unknown fields: named with the file and node, defaults kept, component kept.
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "Bad.scene: node \"E\": component Probe: field \"value\" must be a whole number"));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Bad.scene: node \"E\": component Probe: has no field \"colour\""));
  ASSERT_TRUE(GameObject::Find("E")->GetComponent<Probe>());
  EXPECT_EQ(GameObject::Find("E")->GetComponent<Probe>()->value, 0);

  // A missing scene file fails its load, reported to the callback.
  bool failed = false;
  const HandleId m = SceneLoads::Load("Assets/GameAssets/Scene/None.scene");
  // The callback also comes for a load that failed, so it must ask Failed before it uses the
  // scene.
  SceneLoads::OnLoaded(m, [&](HandleId id) { failed = SceneLoads::Failed(id); });
  Frame();
  Frame();
  EXPECT_TRUE(failed);
}

TEST_F(AssetsTest, AgentWalksTheCornersOfTheActiveLevel) {
  Write("GameAssets/Scene/Level1.scene", kLevel);
  Write("GameAssets/Prefab/npc.prefab", kNpc);
  const HandleId h = SceneLoads::Load("Assets/GameAssets/Scene/Level1.scene");
  Frame();
  Frame();
  ASSERT_TRUE(SceneLoads::Navigation(SceneLoads::GetScene(h)));
  GameObject* walker = GameObject::Create("Walker");
  auto* agent = walker->AddComponent<nav::NavAgent>();
  // Puts the agent on the level's floor before it is given a goal; the walker was created without
  // a position.
  agent->Warp({-2, 0, -3});
  agent->speed = 4.0f;
  ASSERT_TRUE(agent->SetDestination({-2, 0, 3}));
  const float total = agent->remainingDistance();
  // The straight distance is 6. Round the wall's end it is about 5.6 from (-2, -3) to (3, -0.5), 1
  // past the end and 5.6 back, some 12.2 in all.
  EXPECT_GT(total, 12.0f);  // around the wall, not through it
  // The limit only stops a stuck agent from hanging the test: 400 frames at speed 4 allow about 26
  // units, twice the way.
  for (int i = 0; i < 400 && agent->hasPath(); ++i) {
    Frame();
    const Vec3 p = walker->transform().position();
    // The wall's footprint on the floor, checked after each frame so that a shortcut between
    // corners is noticed.
    EXPECT_FALSE(p.x < 3.0f && std::fabs(p.z) < 0.5f) << "inside the wall at " << p.x << "," << p.z;
  }
  EXPECT_FALSE(agent->hasPath());
  EXPECT_LT(Vec3::Distance(walker->transform().position(), {-2, 0, 3}), 0.3f);
  EXPECT_FALSE(agent->SetDestination({40, 0, 40}));  // off the mesh
  // A refused goal leaves the agent without a path, so it stands still.
  EXPECT_FALSE(agent->hasPath());
}

TEST_F(AssetsTest, RayHitsCollidersNearestFirst) {
  auto box = [](const char* name, Vec3 at, float yaw) {
    GameObject* go = GameObject::Create(name);
    go->transform().SetLocalPosition(at);
    go->transform().SetLocalEulerAngles({0, yaw, 0});
    // Half the depth is 0.25, so an unturned box at z 4 begins at 3.75, the distance expected
    // below.
    go->AddComponent<BoxCollider>(ColliderData{.size = {2, 2, 0.5f}});
    return go;
  };
  box("far", {0, 0, 10}, 0);
  box("near", {0, 0, 4}, 0);
  GameObject* turned = box("turned", {3, 0, 0}, 90);  // its thin side faces the ray now
  // An inactive box at z 2 would be the nearest hit if it counted.
  box("hidden", {0, 0, 2}, 0)->SetActive(false);

  const Ray forward{{0, 0, 0}, {0, 0, 1}};
  // The boxes were added with the far one first, so the order of the hits comes from the distance.
  // The turned box stands at x 3, clear of this ray.
  auto hits = Physics::RaycastAll(forward);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].object->name(), "near");
  EXPECT_NEAR(hits[0].distance, 3.75f, 1e-3);
  EXPECT_EQ(hits[1].object->name(), "far");
  RaycastHit hit;
  // The nearest face is at 3.75, beyond the limit of 3.
  EXPECT_FALSE(Physics::Raycast(forward, hit, 3.0f));

  // Turned 90 degrees about Y, the box is 0.5 wide along X and 2 deep along Z.
  EXPECT_TRUE(Physics::Raycast({{3.2f, 0, -5}, {0, 0, 1}}, hit));
  EXPECT_EQ(hit.object.Get(), turned);
  EXPECT_NEAR(hit.distance, 4.0f, 1e-3);
  EXPECT_FALSE(Physics::Raycast({{3.4f, 0, -5}, {0, 0, 1}}, hit));
}

TEST_F(AssetsTest, SceneBuildsFollowPriorityAndSingleModeReplacesLevels) {
  Write("GameAssets/Scene/A.scene", R"({"kind":"scene","nodes":[{"name":"InA"}]})");
  Write("GameAssets/Scene/B.scene", R"({"kind":"scene","nodes":[{"name":"InB"}]})");
  Write("GameAssets/Scene/C.scene", R"({"kind":"scene","nodes":[{"name":"InC"}]})");
  std::vector<std::string> built;
  // The last argument is the priority. The scene with priority 1 is asked for first and the one
  // with 200 second, so the order B, A can only come from the larger number being built first.
  const HandleId a = SceneLoads::Load("Assets/GameAssets/Scene/A.scene", LoadSceneMode::Additive, true, 1);
  const HandleId b = SceneLoads::Load("Assets/GameAssets/Scene/B.scene", LoadSceneMode::Additive, true, 200);
  SceneLoads::OnLoaded(a, [&](HandleId) { built.push_back("A"); });
  SceneLoads::OnLoaded(b, [&](HandleId) { built.push_back("B"); });
  Frame();
  Frame();
  EXPECT_EQ(built, (std::vector<std::string>{"B", "A"}));
  EXPECT_TRUE(GameObject::Find("InA"));
  EXPECT_TRUE(GameObject::Find("InB"));

  // Single mode removes both levels loaded before it; the extra frame leaves time for the old
  // objects to go as well as for the new ones to come.
  const HandleId c = SceneLoads::Load("Assets/GameAssets/Scene/C.scene", LoadSceneMode::Single);
  Frame();
  Frame();
  Frame();
  ASSERT_TRUE(SceneLoads::IsDone(c));
  EXPECT_FALSE(GameObject::Find("InA"));
  EXPECT_FALSE(GameObject::Find("InB"));
  EXPECT_TRUE(GameObject::Find("InC"));
}

TEST_F(AssetsTest, SceneLoadedInactiveWaitsForActivation) {
  Write("GameAssets/Scene/Late.scene",
        R"({"kind":"scene","nodes":[{"name":"Shown"},{"name":"Off","active":false}]})");
  // The false asks for the scene to be built but held back, so the load counts as done while none
  // of its objects can be found.
  const HandleId h = SceneLoads::Load("Assets/GameAssets/Scene/Late.scene", LoadSceneMode::Additive, false);
  Frame();
  Frame();
  ASSERT_TRUE(SceneLoads::IsDone(h));
  EXPECT_FALSE(GameObject::Find("Shown"));
  bool activated = false;
  SceneLoads::Activate(h, [&] { activated = true; });
  // The objects appear within the call to Activate, but its callback waits for the next frame.
  EXPECT_TRUE(GameObject::Find("Shown"));
  // Activation lifts only the hold on the scene; a node marked inactive in the file stays so.
  EXPECT_FALSE(GameObject::Find("Off"));
  EXPECT_FALSE(activated);
  Frame();
  EXPECT_TRUE(activated);
}

TEST_F(AssetsTest, AnimatorPlaysStatesAndReportsTheEndOfOneThatDoesNotLoop) {
  GameObject* go = GameObject::Create("Chef");
  AnimatorData d;
  // Name, length in seconds and whether it loops. Only Serve can end, after half a second.
  d.states = {{"Idle", 1.0f, true}, {"Serve", 0.5f, false}};
  d.parameters = {{"Speed", AnimParamType::Float, 2.0}, {"Count", AnimParamType::Int, 0}};
  auto* anim = go->AddComponent<Animator>(d);
  std::vector<std::string> ended;
  // The callback starts another state from inside the notice that one has ended, so the animator
  // has to allow Play at that point.
  anim->onStateEnd = [&](const std::string& s) {
    ended.push_back(s);
    anim->Play("Idle");
  };
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 2.0f);
  anim->SetInteger("Count", 3);
  EXPECT_EQ(anim->GetInteger("Count"), 3);
  {
    // The braces end the capture right after the check. An unknown state is reported and the
    // current one plays on.
    LogCapture log;
    anim->Play("Dance");
    EXPECT_TRUE(log.Contains("no state \"Dance\""));
    EXPECT_EQ(anim->currentState(), "Idle");
  }
  anim->Play("Serve");
  // 60 frames are one second: Serve ends about halfway and Idle plays for the rest. Idle loops, so
  // Serve must be the only name reported.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(ended, (std::vector<std::string>{"Serve"}));
  EXPECT_EQ(anim->currentState(), "Idle");
  EXPECT_GE(anim->normalizedTime(), 0.0f);
  EXPECT_LT(anim->normalizedTime(), 1.0f);
}

// Prefabs nested ten wide and eight deep would make 10^8 objects: the build stops at its
// cap with one line, and logs only so many of the depth errors below it.
TEST_F(AssetsTest, APrefabNestedWideAndDeepStopsAtTheObjectCap) {
  // Writes p0 to p9, where each prefab up to p8 lists ten children made from the next one and p9
  // lists none. The files stay small; only building them multiplies.
  for (int depth = 0; depth <= 9; ++depth) {
    std::string children;
    for (int i = 0; depth < 9 && i < 10; ++i)
      children += std::string(i ? "," : "") + R"({"prefab":"Assets/GameAssets/Prefab/p)" +
                  std::to_string(depth + 1) + R"(.prefab","name":"c)" + std::to_string(i) + "\"}";
    Write("GameAssets/Prefab/p" + std::to_string(depth) + ".prefab",
          R"({"kind":"prefab","version":1,"root":{"name":"P)" + std::to_string(depth) + R"(","children":[)" +
              children + "]}}");
  }
  const HandleId h = AssetSystem::Load("Assets/GameAssets/Prefab/p0.prefab");
  AssetSystem::WaitForCompletion(h);
  auto prefab = AssetAs<Prefab>(AssetSystem::Result(h));
  ASSERT_TRUE(prefab);
  LogCapture log;
  GameObject* root = SceneBuilder::Instantiate(prefab->doc(), prefab->key(), nullptr);
  ASSERT_TRUE(root);
  // Counts the whole tree, root included, with a list of open nodes instead of recursion.
  int objects = 0;
  std::vector<Transform*> open{&root->transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    ++objects;
    for (int i = 0; i < t->childCount(); ++i) open.push_back(t->GetChild(i));
  }
  // The build stops exactly at the cap and still returns the part already made.
  EXPECT_EQ(objects, 20000);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "more than 20000 objects"));
  // Without a limit on the messages, the many branches that go too deep would each add a line.
  EXPECT_LT(log.Entries().size(), 60u);
  GameObject::DestroyImmediate(root);
}

// An image that says it is 20000 x 20000 pixels is refused from its header, before
// 1.6 GB are decoded; one of a plausible size still loads.
TEST_F(AssetsTest, AnImageLargerThanTheCapIsRefusedFromItsHeader) {
  // The length is given explicitly because the text holds zero bytes, at which a plain string
  // constructor would stop.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width and height, each as four bytes with the highest first, as PNG stores them: 20000 is
  // 0x4E20, so the bytes are 00 00 4E 20.
  for (uint32_t v : {20000u, 20000u})
    for (int shift : {24, 16, 8, 0}) png += static_cast<char>((v >> shift) & 0xff);
  // The file ends with the header's fields and holds no pixels, so an error that names the size
  // can have come only from reading the header.
  png += std::string("\x08\x06\0\0\0", 5);
  Write("GameAssets/BigMap/huge.png", png);
  LogCapture log;
  const HandleId huge = AssetSystem::Load("Assets/GameAssets/BigMap/huge.png");
  AssetSystem::WaitForCompletion(huge);
  EXPECT_TRUE(AssetSystem::Failed(huge));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "image of 20000 x 20000 pixels is larger than an image may be"));
  // A single error shows that the load stopped at the size and did not go on to try decoding.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);

  // Very wide but only 4 pixels high: a long side of 8192 alone must not get an image refused.
  SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormat(0, 8192, 4, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_TRUE(wide);
  fs::create_directories(root_ / "GameAssets/BigMap");
  ASSERT_EQ(IMG_SavePNG(wide, (root_ / "GameAssets/BigMap/strip.png").c_str()), 0);
  SDL_FreeSurface(wide);
  const HandleId strip = AssetSystem::Load("Assets/GameAssets/BigMap/strip.png");
  AssetSystem::WaitForCompletion(strip);
  auto sprite = AssetAs<Sprite>(AssetSystem::Result(strip));
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->size(), (Vec2{8192, 4}));
}
