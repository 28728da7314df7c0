// The mixer heard through its fill function, with no device: sums and clipping, volumes,
// channels freed and dropped, loops and the streamed music wrapping with no seam, pause and
// resume, and damaged clips refused with a reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/services/SoundMixer.h"

namespace {

using Samples = std::vector<int16_t>;

std::string ReadClip(const std::string& name) {
  std::ifstream in(std::string(DINER_SOURCE_DIR) + "/assets/Resources/Audio/" + name + ".ogg",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override { mixer.SetFormat(format); }

  // A stereo sound of these interleaved samples.
  std::shared_ptr<const SoundMixer::Sound> Make(Samples samples) const {
    auto s = std::make_shared<SoundMixer::Sound>();
    s->samples = std::move(samples);
    s->format = format;
    return s;
  }
  // The next `frames` frames of output.
  Samples Next(int frames) {
    Samples out(size_t(frames) * 2, int16_t(12345));  // Fill must overwrite, not add
    mixer.Fill(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * sizeof(int16_t)));
    return out;
  }
  // `frames` frames fetched `block` frames at a time, as a device would ask.
  Samples Stream(int frames, int block) {
    Samples out;
    for (int done = 0; done < frames; done += block) {
      const Samples part = Next(std::min(block, frames - done));
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }

  SoundMixer::Format format{44100, 2};
  SoundMixer mixer;
};

// Each channel is scaled by its volume (v / 128, truncated toward zero) and added to the
// music and the channels before it, clipping at full scale.
TEST_F(Mixer, ChannelsAreScaledBySumAndClipAtFullScale) {
  struct Case {
    int volumeA, volumeB;
    int16_t a, b, expected;
  };
  const Case cases[] = {
      {128, 128, 1000, 2000, 3000},  {128, 128, 20000, 20000, 32767}, {128, 128, -20000, -20000, -32768},
      {128, 64, 1000, -3001, -500},  {32, 96, 1001, 1001, 1000},      {0, 128, 5000, 7, 7},
      {128, 128, 32767, -32768, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volumeA << "/" << c.volumeB << " " << c.a << "+" << c.b);
    mixer.SetVolume(1, c.volumeA);
    mixer.SetVolume(2, c.volumeB);
    ASSERT_EQ(mixer.Play(-1, Make({c.a, c.a}), false, 1), 1);
    ASSERT_EQ(mixer.Play(-1, Make({c.b, int16_t(-c.b / 2)}), false, 1), 2);
    const Samples out = Next(2);
    EXPECT_EQ(out[0], c.expected);
    EXPECT_EQ(out[2], 0) << "both sounds are one frame long";
  }
}

TEST_F(Mixer, AnEndedEffectFreesItsChannelAndEveryChannelBusyDropsTheNext) {
  const auto tenFrames = Make(Samples(20, 100));
  EXPECT_EQ(mixer.Play(-1, tenFrames, false, 1), 1);
  EXPECT_EQ(mixer.Play(-1, tenFrames, false, 1), 2);
  const Samples out = Next(12);
  EXPECT_EQ(out[19], 200);
  EXPECT_EQ(out[20], 0) << "silence after the end, no repeat";
  EXPECT_FALSE(mixer.Playing(1));
  EXPECT_EQ(mixer.Play(-1, tenFrames, false, 1), 1) << "the first free channel again";

  for (int c = 2; c < SoundMixer::ChannelCount; ++c) EXPECT_EQ(mixer.Play(-1, tenFrames, false, 1), c);
  EXPECT_EQ(mixer.Play(-1, tenFrames, false, 1), -1) << "all fifteen effect channels busy";
  EXPECT_EQ(mixer.Play(0, tenFrames, true), 0) << "the reserved channel is asked for by number";
  mixer.Halt(5);
  EXPECT_EQ(mixer.Play(-1, tenFrames, false, 1), 5);

  SoundMixer::Format other{22050, 2};
  auto wrongRate = std::make_shared<SoundMixer::Sound>();
  wrongRate->samples = Samples(4, 1);
  wrongRate->format = other;
  mixer.Halt(-1);
  EXPECT_EQ(mixer.Play(-1, wrongRate, false, 1), -1) << "a sound in another format is refused";
}

TEST_F(Mixer, PausedChannelsAndMusicAreSilentAndResumeWhereTheyStopped) {
  Samples ramp;
  for (int16_t i = 0; i < 40; ++i) ramp.insert(ramp.end(), {i, int16_t(-i)});
  ASSERT_EQ(mixer.Play(-1, Make(ramp), false, 1), 1);
  const std::string give = ReadClip("Give");
  ASSERT_TRUE(mixer.PlayMusic(give, nullptr, nullptr));
  mixer.SetMusicVolume(0);  // heard as nothing, still advancing
  EXPECT_EQ(Next(10)[18], 9);
  mixer.Pause();
  EXPECT_EQ(mixer.PausedChannels(), 1) << "only the playing channel";
  EXPECT_TRUE(mixer.MusicPaused());
  EXPECT_TRUE(mixer.MusicPlaying());
  mixer.SetMusicVolume(SoundMixer::MaxVolume);
  EXPECT_EQ(Next(10), Samples(20, 0));
  mixer.Resume();
  EXPECT_EQ(mixer.PausedChannels(), 0);
  mixer.HaltMusic();
  const Samples after = Next(10);
  EXPECT_EQ(after[0], 10);
  EXPECT_EQ(after[19], -19);
}

// The ambient loop on channel 0 and the streamed music both wrap to their first sample
// with no gap and no repeat, whatever the device's buffer length.
TEST_F(Mixer, LoopsWrapWithNoGapNorRepeat) {
  const std::string bytes = ReadClip("Give");  // 44100 Hz mono: converted without resampling
  std::string error;
  const auto whole = SoundMixer::Decode(bytes, format, &error);
  ASSERT_TRUE(whole) << error;
  const size_t frames = whole->samples.size() / 2;
  EXPECT_NEAR(double(frames), 0.45 * 44100, 64);
  for (size_t f = 0; f < frames; ++f) ASSERT_EQ(whole->samples[2 * f], whole->samples[2 * f + 1]) << f;

  for (int block : {256, 1000, 1024}) {
    SCOPED_TRACE(block);
    ASSERT_EQ(mixer.Play(0, whole, true), 0);
    Samples out = Stream(int(frames * 5 / 2), block);
    mixer.Halt(0);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], whole->samples[i % whole->samples.size()]) << i;

    ASSERT_TRUE(mixer.PlayMusic(bytes, nullptr, &error)) << error;
    out = Stream(int(frames * 5 / 2), block);
    mixer.HaltMusic();
    EXPECT_FALSE(mixer.MusicPlaying());
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], whole->samples[i % whole->samples.size()]) << i;
  }
}

