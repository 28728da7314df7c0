/*
 * Loads assets by key and shares each load among its users through reference-counted handles. A
 * request makes or finds an entry and queues new ones; the per-frame update completes those queued
 * in an earlier frame, or a caller forces one at once by waiting on its handle. Completion
 * resolves the key, reads one file or a whole folder, stores the results in the entry and then
 * runs the callbacks. The last release forgets the entry, while assets still held by shared
 * pointers live on. All of this works on one shared state without locks, so calls must come from
 * one thread.
 */
#include "engine/assets/AssetSystem.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/AssetIndex.h"
#include "engine/assets/AssetKey.h"
#include "engine/assets/SceneLoads.h"
#include "engine/assets/WorldSprites.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/World.h"
#include "engine/scenefile/SceneBuilder.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Loads at once instead of waiting for the next frame. The handle is returned even when there is
// no prefab, because Load has already counted a reference that a Release must give back.
PrefabSource::Loaded LoadPrefabNow(std::string_view key) {
  const HandleId h = AssetSystem::Load(key);
  AssetSystem::WaitForCompletion(h);
  auto prefab = AssetAs<Prefab>(AssetSystem::Result(h));
  if (!prefab) return {nullptr, h};
  // Points at the document but shares ownership of the whole Prefab, so the document stays alive
  // as long as this pointer does, even after the handle is released.
  return {std::shared_ptr<const scenefile::PrefabDoc>(prefab, &prefab->doc()), h};
}

// The folders below this one reach assets through these hooks: prefab instances inside
// scene documents, and the world renderer's sprites. Set as the program starts, so they
// are there wherever the asset system is linked in.
[[maybe_unused]] const bool g_hooksSet = [] {
  SceneBuilder::SetPrefabSource({.load = &LoadPrefabNow, .release = &AssetSystem::Release});
  WorldRenderer::SetSpriteSource(&MakeAtlasSpriteSource);
  return true;
}();

// One load shared by everyone who asked for the same key in the same way. `mapKey` is the key with
// the kind of load in front, so a file load and a folder load of one key are separate entries.
struct Entry {
  std::string key;
  std::string mapKey;
  bool folder = false;
  int refs = 0;
  bool done = false;
  bool failed = false;
  // Update completes the entry only in a later frame than this one.
  int64_t requestFrame = 0;
  HandleId id;
  AssetList results;
  std::vector<std::function<void(HandleId)>> callbacks;
  std::vector<std::function<void(const AssetPtr&)>> perItem;
};

// `byKey` owns the entries and `table` holds plain pointers to them, so an entry must leave the
// table before its owner lets go of it. `pending` shares ownership, which lets a released entry
// wait there until Update drops it.
struct State {
  std::unordered_map<std::string, std::shared_ptr<Entry>> byKey;
  HandleTable<Entry> table;
  std::vector<std::shared_ptr<Entry>> pending;
  int filesRead = 0;
  std::unordered_map<std::string, AssetPtr> builtins;
  // Keys kept parsed after their last release (KeepParsed), with the asset once read.
  std::unordered_map<std::string, AssetPtr> kept;
  // Documents parsed lately, with the bytes they came from: a file read again with the
  // same bytes is not parsed again (pages, effects and the products a new restaurant shares
  // with the last). Each read still answers an asset of its own. Oldest out past the budget.
  struct Parsed {
    std::string key;
    std::string bytes;
    std::shared_ptr<const scenefile::PrefabDoc> prefab;
    std::vector<std::shared_ptr<const Sprite>> sprites;  // of an atlas
  };
  std::vector<Parsed> parsed;
  size_t parsedBytes = 0;
};

// Built on first use, so it is ready even for code that runs while other statics are still being
// set up.
State& S() {
  static State s;
  return s;
}
const RunStateReset kForget{"AssetSystem", &AssetSystem::Reset};

