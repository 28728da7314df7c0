#include "game/services/AudioManager.h"

#include <SDL.h>

#include <cstring>
#include <exception>
#include <map>
#include <memory>

#include "engine/app/App.h"
#include "engine/app/Application.h"
#include "engine/assets/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/RunState.h"
#include "engine/loop/Time.h"
#include "engine/scene/Object.h"
#include "game/data/GameData.h"
#include "game/framework/AssetManager.h"
#include "game/services/SoundMixer.h"
#include "game/util/Timer.h"

namespace {

constexpr int kChannels = 16;  // channel 0 is the ambient loop, the rest the effects
constexpr int kAmbientChannel = 0;

struct Clip {
  std::shared_ptr<const engine::TextAsset> bytes;  // the OGG file; the music streams from it
  std::shared_ptr<const SoundMixer::Sound> chunk;  // decoded effect, made on first play
  double length = 0.0;
};

struct State {
  bool created = false;
  std::map<std::string, Clip, std::less<>> clips;
  std::map<std::string, int, std::less<>> playeredNames;
  std::vector<AudioManager::Play> record;
  float shotVolume = 1.0f, musicVolume = 1.0f;
  std::string musicClip, ambientClip;
  std::unique_ptr<SoundMixer> mixer;  // while a device is open
  engine::ObjectRef object;
  int64_t droppedShots = 0;  // effects not played because every channel was busy
  bool paused = false;       // by a loss of focus
};

State& S() {
  static State s;
  return s;
}

void CloseDevice() {
  State& s = S();
  if (!s.mixer) return;
  s.mixer.reset();  // halts everything and closes the device
  for (auto& [name, clip] : s.clips) clip.chunk.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Forget() {
  CloseDevice();
  S() = State{};
}
const engine::RunStateReset kForget{"AudioManager", &Forget};

// The persistent object's part: the device goes with the run's world.
class AudioManagerHost : public engine::Component {
 public:
  // A phone app in the background must fall silent.
  void OnApplicationFocus(bool hasFocus) override {
    State& s = S();
    if (!s.mixer || s.paused == !hasFocus) return;
    s.paused = !hasFocus;
    if (s.paused)
      s.mixer->Pause();
    else
      s.mixer->Resume();
  }
  void OnDestroy() override {
    CloseDevice();
    S().created = false;
  }
};

// Seconds of an Ogg Vorbis file: the last page's sample position over the sample rate.
double OggLength(std::string_view data) {
  const size_t id = data.find("\x01vorbis");
  if (id == std::string_view::npos || id + 16 > data.size()) return 0.0;
  uint32_t rate = 0;
  std::memcpy(&rate, data.data() + id + 12, 4);  // little-endian, as Ogg is
  const size_t last = data.rfind("OggS");
  if (last == std::string_view::npos || last + 14 > data.size() || rate == 0) return 0.0;
  int64_t granule = 0;
  std::memcpy(&granule, data.data() + last + 6, 8);
  return granule > 0 ? double(granule) / double(rate) : 0.0;
}

void OpenDevice() {
  State& s = S();
  // Runs without a window (headless, offscreen pictures) make no noise on the machine
  // they run on, unless SDL_AUDIODRIVER asks for a driver.
  const engine::App* app = engine::App::Current();
  const bool silent =
      engine::Application::isHeadless() || (app && app->options().backend != engine::Backend::Window);
  if (silent) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning("audio: no audio here ({}); nothing will be heard", SDL_GetError());
    return;
  }
  // The dummy driver's thread sleeps one buffer's length at a time, and closing the device
  // waits for that sleep to end: a short buffer there keeps a run's end from waiting tens
  // of milliseconds. A real device keeps the longer one against drop-outs.
  auto mixer = std::make_unique<SoundMixer>();
  std::string error;
  if (!mixer->Open(silent ? 256 : 1024, &error)) {
    engine::Log::Warning("audio: cannot open the audio device ({}); nothing will be heard", error);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  s.mixer = std::move(mixer);
}

// Made on first use: the object, the device, then the settings applied once.
void Create() {
  State& s = S();
  if (s.created && s.object.Get()) return;
  s.created = true;
  engine::GameObject* go = engine::GameObject::Create("AudioManager");
  engine::GameObject::DontDestroyOnLoad(go);
  go->AddComponent<AudioManagerHost>();
  s.object = go->Self();
  OpenDevice();
  AudioManager::UpdateState();
}

// The clip of that name, loaded once; null when there is none (a miss is kept too).
Clip* GetClip(std::string_view name) {
  State& s = S();
  auto it = s.clips.find(name);
  if (it == s.clips.end()) {
    Clip clip;
    clip.bytes = Ostrel::AssetManager::LoadAssetByResources<engine::TextAsset>("Audio/" + std::string(name));
    if (clip.bytes) clip.length = OggLength(clip.bytes->text());
    it = s.clips.emplace(std::string(name), std::move(clip)).first;
  }
  return it->second.bytes ? &it->second : nullptr;
}

// The effect decoded to the device's format on its first play and kept; null with the
// decoder's reason, tried again on the next play.
const SoundMixer::Sound* Decoded(Clip& clip, std::string* error) {
  if (!clip.chunk) clip.chunk = SoundMixer::Decode(clip.bytes->text(), S().mixer->format(), error);
  return clip.chunk.get();
}

void Note(std::string_view clip, AudioChannel channel) {
  S().record.push_back({std::string(clip), channel, engine::Time::frameCount()});
}

int Volume(float v) { return int(v * SoundMixer::MaxVolume + 0.5f); }

}  // namespace

void AudioManager::UpdateState() {
  State& s = S();
  const bool sound = GameData::isSound();
  s.shotVolume = sound ? 1.0f : 0.0f;
  s.musicVolume = sound && GameData::isMusic() ? 1.0f : 0.0f;
  if (!s.mixer) return;
  for (int c = 0; c < kChannels; ++c)
    if (c != kAmbientChannel) s.mixer->SetVolume(c, Volume(s.shotVolume));
  s.mixer->SetMusicVolume(Volume(s.musicVolume));
}

void AudioManager::PlayOneShot(std::string_view clipName) {
  try {
    Create();
    State& s = S();
    if (!GameData::isSound() || clipName.empty()) return;
    int& count = s.playeredNames[std::string(clipName)];
    if (count > MaxMutShotCount) return;
    ++count;
    Clip* clip = GetClip(clipName);
    if (!clip) {
      // Its count is not taken back: a missing clip stays skipped after a few tries.
      engine::Log::Error("audio: no clip \"{}\" (Audio/{})", clipName, clipName);
      return;
    }
    Note(clipName, AudioChannel::Shot);
    if (s.mixer) {
      std::string error;
      if (!Decoded(*clip, &error))
        engine::Log::Error("audio: cannot decode \"{}\": {}", clipName, error);
      else if (s.mixer->Play(-1, clip->chunk, false, kAmbientChannel + 1) < 0 && s.droppedShots++ == 0)
        // A busy restaurant overlaps more effects than there are channels; dropping one is
        // harmless, and a line for each would bury the log.
        engine::Log::Warning("audio: no free channel for \"{}\"; effects dropped later are not logged",
                             clipName);
    }
    Timer::Wait(float(clip->length), [name = std::string(clipName)] {
      auto it = S().playeredNames.find(name);
      if (it != S().playeredNames.end() && it->second > 0) --it->second;
    });
  } catch (const std::exception& e) {
    engine::Log::Error("audio: {}", e.what());
  }
}

void AudioManager::SetLoopMusic(std::string_view clipName) {
  try {
    Create();
    State& s = S();
    if (!GameData::isSound()) return;
    Clip* clip = GetClip(clipName);
    if (!clip) {
      engine::Log::Error("audio: no music \"{}\" (Audio/{})", clipName, clipName);
      return;
    }
    s.musicClip = std::string(clipName);
    Note(clipName, AudioChannel::Music);
    if (!s.mixer) return;
    // Streamed from the clip's bytes, which the mixer keeps alive while it plays them.
    std::string error;
    if (!s.mixer->PlayMusic(clip->bytes->text(), clip->bytes, &error))
      engine::Log::Error("audio: cannot play \"{}\": {}", clipName, error);
  } catch (const std::exception& e) {
    engine::Log::Error("audio: {}", e.what());
  }
}

void AudioManager::OpenLoopMusic(std::string_view clipName) {
  try {
    Create();
    State& s = S();
    if (!GameData::isSound() || clipName.empty() || clipName == "0" || s.ambientClip == clipName) return;
    Clip* clip = GetClip(clipName);
    if (!clip) return;
    s.ambientClip = std::string(clipName);
    Note(clipName, AudioChannel::Ambient);
    if (!s.mixer) return;
    std::string error = "the mixer refused it";
    if (!Decoded(*clip, &error) || s.mixer->Play(kAmbientChannel, clip->chunk, true) < 0)
      engine::Log::Error("audio: cannot play \"{}\": {}", clipName, error);
  } catch (const std::exception& e) {
    engine::Log::Error("audio: {}", e.what());
  }
}

void AudioManager::CloseLoopMusic() {
  Create();
  State& s = S();
  s.ambientClip.clear();
  if (s.mixer) s.mixer->Halt(kAmbientChannel);
}

const std::vector<AudioManager::Play>& AudioManager::Record() { return S().record; }

void AudioManager::ClearRecord() { S().record.clear(); }

int AudioManager::PlayingCount(std::string_view clipName) {
  auto it = S().playeredNames.find(clipName);
  return it == S().playeredNames.end() ? 0 : it->second;
}

float AudioManager::ShotVolume() { return S().shotVolume; }

float AudioManager::MusicVolume() { return S().musicVolume; }

const std::string& AudioManager::MusicClip() { return S().musicClip; }

bool AudioManager::MusicAudible() {
  const State& s = S();
  return !s.musicClip.empty() && s.musicVolume > 0.0f && (!s.mixer || s.mixer->MusicPlaying());
}

const std::string& AudioManager::AmbientClip() { return S().ambientClip; }

double AudioManager::ClipLength(std::string_view clipName) {
  const Clip* clip = GetClip(clipName);
  return clip ? clip->length : 0.0;
}

bool AudioManager::HasDevice() {
  Create();
  return S().mixer != nullptr;
}

bool AudioManager::IsPaused() { return S().paused; }

int AudioManager::PausedChannels() {
  const State& s = S();
  return s.mixer ? s.mixer->PausedChannels() : 0;
}
