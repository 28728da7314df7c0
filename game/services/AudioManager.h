#pragma once
// Sound effects and music on the game's own mixer (SoundMixer), switched by the player's sound and music
// settings. Three channels: one-shot effects (several at a time), the background music (looping, streamed)
// and a second looping channel for ambient sound. Clips are the built-in resources "Audio/<name>"
// (assets/Resources/Audio/<name>.ogg), loaded once and kept.
//
// The manager lives on the persistent object "AudioManager", made on first use. Runs
// without a window use SDL's dummy audio driver unless SDL_AUDIODRIVER names another;
// where no audio device opens at all, nothing is heard and the rest behaves the same.
// Every play is kept in a record, so tests read what was played. Main thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace AudioName {
inline constexpr std::string_view BGM = "BGM";
inline constexpr std::string_view Receiving = "Receiving";
inline constexpr std::string_view Give = "Give";
inline constexpr std::string_view gold = "gold";
inline constexpr std::string_view diamond = "diamond";
inline constexpr std::string_view Click = "Click";
}  // namespace AudioName

enum class AudioChannel { Shot, Music, Ambient };

class AudioManager {
 public:
  // Copies of one clip beyond this many playing at once are skipped (four play at most).
  static constexpr int MaxMutShotCount = 3;

  // Once on the effect channel, when sound is on.
  static void PlayOneShot(std::string_view clipName);
  // Sets and starts the looping music when sound is on; its volume says if it is heard.
  static void SetLoopMusic(std::string_view clipName);
  // Sets and starts the second looping channel (not for "" or "0", nor the clip it holds).
  static void OpenLoopMusic(std::string_view clipName);
  static void CloseLoopMusic();
  // Applies the sound and music settings to the effect and music volumes.
  static void UpdateState();

  // ---- what was played, for tests and the debug panel ----
  struct Play {
    std::string clip;
    AudioChannel channel;
    int64_t frame;  // Time::frameCount when it started
  };
  static const std::vector<Play>& Record();
  static void ClearRecord();
  // Copies of the clip playing now, as counted for MaxMutShotCount.
  static int PlayingCount(std::string_view clipName);
  // Volumes from 0 to 1.
  static float ShotVolume();
  static float MusicVolume();
  // The music channel's clip ("" when none) and whether it is playing at a volume above 0.
  static const std::string& MusicClip();
  static bool MusicAudible();
  static const std::string& AmbientClip();
  // The clip's length in seconds; 0 when there is no such clip.
  static double ClipLength(std::string_view clipName);
  // Whether an audio device opened (false: plays are recorded, nothing is heard).
  static bool HasDevice();
  // Whether sound and music are paused because the game lost focus (a phone in the
  // background); they go on where they were when it comes back.
  static bool IsPaused();
  // Effect channels the mixer holds paused (0 without a device).
  static int PausedChannels();
};