Entry* Find(HandleId h) { return S().table.Get(h); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// An image as large as a phone can hold: 8192 pixels a side at most, and no more pixels
// than 4096 x 4096 (64 MiB decoded). A 20000 x 20000 file decodes to 1.6 GB.
constexpr int64_t kMaxImageSide = 8192;
constexpr int64_t kMaxImagePixels = int64_t{4096} * 4096;

// The side checks come first and stop the test early, which keeps w * h from overflowing on huge
// header values. 8192 x 2048 is exactly the pixel limit and passes; 8192 x 2049 does not.
bool ImageTooLarge(const std::string& key, int64_t w, int64_t h) {
  if (w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels) return false;
  Log::Error("{}: image of {} x {} pixels is larger than an image may be ({} a side, {} pixels); not loaded",
             key, w, h, kMaxImageSide, kMaxImagePixels);
  return true;
}

int64_t Big16(const unsigned char* p) { return (int64_t{p[0]} << 8) | p[1]; }
int64_t Big32(const unsigned char* p) { return (Big16(p) << 16) | Big16(p + 2); }
// Goes through a signed 32-bit value so that a negative field keeps its sign when widened.
int64_t Little32(const unsigned char* p) {
  return int64_t(int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24));
}

// The size a PNG, JPEG or BMP file says it has, read from its header before anything is
// decoded; none for another kind or a header that says nothing readable.
std::optional<std::pair<int64_t, int64_t>> ImageHeaderSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> head(64 * 1024);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(size_t(in.gcount()));
  const unsigned char* p = head.data();
  const size_t n = head.size();
  if (n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0)
    return std::pair{Big32(p + 16), Big32(p + 20)};
  // A BMP stored top row first has a negative height, so the size is taken without its sign. The
  // values are already 64 bits wide, so even the lowest 32-bit number has a positive counterpart.
  if (n >= 26 && p[0] == 'B' && p[1] == 'M')
    return std::pair{std::abs(Little32(p + 18)), std::abs(Little32(p + 22))};
  if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
    // JPEG segments up to the frame header, which holds the height and the width.
    size_t at = 2;
    // A frame header is read up to byte at + 8, so the bound keeps every access in this loop
    // inside the buffer.
    while (at + 9 < n) {
      if (p[at] != 0xFF) return std::nullopt;
      const unsigned char marker = p[at + 1];
      // A marker may be preceded by extra FF bytes; step over one and look again.
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      // These markers stand alone with no length after them, so reading one would take the next
      // bytes for a length.
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        at += 2;
        continue;
      }
      // C4, C8 and CC fall in the same range but do not start a frame.
      const bool frame =
          marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) return std::pair{Big16(p + at + 7), Big16(p + at + 5)};
      // The length counts its own two bytes but not the marker's two: a segment at 2 with length
      // 16 is followed by one at 2 + 2 + 16 = 20. Even a length of 0 moves on by 2, so the loop
      // ends.
      at += 2 + size_t(Big16(p + at + 2));
    }
  }
  return std::nullopt;
}

// The header is checked before IMG_Load so that an oversized picture is turned away before memory
// is spent on its pixels. The texture made here takes over the surface and frees it.
std::shared_ptr<const Texture> ReadTexture(const std::string& key, const fs::path& file) {
  if (auto size = ImageHeaderSize(file); size && ImageTooLarge(key, size->first, size->second))
    return nullptr;
  SDL_Surface* s = IMG_Load(file.string().c_str());
  if (!s) {
    Log::Error("{}: image cannot be read ({})", key, IMG_GetError());
    return nullptr;
  }
  // A kind whose header was not read is measured once decoded.
  if (ImageTooLarge(key, s->w, s->h)) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  ++S().filesRead;
  return std::make_shared<Texture>(key, s);
}

// Builds what it can: a sprite with a missing image or a bad rectangle is logged and left out, so
// the atlas may hold fewer sprites than its document. Images are read directly, without handles,
// and live as long as the sprites that share them.
std::shared_ptr<const SpriteAtlas> BuildAtlas(const std::string& key, const scenefile::AtlasDoc& doc) {
  std::vector<std::shared_ptr<const Sprite>> sprites;
  std::unordered_map<std::string, std::shared_ptr<const Texture>> images;
  for (const auto& d : doc.sprites) {
    std::shared_ptr<const Texture> tex;
    if (d.source == scenefile::SpriteSource::Png) {
      auto it = images.find(d.png);
      if (it == images.end()) {
        auto file = ResolveAssetKey(d.png, AssetSystem::Root());
        std::shared_ptr<const Texture> t = file ? ReadTexture(d.png, *file) : nullptr;
        // A failed read is stored too, as null, so an image used by ten sprites is tried once and
        // not ten times.
        it = images.emplace(d.png, t).first;
      }
      tex = it->second;
      if (!tex) {
        Log::Error("{}: sprite \"{}\" skipped, its image \"{}\" is missing", key, d.name, d.png);
        continue;
      }
      // A rectangle at x 96 and 64 wide ends at 160 and does not fit an image 128 wide.
      if (d.rect &&
          ((*d.rect)[0] + (*d.rect)[2] > tex->width() || (*d.rect)[1] + (*d.rect)[3] > tex->height())) {
        Log::Error("{}: sprite \"{}\" skipped, its rectangle leaves the image", key, d.name);
        continue;
      }
    }
    sprites.push_back(std::make_shared<Sprite>(key, d, tex));
  }
  return std::make_shared<SpriteAtlas>(key, std::move(sprites));
}

