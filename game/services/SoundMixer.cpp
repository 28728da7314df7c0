/*
 * Turns Ogg Vorbis bytes into 16-bit samples in the mixer's format and sums them into the output
 * buffer. An effect goes through Decode once, and Play then hands the finished samples to a
 * channel; music keeps an open decoder and converter that MixMusic drains while the buffer is
 * being filled. The game's calls and the audio callback meet in the channels, the music pointer
 * and the pause flags, which the lock guards. Opening a stream and freeing a replaced one happen
 * outside that lock, so they do not hold up the sound.
 */
#include "game/services/SoundMixer.h"

// The header's ready-made stdio callbacks are unused statics here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Given to ov_read so its bytes come out in the order AUDIO_S16SYS means on this machine.
constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
constexpr int kDefaultBufferFrames = 4096;  // the music's read size without a device

const char* VorbisReason(long code) {
  switch (code) {
    case OV_EREAD:
      return "the data could not be read";
    case OV_EFAULT:
      return "the decoder failed";
    case OV_EIMPL:
      return "a Vorbis feature the decoder does not support";
    case OV_EINVAL:
      return "invalid data";
    case OV_ENOTVORBIS:
      return "not Ogg Vorbis data";
    case OV_EBADHEADER:
      return "damaged Vorbis headers";
    case OV_EVERSION:
      return "an unknown Vorbis version";
    case OV_ENOTAUDIO:
      return "not audio";
    case OV_EBADPACKET:
      return "a damaged packet";
    case OV_EBADLINK:
      return "a damaged link in the stream";
    case OV_ENOSEEK:
      return "the stream cannot seek";
    case OV_HOLE:
      return "damaged data (a gap in the stream)";
    default:
      return "damaged data";
  }
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Ogg bytes in memory as vorbisfile's data source.
struct MemoryReader {
  std::string_view bytes;
  size_t cursor = 0;

  static size_t Read(void* out, size_t size, size_t count, void* self) {
    auto* r = static_cast<MemoryReader*>(self);
    if (size == 0) return 0;
    // Whole items only, and the result counts items, not bytes: with 10 bytes left and a size of
    // 4, two items are copied. Seek keeps the cursor within the bytes, so the subtraction cannot
    // wrap.
    const size_t n = std::min(count, (r->bytes.size() - r->cursor) / size);
    std::memcpy(out, r->bytes.data() + r->cursor, n * size);
    r->cursor += n * size;
    return n;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(self);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(r->cursor)
                                                  : ogg_int64_t(r->bytes.size());
    const ogg_int64_t to = base + offset;
    // The position just past the last byte is allowed, because vorbisfile seeks to the end to
    // learn the length.
    if (to < 0 || to > ogg_int64_t(r->bytes.size())) return -1;
    r->cursor = size_t(to);
    return 0;
  }
  static long Tell(void* self) { return long(static_cast<MemoryReader*>(self)->cursor); }
};

// An open Ogg Vorbis stream whose links all share one sample format.
struct VorbisStream {
  // The decoder keeps this member's address from Open on, so the struct must stay where it is;
  // that is why copying is deleted.
  MemoryReader reader;
  OggVorbis_File file{};
  bool open = false;
  int rate = 0, channels = 0;

  VorbisStream() = default;
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;
  ~VorbisStream() {
    if (open) ov_clear(&file);
  }

  bool Open(std::string_view bytes, std::string* error) {
    reader.bytes = bytes;
    // No close callback is given, since the bytes belong to the caller.
    const ov_callbacks callbacks{&MemoryReader::Read, &MemoryReader::Seek, nullptr, &MemoryReader::Tell};
    const int opened = ov_open_callbacks(&reader, &file, nullptr, 0, callbacks);
    if (opened != 0) return SetError(error, VorbisReason(opened)), false;
    // Set before the checks below, so a stream refused by one of them is still cleared by the
    // destructor.
    open = true;
    const vorbis_info* info = ov_info(&file, 0);
    if (!info || info->channels < 1 || info->rate < 1) return SetError(error, "no audio format in it"), false;
    rate = int(info->rate);
    channels = info->channels;
    // One converter serves the whole stream, so every link must match the first.
    for (long link = 1; link < ov_streams(&file); ++link) {
      const vorbis_info* other = ov_info(&file, int(link));
      if (!other || other->rate != info->rate || other->channels != info->channels)
        return SetError(error, "links of different sample formats"), false;
    }
    if (ov_pcm_total(&file, -1) <= 0) return SetError(error, "no samples in it"), false;
    return true;
  }

  // Decoded 16-bit bytes into `buffer`: the count, 0 at the end, below 0 for an error.
  long Read(std::vector<char>& buffer) {
    int link = 0;
    // Asks for signed samples of 2 bytes. A call may return far less than the buffer holds, so a
    // short count does not mean the end.
    return ov_read(&file, buffer.data(), int(buffer.size()), kBigEndian, 2, 1, &link);
  }
};

// Both sides are 16-bit, so only the rate and channel count change. The caller owns the result and
// must free it.
SDL_AudioStream* NewConverter(const VorbisStream& from, const SoundMixer::Format& to, std::string* error) {
  SDL_AudioStream* s = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(from.channels), from.rate, AUDIO_S16SYS,
                                          Uint8(to.channels), to.rate);
  if (!s) SetError(error, std::string("no converter to the device's format: ") + SDL_GetError());
  return s;
}

}  // namespace