TEST_F(Mixer, TheMusicIsResampledToTheDeviceRateAndKeepsItsBytesAlive) {
  std::string error;
  auto bytes = std::make_shared<std::string>(ReadClip("BGM"));  // 22050 Hz mono
  const auto whole = SoundMixer::Decode(*bytes, format, &error);
  ASSERT_TRUE(whole) << error;
  EXPECT_NEAR(double(whole->samples.size() / 2), 17.142 * 44100, 200);
  ASSERT_TRUE(mixer.PlayMusic(*bytes, bytes, &error)) << error;
  bytes.reset();  // the mixer's copy of the owner keeps them
  const Samples out = Stream(44100, 1024);
  EXPECT_TRUE(mixer.MusicPlaying());
  // Streamed or decoded whole, the first second is the same converted sound.
  int differing = 0;
  for (size_t i = 0; i < out.size(); ++i) differing += out[i] != whole->samples[i];
  EXPECT_EQ(differing, 0);
}

// Bytes that are not Ogg Vorbis, or are damaged, give a reason and play nothing.
TEST_F(Mixer, DamagedClipsAreRefusedWithAReason) {
  const std::string good = ReadClip("Give");
  // The music's fourth page (its second of sound, under two seconds in) scrambled.
  std::string pageScrambled = ReadClip("BGM");
  size_t page = 0;
  for (int n = 0; n < 3; ++n) page = pageScrambled.find("OggS", page + 1);
  ASSERT_LT(page + 600, pageScrambled.size());
  for (size_t i = page + 200; i < page + 600; ++i) pageScrambled[i] = char(pageScrambled[i] ^ 0x5a);
  struct Case {
    const char* what;
    std::string bytes;
    bool headersIntact;
  };
  const Case cases[] = {
      {"empty", "", false},
      {"text", "this is not a sound at all, only words", false},
      {"cut inside the headers", good.substr(0, 120), false},
      {"a page of sound scrambled", pageScrambled, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_EQ(SoundMixer::Decode(c.bytes, format, &error), nullptr);
    EXPECT_FALSE(error.empty());
    error.clear();
    ASSERT_TRUE(mixer.PlayMusic(good, nullptr, nullptr));
    const bool started = mixer.PlayMusic(c.bytes, nullptr, &error);
    EXPECT_EQ(started, c.headersIntact) << error;
    EXPECT_EQ(error.empty(), c.headersIntact);
    if (!started) {
      EXPECT_FALSE(mixer.MusicPlaying()) << "the old track is halted as well";
      EXPECT_EQ(Next(64), Samples(128, 0));
    } else {
      // Streamed, the damage stops the track where it lies; what came before it is heard.
      const Samples out = Stream(4 * 44100, 1024);
      EXPECT_FALSE(mixer.MusicPlaying());
      EXPECT_EQ(Next(64), Samples(128, 0));
      EXPECT_NE(out, Samples(out.size(), 0));
    }
  }
}

}  // namespace
