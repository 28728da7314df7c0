// Sound and haptics as the player's switches leave them, read from the records the
// managers keep (the dummy audio driver plays nothing): the shipped clips, at most four
// copies of one clip at once, sound and music off, the ambient loop, and vibration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/data/GameData.h"
#include "game/services/AudioManager.h"
#include "game/services/Vibrator.h"
#include "support/GameFolder.h"

namespace {

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigManager::Init(testsupport::ShippedTables());
    GameData::Init();
    engine::AppOptions o;
    o.backend = engine::Backend::Headless;
    o.dataDir = folder.dir.string();
    o.assetsDir = AssetsDir();
    app.emplace(o);
    ASSERT_TRUE(app->Init());
    app->StepFrame();
  }
  void TearDown() override { app.reset(); }
  virtual std::string AssetsDir() { return std::string(DINER_SOURCE_DIR) + "/assets"; }

  int Plays(std::string_view clip, AudioChannel channel) const {
    int n = 0;
    for (const AudioManager::Play& p : AudioManager::Record()) n += p.clip == clip && p.channel == channel;
    return n;
  }

  testsupport::GameFolder folder{"diner-audio", 1710504000};
  std::optional<engine::App> app;
};

TEST_F(Audio, EveryClipTheGameNamesIsShippedAndPlays) {
  // Headless runs open SDL's dummy driver: the mixer decodes and plays, silently.
  EXPECT_TRUE(AudioManager::HasDevice());
  for (std::string_view name : {AudioName::Click, AudioName::Receiving, AudioName::Give, AudioName::gold,
                                AudioName::diamond, AudioName::BGM}) {
    SCOPED_TRACE(std::string(name));
    EXPECT_GT(AudioManager::ClipLength(name), 0.02);
    if (name == AudioName::BGM) continue;
    AudioManager::PlayOneShot(name);
    EXPECT_EQ(Plays(name, AudioChannel::Shot), 1);
  }
  EXPECT_GT(AudioManager::ClipLength(AudioName::BGM), 8.0);  // a loop, not an effect
  EXPECT_EQ(AudioManager::ClipLength("NoSuchClip"), 0.0);
}

TEST_F(Audio, FourCopiesOfAClipPlayAtOnceAndTheCountFallsWhenTheyEnd) {
  for (int i = 0; i < 5; ++i) AudioManager::PlayOneShot(AudioName::Click);
  EXPECT_EQ(Plays(AudioName::Click, AudioChannel::Shot), 4);
  EXPECT_EQ(AudioManager::PlayingCount(AudioName::Click), 4);
  app->StepSeconds(AudioManager::ClipLength(AudioName::Click) + 0.1);
  EXPECT_EQ(AudioManager::PlayingCount(AudioName::Click), 0);
  AudioManager::PlayOneShot(AudioName::Click);
  EXPECT_EQ(Plays(AudioName::Click, AudioChannel::Shot), 5);
}