// Finishes an entry on the calling thread, whether it succeeds or fails. The caller must hold its
// own shared pointer to the entry, since a callback may release the last handle.
void Complete(const std::shared_ptr<Entry>& e) {
  if (e->done) return;
  // Set before any callback runs: a callback that waits on this same handle returns at once
  // instead of starting the load again.
  e->done = true;
  AssetPtr kept;
  // Only single loads use the kept assets. A key marked for keeping but not read yet has a null
  // here and takes the normal path below.
  if (auto it = e->folder ? S().kept.end() : S().kept.find(e->key); it != S().kept.end()) kept = it->second;
  const auto file = kept ? std::nullopt : ResolveAssetKey(e->key, AssetSystem::Root());
  std::error_code ec;
  if (kept) {
    e->results.push_back(kept);
    for (auto& cb : e->perItem) cb(kept);
  } else if (!file) {
    e->failed = true;
  } else if (const std::vector<fs::path> files =
                 e->folder ? ListAssetFolder(AssetSystem::Root(), *file, true) : std::vector<fs::path>{};
             !files.empty()) {
    // A folder: one that holds files (a phone's index has no empty folders to name).
    const bool walked = CurrentFolderListing() == FolderListing::Walk;
    for (const fs::path& f : files) {
      // Index lines were checked as they were read; a walk may meet links.
      if (walked && !InsideFolder(f, AssetSystem::Root())) {
        Log::Error("{}: \"{}\" skipped, it links outside the assets folder", e->key, f.filename().string());
        continue;
      }
      const std::string key =
          e->key + (e->key.ends_with('/') ? "" : "/") + f.lexically_relative(*file).generic_string();
      // A file that cannot be read is left out of the results; the folder load itself does not
      // fail for it.
      if (auto a = AssetSystem::ReadAssetFile(key, f)) {
        e->results.push_back(a);
        for (auto& cb : e->perItem) cb(a);
      }
    }
  } else if (e->folder && CurrentFolderListing() == FolderListing::Walk && fs::is_directory(*file, ec)) {
    // An empty folder loads as nothing, not as a failure.
  } else if (!IsReadableFile(*file)) {
    Log::Error("asset \"{}\" not found", e->key);
    e->failed = true;
  } else if (auto a = AssetSystem::ReadAssetFile(e->key, *file)) {
    // Fills the slot KeepParsed made, so later loads of this key are answered without touching the
    // disk.
    if (auto it = e->folder ? S().kept.end() : S().kept.find(e->key); it != S().kept.end()) it->second = a;
    e->results.push_back(a);
    for (auto& cb : e->perItem) cb(a);
  } else {
    e->failed = true;
  }
  e->perItem.clear();
  // A callback may release the handle or load more; run a private copy.
  auto callbacks = std::move(e->callbacks);
  e->callbacks.clear();
  const HandleId id = e->id;
  for (auto& cb : callbacks) cb(id);
}

// Pumps the asset system once per frame from the persistent scene.
class AssetPump final : public Component {
 public:
  void Update() override { AssetSystem::Update(); }
};

// Without a current world nothing is made and the next request tries again. Until then, loads
// complete only through WaitForCompletion or a direct call of Update.
void EnsurePump() {
  static ObjectRef pump;
  if (pump || !World::CurrentOrNull()) return;
  GameObject* go = GameObject::Create("AssetSystem");
  GameObject::DontDestroyOnLoad(go);
  go->AddComponent<AssetPump>();
  pump = go;
}

