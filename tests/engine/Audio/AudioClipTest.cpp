/*
 * Checks the ways an AudioClip gets its samples: generated from a waveform, decoded from a sound
 * file, or set directly in code. Most tests write a small JSON asset, and where needed a WAV file,
 * into the content folder, load it by name through the runtime's asset store, then compare length,
 * channels and peak. Sound files must be on disk before the clip naming them is loaded. Bad input
 * is judged by its error lines and by what the clip holds afterwards.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Runtime.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class AudioClipTest : public TorvanTest::SceneTest {
 protected:
  // `fields` is spliced in after the type, so it must hold at least one JSON member; an empty
  // string would leave a trailing comma.
  AudioClip* Load(const std::string& name, const std::string& fields) {
    WriteContent(name, R"({"type": "AudioClip", )" + fields + "}");
    return RuntimeRef().Assets().Load<AudioClip>(name);
  }

  /// A 16-bit PCM file, so decoding goes through a real container.
  void WriteWav(const std::string& name, const std::vector<std::int16_t>& interleaved, int channels, int rate) {
    const auto put32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(interleaved.size() * 2);
    std::filesystem::create_directories((_Content / name).parent_path());
    std::ofstream out(_Content / name, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the file's first 8 bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data header make 36, plus the samples.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    // Format tag 1 is PCM. The byte rate and frame size below follow from the arguments: stereo at
    // 22050 Hz gives 88200 bytes a second and 4 bytes a frame.
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(interleaved.data()), bytes);
  }
};

float Peak(const AudioClip& clip) {
  float peak = 0;
  for (float s : clip.Samples()) peak = std::max(peak, std::abs(s));
  return peak;
}

struct GeneratedCase {
  const char* Fields;
  float Length;  // s
  float Peak;
};

TEST_F(AudioClipTest, GeneratedClipsHaveTheirDurationAndPeakVolume) {
  const GeneratedCase cases[] = {
      {R"("Generator": "Sine", "Frequency": 440, "Duration": 1, "Volume": 0.5)", 1, 0.5f},
      {R"("Generator": "Square", "Frequency": 100, "Duration": 0.25)", 0.25f, 1},
      {R"("Generator": "Saw", "Frequency": 55, "Duration": 2, "Volume": 0.8)", 2, 0.8f},
      {R"("Generator": "Noise", "Frequency": 800, "Duration": 0.5, "Volume": 0.6)", 0.5f, 0.6f},
      {R"("Generator": "EngineHum", "Frequency": 60, "Duration": 1, "Volume": 0.7)", 1, 0.7f},
      {R"("Generator": "Shatter", "Frequency": 3000, "Duration": 0.8, "Volume": 0.9)", 0.8f, 0.9f},
      {R"("Generator": "Sine", "Frequency": 80, "Duration": 0.3, "Decay": 0.05)", 0.3f, 0.94f},  // the first crest has decayed
  };
  int index = 0;
  for (const GeneratedCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    AudioClip* clip = Load("audio/generated" + std::to_string(index++), c.Fields);
    ASSERT_NE(clip, nullptr);
    EXPECT_NEAR(clip->Length(), c.Length, 1e-4f);
    EXPECT_EQ(clip->SampleRate(), AudioClipLimits::GeneratedSampleRate);
    EXPECT_EQ(clip->Channels(), 1);
    // The decaying sine peaks early: 80 Hz first crests at 1/320 s, where e^(-0.003125 / 0.05) ≈
    // 0.94.
    EXPECT_NEAR(Peak(*clip), c.Peak, 1e-3f);
  }
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(AudioClipTest, DecayFadesAGeneratedClipAndLoopsStaySteady) {
  const AudioClip* thump = Load("audio/thump", R"("Generator": "Sine", "Frequency": 100, "Duration": 0.5, "Decay": 0.05)");
  const AudioClip* hum = Load("audio/hum", R"("Generator": "Sine", "Frequency": 100, "Duration": 0.5)");
  ASSERT_TRUE(thump && hum);
  const auto tailPeak = [](const AudioClip& clip) {
    // A tenth of the rate is 0.1 s only because generated clips have one channel.
    const auto tail = clip.Samples().last(clip.SampleRate() / 10);  // the last 0.1 s
    float peak = 0;
    for (float s : tail) peak = std::max(peak, std::abs(s));
    return peak;
  };
  EXPECT_LT(tailPeak(*thump), 0.001f);  // e^-8 after 0.4 s
  EXPECT_GT(tailPeak(*hum), 0.99f);
  // A whole number of cycles: the first sample follows the last without a jump.
  EXPECT_NEAR(hum->Samples().front(), 0.0f, 1e-6f);
  // The last sample lies one step before the zero crossing; at 44100 Hz, for example, that is 2π ×
  // 100 ÷ 44100 ≈ 0.014 away from zero.
  EXPECT_LT(std::abs(hum->Samples().back()), 0.02f);
}

TEST_F(AudioClipTest, AFileIsDecodedWithItsChannelsAndRate) {
  std::vector<std::int16_t> frames;
  for (int i = 0; i < 11025; ++i) frames.insert(frames.end(), {16384, -8192});  // 0.5 s at 22050 Hz
  WriteWav("audio/files/beep.wav", frames, 2, 22050);
  AudioClip* clip = Load("audio/beep", R"("File": "audio/files/beep.wav")");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->Length(), 0.5f, 1e-5f);
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->SampleRate(), 22050);
  // Samples() counts values, not frames: 11025 stereo frames are 22050 values. Decoding divides by
  // 32768, so 16384 becomes 0.5 and -8192 becomes -0.25.
  ASSERT_EQ(clip->Samples().size(), frames.size());
  EXPECT_NEAR(clip->Samples()[0], 0.5f, 1e-4f);
  EXPECT_NEAR(clip->Samples()[1], -0.25f, 1e-4f);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

struct BadClipCase {
  const char* Fields;
  const char* Error;  // the one error line contains this
  float Length;       // s, what the clip holds afterwards
};

// Out-of-range numbers are clamped and still make a sound, while an unknown generator or unusable
// file leaves an empty clip. With both File and Generator set the file wins: its 441 samples at
// 44100 Hz are the expected 0.01 s.
TEST_F(AudioClipTest, BadFieldsAreOneErrorLineAndTheClipStaysUsable) {
  const BadClipCase cases[] = {
      {R"("Generator": "Sine", "Duration": -1)", "Duration -1 clamped to 0.001", 0.001f},
      {R"("Generator": "Sine", "Duration": 3600)", "Duration 3600 clamped to 60", 60},
      {R"("Generator": "Whistle")", "Generator: expected one of None, Sine", 0},
      {R"("Generator": "Sine", "Frequency": 0, "Duration": 0.1)", "Frequency 0 clamped to 1", 0.1f},
      {R"("File": "../outside.wav")", "File \"../outside.wav\" leaves the content root", 0},
      {R"("File": "audio/../../outside.wav")", "leaves the content root", 0},
      {R"("File": "/etc/hostname.wav")", "leaves the content root", 0},
      {R"("File": "audio/missing.wav")", "File \"audio/missing.wav\" not found", 0},
      {R"("File": "audio/files/notes.txt")", "is not a .wav, .ogg or .flac file", 0},
      {R"("File": "audio/files/broken.wav")", "File \"audio/files/broken.wav\" cannot be decoded", 0},
      {R"("File": "audio/files/tick.wav", "Generator": "Sine")", "File and Generator are both set", 0.01f},
  };
  WriteWav("audio/files/tick.wav", std::vector<std::int16_t>(441, 0), 1, 44100);
  std::filesystem::create_directories(_Content / "audio/files");
  // This one has an accepted extension and fails in decoding; notes.txt is turned down by its
  // extension.
  std::ofstream(_Content / "audio/files/broken.wav") << "not a sound";
  std::ofstream(_Content / "audio/files/notes.txt") << "not a sound either";
  int index = 0;
  for (const BadClipCase& c : cases) {
    SCOPED_TRACE(c.Fields);
    _Log.Clear();
    const std::string name = "audio/bad" + std::to_string(index++);
    AudioClip* clip = Load(name, c.Fields);
    ASSERT_NE(clip, nullptr);
    // The message is built only on failure. If the list is then not empty it holds at least two
    // errors, so index 1 exists.
    ASSERT_EQ(_Log.Errors().size(), 1u) << (_Log.Errors().empty() ? "" : _Log.Errors()[1]);
    EXPECT_NE(_Log.Errors()[0].find(c.Error), std::string::npos) << _Log.Errors()[0];
    EXPECT_NE(_Log.Errors()[0].find(name), std::string::npos) << _Log.Errors()[0];
    EXPECT_NEAR(clip->Length(), c.Length, 1e-4f);
  }
}

// The file opened is the one checked: a link inside the content to a sound elsewhere stays shut.
TEST_F(AudioClipTest, ASoundFileLinkedFromOutsideTheContentIsNotOpened) {
  // The ".." puts the sound beside the content folder, and the process id keeps parallel test
  // processes from sharing it.
  WriteWav("../outside-" + std::to_string(::getpid()) + ".wav", std::vector<std::int16_t>(441, 1000), 1, 44100);
  // A relative link target would be resolved from the link's own folder, so the path is made
  // absolute first.
  const auto outside = std::filesystem::weakly_canonical(_Content / ("../outside-" + std::to_string(::getpid()) + ".wav"));
  std::filesystem::create_directories(_Content / "audio");
  std::filesystem::create_symlink(outside, _Content / "audio/linked.wav");
  _Log.Clear();
  AudioClip* clip = Load("audio/linked", R"("File": "audio/linked.wav")");
  // Removed before the assertions because a failing ASSERT returns at once, and the file lies
  // outside the content folder.
  std::filesystem::remove(outside);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->Samples().empty());
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("File \"audio/linked.wav\" leaves the content root")) << _Log.Errors()[0];
}

TEST_F(AudioClipTest, SamplesMadeInCodeAreCheckedBeforeTheyReplaceTheClip) {
  AudioClip clip;
  // 2000 values over 2 channels are 1000 frames, 1 s at 1000 Hz. The four refused calls below must
  // each log an error and leave these samples in place.
  ASSERT_TRUE(clip.SetSamples(std::vector<float>(2000, 0.5f), 2, 1000));
  EXPECT_FLOAT_EQ(clip.Length(), 1);
  EXPECT_FALSE(clip.SetSamples({0.1f, 0.2f, 0.3f}, 2, 1000));                 // partial frame
  EXPECT_FALSE(clip.SetSamples({0.1f, std::nanf("")}, 1, 1000));              // not finite
  EXPECT_FALSE(clip.SetSamples({0.1f}, 3, 1000));                             // channels
  EXPECT_FALSE(clip.SetSamples({0.1f}, 1, 10));                               // rate
  EXPECT_EQ(_Log.Errors().size(), 4u);
  EXPECT_FLOAT_EQ(clip.Length(), 1);  // unchanged
  EXPECT_EQ(clip.Channels(), 2);
}

TEST(AudioContentTest, EveryShippedClipLoadsAndSounds) {
  // Declared before the runtime so that it is already listening during construction and outlives
  // it.
  LogCapture log;
  RuntimeSettings settings;
  settings.ContentRoot = TorvanTest::ContentRoot();
  Runtime runtime(settings);
  int clips = 0;
  for (const std::string& name : runtime.Assets().AllNames()) {
    if (name.rfind("audio/", 0) != 0) continue;
    SCOPED_TRACE(name);
    const AudioClip* clip = runtime.Assets().Load<AudioClip>(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->Length(), 0.0f);
    EXPECT_GT(Peak(*clip), 0.05f);
    ++clips;
  }
  // Keeps the test from passing when the name filter matches nothing.
  EXPECT_GE(clips, 5);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
}

}  // namespace
