#pragma once
// The game's sound mixer on one SDL audio device: sixteen effect channels and one streamed,
// looping music track, all 16-bit, summed with SDL_MixAudioFormat at a volume from 0 to 128
// each (the music first, then the channels in order), clipped at full scale. Clips are Ogg
// Vorbis bytes, decoded with libvorbisfile and converted to the device's rate and channel
// count. Effects are decoded whole once (a `Sound`, shared by every channel playing it); the
// music is decoded a little at a time as the device asks for it, from bytes kept alive by
// the caller's owner pointer.
//
// The calls are made on one thread (the game's); the device's callback runs on SDL's audio
// thread and every call that changes what plays holds the device's lock. A mixer that has
// not opened a device plays nothing by itself; `Fill` mixes into any buffer, which is how a
// device's callback and the tests both hear it.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SoundMixer {
 public:
  static constexpr int ChannelCount = 16;
  static constexpr int MaxVolume = 128;  // SDL's full volume, as SDL_MixAudioFormat takes it

  // What the mixer writes: signed 16-bit in the machine's byte order, interleaved.
  struct Format {
    int rate = 44100;
    int channels = 2;
  };

  // An effect decoded whole to one format.
  struct Sound {
    std::vector<int16_t> samples;  // interleaved frames
    Format format;
  };

  SoundMixer();
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Opens SDL's default output device (the audio subsystem must be initialised) asking for
  // 44100 Hz stereo; the device may pick another rate or channel count, which the mixer then
  // writes. `samples` is the device buffer's length in frames. False with SDL's reason.
  bool Open(int samples, std::string* error);
  // Halts everything and closes the device; the mixer can be opened again.
  void Close();
  const Format& format() const { return format_; }
  // Sets the format without a device (tests feeding `Fill` themselves); nothing may play.
  void SetFormat(const Format& format) { format_ = format; }

  // The Ogg Vorbis bytes decoded whole to `format`; null with the decoder's reason.
  static std::shared_ptr<const Sound> Decode(std::string_view oggBytes, const Format& format,
                                             std::string* error);

  // Plays the sound on `channel`, or on the first free channel from `firstFree` on when
  // `channel` is -1. Returns the channel, or -1 when every one is busy (paused ones count
  // as busy). A looping sound plays until halted. The sound must be in the mixer's format.
  int Play(int channel, std::shared_ptr<const Sound> sound, bool loop, int firstFree = 0);
  void Halt(int channel);  // -1: every channel
  bool Playing(int channel) const;
  void SetVolume(int channel, int volume);  // 0..MaxVolume; every channel starts at the top

  // Streams the Ogg Vorbis bytes as the music, looping forever from its first sample with no
  // gap, in place of any music playing. `owner` keeps the bytes alive while they stream.
  // False with the decoder's reason when they cannot be played (the old music is halted).
  bool PlayMusic(std::string_view oggBytes, std::shared_ptr<const void> owner, std::string* error);
  void HaltMusic();
  // Music was started and has not been halted nor stopped by a decoding error; a paused
  // track counts as playing.
  bool MusicPlaying() const;
  void SetMusicVolume(int volume);  // 0..MaxVolume, the top at start

  // Pauses (and resumes) every playing channel and the music where they are.
  void Pause();
  void Resume();
  int PausedChannels() const;
  bool MusicPaused() const;

  // Mixes the next `len` bytes of output into `stream`, overwriting it: what the device's
  // callback runs, under the device's lock. Advances every playing channel and the music.
  void Fill(uint8_t* stream, int len);

 private:
  struct Channel {
    std::shared_ptr<const Sound> sound;  // kept after it ends so the audio thread frees nothing
    size_t position = 0;                 // in samples
    bool playing = false, loop = false, paused = false;
    int volume = MaxVolume;
  };
  struct Music;  // the decoder's state

  class Lock;
  void MixMusic(uint8_t* stream, int len);
  static void SDLCALL Callback(void* self, Uint8* stream, int len);

  SDL_AudioDeviceID device_ = 0;
  Format format_;
  int bufferFrames_ = 0;  // the device's buffer length
  Channel channels_[ChannelCount];
  std::unique_ptr<Music> music_;
  int musicVolume_ = MaxVolume;
  bool musicPaused_ = false;
  std::vector<uint8_t> scratch_;  // the music's decoded bytes before they are mixed
};