// Adds one reference per call. Two loads of the same key get the same handle with a count of 2,
// and the file is read once; nothing is resolved or read here, so a bad key shows only at
// completion.
HandleId Request(std::string_view key, bool folder) {
  State& s = S();
  EnsurePump();
  std::string mapKey = (folder ? "all:" : "one:") + std::string(key);
  auto it = s.byKey.find(mapKey);
  if (it == s.byKey.end()) {
    auto e = std::make_shared<Entry>();
    e->key = std::string(key);
    e->mapKey = mapKey;
    e->folder = folder;
    e->requestFrame = Time::frameCount();
    e->id = s.table.Add(e.get());
    s.pending.push_back(e);
    it = s.byKey.emplace(std::move(mapKey), std::move(e)).first;
  }
  ++it->second->refs;
  return it->second->id;
}

}  // namespace

// Cuts at the first dot of the last segment, not the last one: "Assets/UI/Order.v2.prefab" gives
// "Order".
std::string Asset::name() const {
  std::string_view k = key_;
  if (auto slash = k.find_last_of('/'); slash != std::string_view::npos) k = k.substr(slash + 1);
  return std::string(k.substr(0, k.find('.')));
}

// A null surface is allowed and gives a size of 0 x 0.
Texture::Texture(std::string key, SDL_Surface* surface)
    : Asset(std::move(key)),
      surface_(surface),
      width_(surface ? surface->w : 0),
      height_(surface ? surface->h : 0) {}

Texture::~Texture() { SDL_FreeSurface(surface_); }

// The body reads the members, not the parameters, which have been moved from by then.
Sprite::Sprite(std::string key, scenefile::SpriteDesc desc, std::shared_ptr<const Texture> texture)
    : Asset(std::move(key)), desc_(std::move(desc)), texture_(std::move(texture)) {
  if (texture_) {
    rect_ = desc_.rect ? Rect{float((*desc_.rect)[0]), float((*desc_.rect)[1]), float((*desc_.rect)[2]),
                              float((*desc_.rect)[3])}
                       : Rect{0, 0, float(texture_->width()), float(texture_->height())};
  } else {
    rect_ = {0, 0, desc_.size[0], desc_.size[1]};
  }
}

// Searches in document order, so the first of several sprites with one name is returned.
std::shared_ptr<const Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  for (const auto& s : sprites_)
    if (s->spriteName() == name) return s;
  return nullptr;
}

// Each call makes a new Sprite around the shared texture, so two results for one texture are
// different objects.
std::shared_ptr<const Sprite> SpriteOfTexture(const std::shared_ptr<const Texture>& t) {
  if (!t) return nullptr;
  scenefile::SpriteDesc d;
  d.name = t->name();
  d.source = scenefile::SpriteSource::Png;
  d.png = t->key();
  return std::make_shared<Sprite>(t->key(), d, t);
}

fs::path AssetSystem::Root() { return Paths::AssetsDir(); }

namespace {

constexpr size_t kParsedBudget = size_t{2} << 20;  // source bytes; every prefab of the game fits

// The key has to match as well as the bytes, because kept sprites carry the key of their atlas.
// The pointer is into the vector and holds only until KeepParsedDoc next changes it.
const State::Parsed* FindParsed(const std::string& key, const std::string& bytes) {
  for (const State::Parsed& p : S().parsed)
    if (p.key == key && p.bytes == bytes) return &p;
  return nullptr;
}

// Keeps `parsedBytes` equal to the summed size of the kept sources. An older version under the
// same key goes first, so a key has at most one entry. Order is by insertion; a document found
// again does not move to the back.
void KeepParsedDoc(State::Parsed made) {
  State& s = S();
  std::erase_if(s.parsed, [&](const State::Parsed& p) {
    if (p.key != made.key) return false;
    s.parsedBytes -= p.bytes.size();
    return true;
  });
  // Without this check, one document over the budget would push out all the others and still not
  // fit.
  if (made.bytes.size() > kParsedBudget) return;
  // With a budget of 2097152 bytes and 200000 coming in, the oldest go until at most 1897152
  // remain.
  while (!s.parsed.empty() && s.parsedBytes + made.bytes.size() > kParsedBudget) {
    s.parsedBytes -= s.parsed.front().bytes.size();
    s.parsed.erase(s.parsed.begin());
  }
  s.parsedBytes += made.bytes.size();
  s.parsed.push_back(std::move(made));
}

bool DrawsImages(const scenefile::AtlasDoc& doc) {
  return std::any_of(doc.sprites.begin(), doc.sprites.end(),
                     [](const scenefile::SpriteDesc& d) { return d.source == scenefile::SpriteSource::Png; });
}

}  // namespace

