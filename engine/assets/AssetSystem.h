#pragma once
// The keyed asset system. A key ("Assets/GameAssets/...", see AssetKey.h) is loaded once
// however many ask for it: every Load of a key answers the same handle and adds one
// reference to it; each Release takes one away, and at zero the key is forgotten (its
// handle reads as invalid; a later Load starts afresh).
//
// Loads complete on a later frame: Update, run once per frame by an object the system
// keeps in the persistent scene, completes every load requested in an earlier frame, in
// request order, and runs their completion callbacks. WaitForCompletion completes one
// load at once.
//
// A key that names no file, or that is refused, completes as failed: its result is none
// and the failure is logged (the callbacks still run, so callers can show nothing).
//
// Main thread only.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Handle.h"

namespace engine {

using AssetPtr = std::shared_ptr<const Asset>;
using AssetList = std::vector<AssetPtr>;

class AssetSystem {
 public:
  // Starts the load of one asset, or joins the running or finished one.
  static HandleId Load(std::string_view key);
  // Every asset under a folder key (files of its sub-folders too, in path order), or the
  // one file a file key names. `perItem` runs for each asset as it is read.
  static HandleId LoadAll(std::string_view key, std::function<void(const AssetPtr&)> perItem = {});

  // Runs `callback` when the load completes (failed or not); at once when it already has.
  // Nothing runs for an invalid handle.
  static void OnComplete(HandleId h, std::function<void(HandleId)> callback);
  static bool IsValid(HandleId h);
  static bool IsDone(HandleId h);
  static bool Failed(HandleId h);
  static const std::string& Key(HandleId h);
  // The loaded asset (first one of a folder load); none while loading or after a failure.
  static AssetPtr Result(HandleId h);
  static AssetList Results(HandleId h);
  // Completes the load now (running its callbacks) if it is still pending.
  static void WaitForCompletion(HandleId h);
  // Drops one reference; the last one forgets the key. Invalid handles are ignored.
  static void Release(HandleId h);
  static int ReferenceCount(HandleId h);

  // Completes the loads requested in earlier frames (Time::frameCount), then scene loads.
  static void Update();

  // A key kept parsed: once read, its asset stays after the last release, and a later
  // load takes it instead of reading the file again. The load still completes on a later
  // frame, as every load does. Single-file loads only.
  static void KeepParsed(std::string_view key);
  static void StopKeeping(std::string_view key);
  static bool IsKept(std::string_view key);

  // Built-in resources: registered in code, else read from <assets>/Resources/<path>.<ext>
  // (the first file of that name, any extension). None when nothing is found.
  static AssetPtr LoadBuiltin(std::string_view path);
  static void RegisterBuiltin(std::string path, AssetPtr asset);

  // Reads one file into its asset type (no sharing, no reference counting). None, with a
  // logged error naming the key, when the file cannot be read or parsed.
  static AssetPtr ReadAssetFile(const std::string& key, const std::filesystem::path& file);

  // The assets folder keys resolve under (Paths::AssetsDir()).
  static std::filesystem::path Root();

  // Forgets every load and built-in resource (tests, shutdown).
  static void Reset();
  // Files read since the start (or Reset): a test counts loads with it.
  static int FilesRead();
  static int LiveKeys();
};

}  // namespace engine