// More effects at once than channels (four copies of each of several clips): the extra
// ones are dropped with one log line, not one line each.
TEST_F(Audio, EffectsBeyondTheChannelsAreDroppedWithOneLogLine) {
  engine::LogCapture log;
  for (int round = 0; round < 3; ++round)
    for (std::string_view name :
         {AudioName::Click, AudioName::Receiving, AudioName::Give, AudioName::gold, AudioName::diamond})
      for (int i = 0; i < 4; ++i) AudioManager::PlayOneShot(name);
  int lines = 0;
  for (const engine::LogEntry& e : log.Entries())
    lines += e.text.find("no free channel") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

// Focus lost (a phone sent to the background) pauses every channel and the music; focus
// back resumes them.
TEST_F(Audio, LosingFocusPausesTheSoundAndGainingItResumes) {
  ASSERT_TRUE(AudioManager::HasDevice());
  AudioManager::PlayOneShot(AudioName::Give);
  SDL_Event e{};
  e.type = SDL_APP_DIDENTERBACKGROUND;
  app->PushEvent(e);
  app->StepFrame();
  EXPECT_TRUE(AudioManager::IsPaused());
  EXPECT_GT(AudioManager::PausedChannels(), 0);
  e.type = SDL_APP_DIDENTERFOREGROUND;
  app->PushEvent(e);
  app->StepFrame();
  EXPECT_FALSE(AudioManager::IsPaused());
  EXPECT_EQ(AudioManager::PausedChannels(), 0);
}

TEST_F(Audio, SoundOffSilencesEffectsAndNeverStartsTheMusic) {
  GameData::SetSoundState(false);
  AudioManager::UpdateState();
  AudioManager::PlayOneShot(AudioName::Click);
  AudioManager::SetLoopMusic(AudioName::BGM);
  AudioManager::OpenLoopMusic(AudioName::Give);
  EXPECT_TRUE(AudioManager::Record().empty());
  EXPECT_EQ(AudioManager::ShotVolume(), 0.0f);
  // Sound back on: the settings apply, but nobody asked for the music again.
  GameData::SetSoundState(true);
  AudioManager::UpdateState();
  EXPECT_EQ(AudioManager::ShotVolume(), 1.0f);
  EXPECT_FALSE(AudioManager::MusicAudible());
  EXPECT_EQ(AudioManager::MusicClip(), "");
}

TEST_F(Audio, MusicOffKeepsTheLoopSilentUntilItIsTurnedOnAgain) {
  GameData::SetMusicState(false);
  AudioManager::UpdateState();
  AudioManager::SetLoopMusic(AudioName::BGM);
  EXPECT_EQ(Plays(AudioName::BGM, AudioChannel::Music), 1);
  EXPECT_EQ(AudioManager::MusicVolume(), 0.0f);
  EXPECT_FALSE(AudioManager::MusicAudible());
  GameData::SetMusicState(true);
  AudioManager::UpdateState();
  EXPECT_EQ(AudioManager::MusicVolume(), 1.0f);
  EXPECT_TRUE(AudioManager::MusicAudible());
  EXPECT_EQ(Plays(AudioName::BGM, AudioChannel::Music), 1);  // the same track, not a restart
}

TEST_F(Audio, TheAmbientLoopIgnoresZeroAndTheClipItHolds) {
  AudioManager::OpenLoopMusic("0");
  AudioManager::OpenLoopMusic("");
  EXPECT_EQ(AudioManager::AmbientClip(), "");
  AudioManager::OpenLoopMusic(AudioName::Give);
  AudioManager::OpenLoopMusic(AudioName::Give);
  EXPECT_EQ(Plays(AudioName::Give, AudioChannel::Ambient), 1);
  AudioManager::CloseLoopMusic();
  EXPECT_EQ(AudioManager::AmbientClip(), "");
  AudioManager::OpenLoopMusic(AudioName::Give);
  EXPECT_EQ(Plays(AudioName::Give, AudioChannel::Ambient), 2);
}

// A copy of the assets with two clips that are not sound: one of plain text, one whose
// Vorbis headers are cut short.
class DamagedAudio : public Audio {
 protected:
  std::string AssetsDir() override {
    assets = folder.dir.string() + "-assets";
    std::filesystem::remove_all(assets);
    std::filesystem::copy(std::string(DINER_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    const std::filesystem::path audio = assets / "Resources/Audio";
    std::ofstream(audio / "Words.ogg", std::ios::binary) << "these are words, not a sound";
    std::ifstream give(audio / "Give.ogg", std::ios::binary);
    std::string bytes(200, '\0');
    give.read(bytes.data(), std::streamsize(bytes.size()));
    std::ofstream(audio / "Cut.ogg", std::ios::binary) << bytes;
    return assets.string();
  }
  void TearDown() override {
    Audio::TearDown();
    std::filesystem::remove_all(assets);
  }
  std::filesystem::path assets;
};

// Each attempt logs what could not be done and why; nothing plays and nothing breaks.
TEST_F(DamagedAudio, ClipsThatAreNotSoundAreLoggedAndNotPlayed) {
  ASSERT_TRUE(AudioManager::HasDevice());
  for (const char* clip : {"Words", "Cut"}) {
    SCOPED_TRACE(clip);
    engine::LogCapture log;
    AudioManager::PlayOneShot(clip);
    AudioManager::OpenLoopMusic(clip);
    AudioManager::SetLoopMusic(clip);
    std::vector<std::string> errors;
    for (const engine::LogEntry& e : log.Entries())
      if (e.text.starts_with("audio: ")) errors.push_back(e.text);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].find("audio: cannot decode \"" + std::string(clip) + "\": "), 0u) << errors[0];
    EXPECT_EQ(errors[1].find("audio: cannot play \"" + std::string(clip) + "\": "), 0u) << errors[1];
    EXPECT_EQ(errors[2].find("audio: cannot play \"" + std::string(clip) + "\": "), 0u) << errors[2];
    for (const std::string& e : errors) EXPECT_GT(e.size(), e.find(": ", 7) + 2) << "with a reason: " << e;
    EXPECT_FALSE(AudioManager::MusicAudible());
    EXPECT_EQ(AudioManager::PausedChannels(), 0);
  }
  // The device still plays what is whole.
  AudioManager::SetLoopMusic(AudioName::BGM);
  EXPECT_TRUE(AudioManager::MusicAudible());
}

TEST(Haptics, TheSwitchGatesTapsButNotPresets) {
  Vibrator::ClearRecord();
  Vibrator::SetVibration(false);
  Vibrator::BeCurrentVibrate();
  Vibrator::Vibrate(Vibration::MEDIUM);
  Vibrator::SetVibration(true);
  Vibrator::BeCurrentVibrate();
  Vibrator::Cancel();
  EXPECT_EQ(Vibrator::Record(), (std::vector<int32_t>{250, 30, 0}));
  Vibrator::ClearRecord();
}

}  // namespace