// Picks the reader by extension, ignoring case, and returns null on failure. The result is not
// filed under its key here: that is left to the caller, and a second call gives a new asset.
AssetPtr AssetSystem::ReadAssetFile(const std::string& key, const fs::path& file) {
  const std::string ext = Lower(file.extension().string());
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp") return ReadTexture(key, file);
  auto bytes = ReadTextFile(file);
  if (!bytes) {
    Log::Error("asset \"{}\" cannot be read", key);
    return nullptr;
  }
  ++S().filesRead;
  const bool prefab = ext == ".prefab", atlas = ext == ".spriteatlas";
  if (prefab || atlas) {
    if (const State::Parsed* again = FindParsed(key, *bytes)) {
      if (prefab) return std::make_shared<Prefab>(key, again->prefab);
      return std::make_shared<SpriteAtlas>(key, again->sprites);
    }
    // Only a document that read cleanly is kept: a faulty one logs its faults at every read.
    LogCapture faults;
    std::shared_ptr<const Asset> asset;
    State::Parsed made{key, {}, nullptr, {}};
    bool keep = true;
    if (prefab) {
      if (auto doc = scenefile::ReadPrefab(*bytes, key)) {
        auto p = std::make_shared<Prefab>(key, std::move(*doc));
        made.prefab = p->sharedDoc();
        asset = std::move(p);
      }
    } else if (auto doc = scenefile::ReadAtlas(*bytes, key)) {
      // An atlas cut from images would hold them after its last user: those are read afresh.
      keep = !DrawsImages(*doc);
      auto a = BuildAtlas(key, *doc);
      made.sprites = a->sprites();
      asset = std::move(a);
    }
    // The bytes are moved only now, since the parsers above read from them.
    if (asset && keep && faults.Entries().empty()) {
      made.bytes = std::move(*bytes);
      KeepParsedDoc(std::move(made));
    }
    return asset;
  }
  if (ext == ".scene") {
    auto doc = scenefile::ReadScene(*bytes, key);
    return doc ? std::make_shared<SceneAsset>(key, std::move(*doc)) : nullptr;
  }
  return std::make_shared<TextAsset>(key, std::move(*bytes));
}

// Each call needs its own Release, also when the load fails.
HandleId AssetSystem::Load(std::string_view key) { return Request(key, false); }

// With an entry already done, `perItem` runs for its results before this returns; otherwise it
// runs during completion, as each file is read.
HandleId AssetSystem::LoadAll(std::string_view key, std::function<void(const AssetPtr&)> perItem) {
  HandleId h = Request(key, true);
  if (perItem) {
    Entry* e = Find(h);
    if (e->done) {
      for (auto& a : e->results) perItem(a);
    } else {
      e->perItem.push_back(std::move(perItem));
    }
  }
  return h;
}

// The callback runs for failed loads too, and before this returns when the load is already done.
// With a handle that is no longer valid it is dropped without being called.
void AssetSystem::OnComplete(HandleId h, std::function<void(HandleId)> callback) {
  Entry* e = Find(h);
  if (!e || !callback) return;
  if (e->done)
    callback(h);
  else
    e->callbacks.push_back(std::move(callback));
}

bool AssetSystem::IsValid(HandleId h) { return Find(h) != nullptr; }
bool AssetSystem::IsDone(HandleId h) {
  Entry* e = Find(h);
  return e && e->done;
}
// False while the load is still pending, so it says something only once IsDone is true.
bool AssetSystem::Failed(HandleId h) {
  Entry* e = Find(h);
  return e && e->done && e->failed;
}
// The reference is into the entry, so copy the string if it must outlast the handle.
const std::string& AssetSystem::Key(HandleId h) {
  static const std::string none;
  Entry* e = Find(h);
  return e ? e->key : none;
}
// For a folder load this is the first asset read, in path order.
AssetPtr AssetSystem::Result(HandleId h) {
  Entry* e = Find(h);
  return e && e->done && !e->results.empty() ? e->results.front() : nullptr;
}
AssetList AssetSystem::Results(HandleId h) {
  Entry* e = Find(h);
  return e && e->done ? e->results : AssetList{};
}
int AssetSystem::ReferenceCount(HandleId h) {
  Entry* e = Find(h);
  return e ? e->refs : 0;
}

