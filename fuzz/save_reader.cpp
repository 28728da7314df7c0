// Feeds arbitrary bytes to the save reader. A text that reads as a record must write and
// read back to the same record and the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/Log.h"
#include "game/data/PlayerData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (engine::Log::SetStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto record = PlayerDataFromJson(text)) {
    const std::string written = ToJson(*record);
    auto again = PlayerDataFromJson(written);
    if (!again || !(*again == *record) || ToJson(*again) != written) std::abort();
  }
  return 0;
}
