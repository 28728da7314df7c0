#pragma once
// Sound effects and music. Until the audio service is built in, nothing is heard.
#include <string_view>

namespace AudioName {
inline constexpr std::string_view BGM = "BGM";
inline constexpr std::string_view Receiving = "Receiving";
inline constexpr std::string_view Give = "Give";
inline constexpr std::string_view gold = "gold";
inline constexpr std::string_view diamond = "diamond";
inline constexpr std::string_view Click = "Click";
}  // namespace AudioName

class AudioManager {
 public:
  static void PlayOneShot(std::string_view clipName);
  static void SetLoopMusic(std::string_view clipName);
  static void OpenLoopMusic(std::string_view clipName);
  static void CloseLoopMusic();
  // Applies the sound and music settings to the channels.
  static void UpdateState();
};
