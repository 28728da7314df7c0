// Feeds arbitrary text to the scene, prefab and atlas readers; the first byte picks which.
// A document that reads must also write and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scenefile/SceneDoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (engine::Log::SetStderr(false), true);
  (void)quiet;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  using namespace engine;
  using namespace engine::scenefile;
  switch (data[0] % 3) {
    case 0:
      if (auto doc = ReadScene(text, "fuzz.scene")) {
        auto again = ReadScene(WriteScene(*doc), "again.scene");
        if (!again || WriteScene(*again) != WriteScene(*doc)) std::abort();
      }
      break;
    case 1:
      if (auto doc = ReadPrefab(text, "fuzz.prefab")) {
        auto again = ReadPrefab(WritePrefab(*doc), "again.prefab");
        if (!again || WritePrefab(*again) != WritePrefab(*doc)) std::abort();
      }
      break;
    default:
      ReadAtlas(text, "fuzz.spriteatlas");
      break;
  }
  return 0;
}
