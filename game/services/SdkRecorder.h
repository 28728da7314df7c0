#pragma once
// One operation per analytics event. Each builds its fixed properties in order and hands
// them to Track, which adds the super properties (the shell's provider) and appends the
// event as one JSON line to "analytics.jsonl" in the data folder:
//
//   {"time":1710504000123,"name":"Ads_Click","properties":{"Ads_Type":"Get_Boost",
//    "Level":1,"level_id":1,"IsNew":false,"game_version":"KELPX","game_ver":"1.0.4"}}
//
// "time" is UTC milliseconds. Lines are buffered in memory and written at most once per
// frame (EndOfFrame), and at once by Flush (focus loss, quit). Past kRotateBytes the file
// steps aside to "analytics.jsonl.1". Nothing leaves the machine. A file that cannot be
// written is logged and never stops the game; what could not be written is dropped.
// Main thread only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "game/services/AdsTools.h"

namespace engine {
class FrameLoop;
}

// One property value: booleans, 32- or 64-bit integers, or text. Texts are viewed, not
// copied: Track writes the line before it returns.
using SdkValue = std::variant<bool, int32_t, int64_t, std::string_view>;
struct SdkProperty {
  std::string_view name;
  SdkValue value;
};

class SdkRecorder {
 public:
  static constexpr const char* FileName = "analytics.jsonl";
  static constexpr int64_t kRotateBytes = int64_t{4} << 20;
  // Lines held while the file cannot be written, at most; older ones are dropped first.
  static constexpr size_t kMaxBufferedBytes = size_t{1} << 20;

  static void Login(bool First_Login);
  static void Home(bool First_Login);
  // Stores now as the level's start time, then sends the event.
  static void Fight_Start(int32_t Level);
  static void Fight_End(int64_t Level_Time, std::string_view Type);
  static void Leave_Game(int64_t Duration, int32_t Level);
  // Counts "Upgrade_buy" up in the preferences and sends the new count.
  static void Upgrade();
  static void Buy(std::string_view Buy_Type);
  // Counts "Equip_Box_Box_Id" (one counter for every box) and sends it as "Big_use".
  static void Equip_Box(int32_t Box_Id);
  static void Signin_Reward(int32_t Signin);
  static void Ads_Click(AdsType Ads_Type);
  static void Ads_Play(AdsType Ads_Type, bool Ads_Has);
  static void Ads_Over(AdsType Ads_Type, bool Ads_Reward);
  static void Int(InterstitialType Int_Type);

  // The event with `datas` in order (a name given twice keeps its first value), then the
  // super properties.
  static void Track(std::string_view eventName, std::span<const SdkProperty> datas);

  // The shell's dynamic super properties, asked for at every event, in order.
  using SuperProperties = std::function<void(std::vector<SdkProperty>& into)>;
  static void SetSuperPropertiesProvider(SuperProperties provider);

  // Writes at the end of each of the loop's frames, and syncs the file when the
  // application loses focus (a persistent object "SdkRecorder" hears it).
  static void Install(engine::FrameLoop& loop);
  // Writes what is buffered; the frame's end calls it.
  static void EndOfFrame();
  // Writes what is buffered now and syncs the file (focus loss, quit).
  static void Flush();
  // File writes made since the run started (a frame with nothing to write makes none).
  static int64_t WriteCount();
  // Lines not yet written.
  static size_t BufferedLines();
};