// Members are destroyed in reverse order, so the decoder closes before the owner lets go of the
// bytes it reads.
struct SoundMixer::Music {
  std::shared_ptr<const void> owner;  // keeps the bytes the stream reads
  VorbisStream vorbis;
  SDL_AudioStream* converter = nullptr;
  std::vector<char> buffer;
  // Cleared on the audio thread when the track cannot go on; the object itself stays until the
  // game replaces or halts it.
  bool playing = true;

  Music() = default;
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;
  ~Music() {
    if (converter) SDL_FreeAudioStream(converter);
  }
};

// Holds the device's lock, so the audio thread sees each change whole.
class SoundMixer::Lock {
 public:
  // Without a device there is no audio thread to keep out, so nothing is locked.
  explicit Lock(const SoundMixer& m) : device_(m.device_) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

SoundMixer::SoundMixer() = default;
SoundMixer::~SoundMixer() { Close(); }

bool SoundMixer::Open(int samples, std::string* error) {
  Close();
  SDL_AudioSpec want{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = Uint16(samples);
  want.callback = &SoundMixer::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (device == 0) return SetError(error, SDL_GetError()), false;
  // SDL opens a device paused, so these fields can be filled in without the lock; the callback
  // first runs after the unpause below.
  format_ = {have.freq, have.channels};
  bufferFrames_ = have.samples;
  scratch_.resize(have.size);  // the callback's usual length, so it need not allocate
  device_ = device;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SoundMixer::Close() {
  if (device_) {
    SDL_CloseAudioDevice(device_);  // waits for a callback under way; none runs after
    device_ = 0;
  }
  // Needs no lock, as no callback is left to run. The volumes are not reset, so they carry over to
  // the next Open.
  for (Channel& c : channels_) {
    c.sound.reset();
    c.position = 0;
    c.playing = c.loop = c.paused = false;
  }
  music_.reset();
  musicPaused_ = false;
}

std::shared_ptr<const SoundMixer::Sound> SoundMixer::Decode(std::string_view oggBytes, const Format& format,
                                                            std::string* error) {
  VorbisStream vorbis;
  if (!vorbis.Open(oggBytes, error)) return nullptr;
  SDL_AudioStream* converter = NewConverter(vorbis, format, error);
  if (!converter) return nullptr;
  std::vector<char> buffer(4096);
  bool ok = true;
  for (;;) {
    const long n = vorbis.Read(buffer);
    if (n < 0) {
      SetError(error, VorbisReason(n));
      ok = false;
      break;
    }
    if (n == 0) break;
    if (SDL_AudioStreamPut(converter, buffer.data(), int(n)) != 0) {
      SetError(error, std::string("conversion failed: ") + SDL_GetError());
      ok = false;
      break;
    }
  }
  auto sound = std::make_shared<Sound>();
  sound->format = format;
  if (ok) {
    // The converter holds back some samples while it waits for more input; without the flush the
    // sound's tail would be missing.
    SDL_AudioStreamFlush(converter);
    sound->samples.resize(size_t(SDL_AudioStreamAvailable(converter)) / sizeof(int16_t));
    const int got =
        SDL_AudioStreamGet(converter, sound->samples.data(), int(sound->samples.size() * sizeof(int16_t)));
    sound->samples.resize(size_t(std::max(got, 0)) / sizeof(int16_t));
    // Drops an incomplete last frame, which would shift the channels when the sound loops: 7
    // samples in stereo become 6.
    sound->samples.resize(sound->samples.size() - sound->samples.size() % size_t(format.channels));
    if (sound->samples.empty()) {
      SetError(error, "no samples in it");
      ok = false;
    }
  }
  SDL_FreeAudioStream(converter);
  return ok ? std::shared_ptr<const Sound>(std::move(sound)) : nullptr;
}

int SoundMixer::Play(int channel, std::shared_ptr<const Sound> sound, bool loop, int firstFree) {
  // Nothing is converted while mixing, so another format would play at the wrong speed or with
  // mixed-up channels. An empty looping sound would keep Fill's inner loop from ever ending.
  if (!sound || sound->samples.empty() || sound->format.rate != format_.rate ||
      sound->format.channels != format_.channels)
    return -1;
  std::shared_ptr<const Sound> old;  // freed after the lock, off the audio thread's path
  Lock lock(*this);
  // The search and the claim share one lock. With firstFree at 4 and channels 4 and 5 busy, the
  // sound goes to 6.
  if (channel < 0) {
    for (int c = std::max(firstFree, 0); c < ChannelCount && channel < 0; ++c)
      if (!channels_[c].playing) channel = c;
    if (channel < 0) return -1;
  }
  if (channel >= ChannelCount) return -1;
  Channel& c = channels_[channel];
  // A sound still playing on a channel named by the caller is cut off here. The channel's volume
  // stays as it was set.
  old = std::exchange(c.sound, std::move(sound));
  c.position = 0;
  c.playing = true;
  c.loop = loop;
  c.paused = false;
  return channel;
}

// The sound stays referenced and its position is left alone, since Play sets both anew. A number
// past the last channel changes nothing.
void SoundMixer::Halt(int channel) {
  Lock lock(*this);
  for (int c = 0; c < ChannelCount; ++c)
    if (channel < 0 || c == channel) channels_[c].playing = channels_[c].loop = channels_[c].paused = false;
}

bool SoundMixer::Playing(int channel) const {
  Lock lock(*this);
  return channel >= 0 && channel < ChannelCount && channels_[channel].playing;
}

void SoundMixer::SetVolume(int channel, int volume) {
  Lock lock(*this);
  if (channel >= 0 && channel < ChannelCount) channels_[channel].volume = std::clamp(volume, 0, MaxVolume);
}

bool SoundMixer::PlayMusic(std::string_view oggBytes, std::shared_ptr<const void> owner, std::string* error) {
  auto music = std::make_unique<Music>();
  music->owner = std::move(owner);
  // The converter takes its input rate and channel count from the opened stream, so Open has to
  // succeed first.
  if (!music->vorbis.Open(oggBytes, error) ||
      !(music->converter = NewConverter(music->vorbis, format_, error))) {
    HaltMusic();
    return false;
  }
  // Room for one device buffer of frames in the track's own channel count: 1024 stereo frames take
  // 1024 * 2 * 2 = 4096 bytes.
  music->buffer.resize(size_t(bufferFrames_ > 0 ? bufferFrames_ : kDefaultBufferFrames) * sizeof(int16_t) *
                       size_t(music->vorbis.channels));
  {
    Lock lock(*this);
    std::swap(music_, music);
    musicPaused_ = false;  // a new track starts heard, as a new effect does
  }
  return true;  // the old track is freed here, outside the lock
}

void SoundMixer::HaltMusic() {
  // Declared before the lock and so destroyed after it: the decoder is freed once the audio thread
  // can run again.
  std::unique_ptr<Music> old;
  Lock lock(*this);
  old = std::move(music_);
}

bool SoundMixer::MusicPlaying() const {
  Lock lock(*this);
  return music_ && music_->playing;
}

void SoundMixer::SetMusicVolume(int volume) {
  Lock lock(*this);
  musicVolume_ = std::clamp(volume, 0, MaxVolume);
}

void SoundMixer::Pause() {
  Lock lock(*this);
  // Idle channels are left unmarked, so PausedChannels counts just those that were playing. A
  // sound started after this call is heard at once.
  for (Channel& c : channels_)
    if (c.playing) c.paused = true;
  musicPaused_ = true;
}

void SoundMixer::Resume() {
  Lock lock(*this);
  for (Channel& c : channels_) c.paused = false;
  musicPaused_ = false;
}

int SoundMixer::PausedChannels() const {
  Lock lock(*this);
  return int(
      std::count_if(std::begin(channels_), std::end(channels_), [](const Channel& c) { return c.paused; }));
}

bool SoundMixer::MusicPaused() const {
  Lock lock(*this);
  return musicPaused_;
}

void SoundMixer::MixMusic(uint8_t* stream, int len) {
  if (!music_ || !music_->playing || musicPaused_) return;
  Music& m = *music_;
  if (scratch_.size() < size_t(len)) scratch_.resize(size_t(len));
  int filled = 0;
  bool rewound = false;  // an end reached again right after a rewind: nothing left to play
  // Each pass first takes converted bytes. When there are none, it decodes another piece and feeds
  // the converter; at the track's end it rewinds and tries again. Data read after a rewind clears
  // the mark, so the next end can rewind too.
  while (filled < len && m.playing) {
    const int got = SDL_AudioStreamGet(m.converter, scratch_.data() + filled, len - filled);
    if (got < 0) {
      m.playing = false;
    } else if (got > 0) {
      filled += got;
    } else if (const long n = m.vorbis.Read(m.buffer); n > 0) {
      rewound = false;
      if (SDL_AudioStreamPut(m.converter, m.buffer.data(), int(n)) != 0) m.playing = false;
    } else if (n == 0 && !rewound) {
      // The loop goes on through the same converter, so its seam has neither gap nor click.
      rewound = true;
      if (ov_pcm_seek(&m.vorbis.file, 0) != 0) m.playing = false;
    } else {
      m.playing = false;  // damaged past its headers: the track stops, as a player's would
    }
  }
  // Adds only what was filled; if the track stopped midway, the rest of the buffer keeps its
  // silence.
  SDL_MixAudioFormat(stream, scratch_.data(), AUDIO_S16SYS, Uint32(filled), Uint32(musicVolume_));
}

void SoundMixer::Fill(uint8_t* stream, int len) {
  // Mixing adds to what is already there, so the buffer must start silent.
  std::memset(stream, 0, size_t(std::max(len, 0)));
  const int frameBytes = int(sizeof(int16_t)) * format_.channels;
  // A trailing part of a frame stays silent: in stereo a frame is 4 bytes, so 4098 becomes 4096.
  len -= len % frameBytes;
  if (len <= 0) return;
  MixMusic(stream, len);
  for (Channel& c : channels_) {
    if (!c.playing || c.paused) continue;
    const std::vector<int16_t>& samples = c.sound->samples;
    size_t index = 0;
    while (index < size_t(len)) {
      // The smaller of what the sound and the buffer have left, in bytes. With 300 samples left
      // and 4096 bytes to fill, 600 bytes are mixed; a looping sound then goes on from its start
      // at byte 600, while another ends.
      const size_t take = std::min((samples.size() - c.position) * sizeof(int16_t), size_t(len) - index);
      SDL_MixAudioFormat(stream + index, reinterpret_cast<const Uint8*>(samples.data() + c.position),
                         AUDIO_S16SYS, Uint32(take), c.volume);
      c.position += take / sizeof(int16_t);
      index += take;
      if (c.position < samples.size()) continue;
      c.position = 0;
      if (!c.loop) {
        c.playing = false;
        break;
      }
    }
  }
}

// SDL holds the device's lock around this call, so neither Fill nor MixMusic takes it.
void SDLCALL SoundMixer::Callback(void* self, Uint8* stream, int len) {
  static_cast<SoundMixer*>(self)->Fill(stream, len);
}