// The entry also stays in `pending`; when Update reaches it, Complete sees that it is done and
// returns.
void AssetSystem::WaitForCompletion(HandleId h) {
  Entry* e = Find(h);
  if (!e || e->done) return;
  auto it = S().byKey.find(e->mapKey);
  // Holds the entry through Complete, where a callback may release its last handle.
  std::shared_ptr<Entry> keep = it->second;
  Complete(keep);
}

void AssetSystem::Release(HandleId h) {
  Entry* e = Find(h);
  if (!e) return;
  if (--e->refs > 0) return;
  State& s = S();
  // Copied because erasing the map's entry may destroy the string the key would be read from.
  const std::string mapKey = e->mapKey;
  s.table.Remove(h);
  // A pending load of a forgotten key is dropped by Update, which checks validity.
  s.byKey.erase(mapKey);
}

// A load asked for in frame 10 completes in frame 11 at the earliest, which leaves its caller time
// to attach callbacks.
void AssetSystem::Update() {
  State& s = S();
  if (s.pending.empty()) return SceneLoads::Update();
  std::vector<std::shared_ptr<Entry>> due;
  std::vector<std::shared_ptr<Entry>> later;
  for (auto& e : s.pending) {
    if (!s.table.Get(e->id)) continue;  // released before it completed
    (e->requestFrame < Time::frameCount() ? due : later).push_back(e);
  }
  // Replaced before anything completes: callbacks may request more loads, which append to
  // `pending` while `due` is being walked.
  s.pending = std::move(later);
  for (auto& e : due) {
    // Checked again, because a callback of an earlier entry in this pass may have released this
    // one.
    if (s.table.Get(e->id)) Complete(e);
  }
  SceneLoads::Update();
}

// Takes a path without an extension and returns the first match in path order, so "Icons/Star"
// finds Star.bmp before Star.png. Registered assets come first; one read from a file is not
// remembered, so each call reads it again.
AssetPtr AssetSystem::LoadBuiltin(std::string_view path) {
  State& s = S();
  if (auto it = s.builtins.find(std::string(path)); it != s.builtins.end()) return it->second;
  const fs::path dir = Root() / "Resources";
  auto base = ResolveRelative(path, dir, "built-in resource");
  if (!base) return nullptr;
  const std::string stem = base->filename().string();
  const bool walked = CurrentFolderListing() == FolderListing::Walk;
  for (const auto& f : ListAssetFolder(Root(), base->parent_path(), false))
    if (f.stem().string() == stem && (!walked || InsideFolder(f, dir)))
      return ReadAssetFile(std::string(path), f);
  return nullptr;
}

void AssetSystem::RegisterBuiltin(std::string path, AssetPtr asset) {
  S().builtins[std::move(path)] = std::move(asset);
}

// Only marks the key: the asset is stored when a single load of it next completes. Marking a key
// twice leaves an asset already stored in place.
void AssetSystem::KeepParsed(std::string_view key) { S().kept.try_emplace(std::string(key)); }

// Handles already given out keep their results; only later loads read the file again.
void AssetSystem::StopKeeping(std::string_view key) { S().kept.erase(std::string(key)); }

bool AssetSystem::IsKept(std::string_view key) { return S().kept.contains(std::string(key)); }

// Outstanding handles become invalid, so releasing one afterwards does nothing. Entries leave the
// table first, while the map still owns them and their ids can be read.
void AssetSystem::Reset() {
  SceneLoads::Reset();
  State& s = S();
  s.kept.clear();
  for (auto& [k, e] : s.byKey) s.table.Remove(e->id);
  s.byKey.clear();
  s.pending.clear();
  s.builtins.clear();
  s.parsed.clear();
  s.parsedBytes = 0;
  s.filesRead = 0;
}

// Counts text files once read, even if they then fail to parse or match a document parsed before,
// and images once decoded, including those of atlases.
int AssetSystem::FilesRead() { return S().filesRead; }
// A key loaded both as a file and as a folder counts twice.
int AssetSystem::LiveKeys() { return static_cast<int>(S().byKey.size()); }

}  // namespace engine
