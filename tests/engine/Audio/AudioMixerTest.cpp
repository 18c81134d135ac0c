#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioCapture.h"
#include "Engine/Audio/AudioListener.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

class AudioMixerTest : public TorvanTest::SceneTest {
 protected:
  void SetUp() override {
    _Capture = std::make_unique<AudioCapture>(RuntimeRef());
    RuntimeRef().AddSystem(*_Capture);
    SceneObject& ears = GetScene().CreateObject("Ears");
    ears.AddComponent<AudioListener>();
  }
  void TearDown() override { RuntimeRef().RemoveSystem(*_Capture); }

  /// A steady 441 Hz sine at full scale, one second, looping cleanly.
  AudioClip* Tone() {
    auto clip = std::make_unique<AudioClip>();
    clip->Generator = AudioGenerator::Sine;
    clip->Frequency = 441;
    clip->Rebuild();
    return static_cast<AudioClip*>(RuntimeRef().Assets().Add("clips/tone", std::move(clip)));
  }

  AudioSource& Speaker(AudioClip* clip, const glm::vec3& position) {
    SceneObject& o = GetScene().CreateObject("Speaker");
    o.GetTransform().SetPosition(position);
    auto* source = o.AddComponent<AudioSource>();
    source->Clip = clip;
    source->Loop = true;
    return *source;
  }

  /// Largest left and right values over frames [from, to) of the capture.
  std::pair<float, float> Peaks(std::size_t from, std::size_t to) const {
    float left = 0, right = 0;
    const auto& s = _Capture->Samples();
    for (std::size_t f = from; f < to; ++f) {
      left = std::max(left, std::abs(s[2 * f]));
      right = std::max(right, std::abs(s[2 * f + 1]));
    }
    return {left, right};
  }

  /// Largest change from one frame to the next on either channel.
  float LargestStep() const {
    const auto& s = _Capture->Samples();
    float largest = 0;
    for (std::size_t i = 2; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 2]));
    return largest;
  }

  std::unique_ptr<AudioCapture> _Capture;
};

TEST_F(AudioMixerTest, ACaptureHoldsTheRunsRealTimeAndPansByDirection) {
  AudioSource& source = Speaker(Tone(), {5, 0, 0});  // to the listener's right
  source.SpatialBlend = 1;
  source.MinDistance = 10;
  source.Play();
  RunFrames(25);
  const float dt = RuntimeRef().GetTime().FixedDeltaTime;
  EXPECT_NEAR(static_cast<double>(_Capture->FrameCount()), 25.0 * dt * _Capture->SampleRate(), 1.0);
  const auto [left, right] = Peaks(0, _Capture->FrameCount());
  EXPECT_GT(right, 0.9f);
  EXPECT_LT(left, 0.1f);
}

}  // namespace
