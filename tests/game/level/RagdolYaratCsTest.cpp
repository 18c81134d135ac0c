/*
 * Tests a crash script that swaps a seated driver for a ragdoll once something on a listed layer
 * enters its trigger. The fixture wires up a complete scene, DropBall() makes contacts through
 * real physics, and ExpectUntouched() and ExpectCrashed() describe the scene before and after.
 * EnterCounter sits on the same trigger and shows that a ball did arrive, so an unchanged scene
 * can't pass merely because nothing fell in. Tests set masks and effects first, then run a frame,
 * then drop balls.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioSource.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/ScaleJiggle.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "damage/DamageableObject.h"
#include "level/RagdolYaratCs.h"

namespace {

using Engine::SceneObject;

/// An engine part that counts the kills it is asked for and the deaths it goes through.
class CountingPart : public Torvan::DamageableObject {
 public:
  int Kills = 0;
  int Deaths = 0;
  // Counts the request and then lets the base class act on it, so health and death handling stay
  // real. The counters can differ: a second kill of a dead part adds to Kills but not to Deaths.
  void Kill() override {
    ++Kills;
    DamageableObject::Kill();
  }
  // Takes the place of the base version, so a death here does nothing but count.
  void DoDeath() override { ++Deaths; }
};

/// Counts what enters the trigger it sits beside.
class EnterCounter : public Engine::Component {
 public:
  int Enters = 0;
  void OnTriggerEnter(Engine::Collider& /*other*/) override { ++Enters; }
};

// Serves both as a ball's layer and, shifted, as its mask bit: 1 << 8 = 256.
constexpr int ListedLayer = 8;

/// A car-sized trigger on the ground carrying the script, wired to a seated driver, a second
/// driver part, a ragdoll, an airbag, an engine part and two sounds; balls dropped into it.
class RagdolYaratCsTest : public TorvanTest::SceneTest {
 protected:
  RagdolYaratCsTest()
      : _Trigger(GetScene().CreateObject("CrashTrigger")),
        _Seated(GetScene().CreateObject("Seated")),
        _Second(GetScene().CreateObject("Second")),
        _Ragdoll(GetScene().CreateObject("Ragdoll")),
        _Airbag(GetScene().CreateObject("Airbag")) {
    _Trigger.GetTransform().SetPosition({0, 0.5f, 0});
    auto* volume = _Trigger.AddComponent<Engine::BoxCollider>();
    volume->IsTrigger = true;
    // Centred at a height of 0.5, the volume spans y 0 to 1 and x and z -2 to 2; the drop height
    // and the x offsets of the balls depend on this.
    volume->Size = {4, 1, 4};
    _Enters = _Trigger.AddComponent<EnterCounter>();
    _Script = _Trigger.AddComponent<Torvan::RagdolYaratCs>();
    // What the crash is to switch on starts switched off, otherwise ExpectCrashed() couldn't see a
    // change.
    _Second.SetActive(false);
    _Ragdoll.SetActive(false);
    _Script->surucuparca1 = &_Seated;
    _Script->surucuparca2 = &_Second;
    _Script->prefab = &_Ragdoll;
    // The airbag isn't switched off here, although ExpectUntouched() wants it inactive; that has
    // to come from the components wired up here.
    _Script->airbag = _Airbag.AddComponent<Engine::ScaleJiggle>();
    _Script->tetiklemeKatmanlari = 1 << ListedLayer;
    _Engine = GetScene().CreateObject("Engine").AddComponent<CountingPart>();
    _Script->motorKapat = _Engine;
    _Script->patlamaSes = Sound("Explosion");
    _Script->yanmaSes = Sound("Burning");
  }

  Engine::AudioSource* Sound(const std::string& name) {
    auto clip = std::make_unique<Engine::AudioClip>();
    // 2000 samples in one channel at 1000 per second make 2 s of silence, long enough for a test
    // to move the play position to 1.5 s.
    clip->SetSamples(std::vector<float>(2000, 0.0f), 1, 1000);
    // The clip is handed over to the assets and `clip` is empty afterwards, so the source has to
    // use the pointer that Add() returns.
    auto* asset = static_cast<Engine::AudioClip*>(RuntimeRef().Assets().Add("clips/" + name, std::move(clip)));
    auto* source = GetScene().CreateObject(name).AddComponent<Engine::AudioSource>();
    source->PlayOnAwake = false;
    source->Clip = asset;
    return source;
  }

  SceneObject& Effect(const std::string& name) {
    SceneObject& effect = GetScene().CreateObject(name);
    auto* particles = effect.AddComponent<Engine::ParticleSystem>();
    // Off, so that a system found playing was started by the crash.
    particles->PlayOnAwake = false;
    return effect;
  }

  /// A ball on `layer` that falls into the volume within a few steps.
  void DropBall(int layer, float x = 0) {
    SceneObject& ball = GetScene().CreateObject("Ball");
    ball.SetLayer(layer);
    // The ball's lowest point is at 1.4 - 0.2 = 1.2, which is 0.2 m above the volume; under normal
    // gravity it gets there in about 0.2 s, well within the 0.5 s the tests allow.
    ball.GetTransform().SetPosition({x, 1.4f, 0});
    ball.AddComponent<Engine::SphereCollider>()->Radius = 0.2f;
    ball.AddComponent<Engine::Rigidbody>();
  }

  void ExpectUntouched() const {
    EXPECT_FALSE(_Script->hasTriggered());
    EXPECT_TRUE(_Seated.ActiveSelf());
    EXPECT_FALSE(_Second.ActiveSelf());
    EXPECT_FALSE(_Ragdoll.ActiveSelf());
    EXPECT_FALSE(_Airbag.ActiveSelf());
    EXPECT_FALSE(_Engine->IsDead());
  }

  void ExpectCrashed() const {
    EXPECT_TRUE(_Script->hasTriggered());
    EXPECT_FALSE(_Seated.ActiveSelf());
    EXPECT_TRUE(_Second.ActiveSelf());
    EXPECT_TRUE(_Ragdoll.ActiveSelf());
    EXPECT_TRUE(_Airbag.ActiveSelf());
    const auto* jiggle = _Airbag.GetComponent<Engine::ScaleJiggle>();
    EXPECT_TRUE(jiggle->CurrentState() != Engine::ScaleJiggle::State::Idle) << "it grows and then shrinks";
  }

  SceneObject& _Trigger;
  SceneObject& _Seated;
  SceneObject& _Second;
  SceneObject& _Ragdoll;
  SceneObject& _Airbag;
  EnterCounter* _Enters = nullptr;
  Torvan::RagdolYaratCs* _Script = nullptr;
  CountingPart* _Engine = nullptr;
};

// First and Second are the script's two masks and Layer is that of the ball that has to fire it.
// Neither mask may list layer 3, which the test uses for the ball that must change nothing.
struct MaskCase {
  const char* Name;
  std::int32_t First;
  std::int32_t Second;
  int Layer;
};

class RagdolYaratCsMaskTest : public RagdolYaratCsTest, public testing::WithParamInterface<MaskCase> {};

TEST_P(RagdolYaratCsMaskTest, AnUnlistedLayerChangesNothingAndALaterListedOneFires) {
  const MaskCase& c = GetParam();
  _Script->tetiklemeKatmanlari = c.First;
  _Script->tetiklemeKatmanlari2 = c.Second;
  _Script->vfxListesi = {&Effect("Explosion")};
  RunFrames(1);
  DropBall(3);
  RunSeconds(0.5f);
  ASSERT_EQ(_Enters->Enters, 1) << "the unlisted ball entered";
  ExpectUntouched();
  DropBall(c.Layer);
  RunSeconds(0.5f);
  ASSERT_EQ(_Enters->Enters, 2);
  ExpectCrashed();
  EXPECT_TRUE(_Engine->IsDead());
  EXPECT_TRUE(_Log.Errors().empty());
}

// The last case uses the sign bit: the lowest 32-bit integer has only bit 31 set. The mask is
// negative then, so a script that tested the masked value with > 0 instead of != 0 would miss
// layer 31.
INSTANTIATE_TEST_SUITE_P(Masks, RagdolYaratCsMaskTest,
                         testing::Values(MaskCase{"FirstMask", 1 << ListedLayer, 0, ListedLayer},
                                         MaskCase{"SecondMask", 0, 1 << ListedLayer, ListedLayer},
                                         MaskCase{"TopBitOfSecondMask", 1 << ListedLayer,
                                                  std::numeric_limits<std::int32_t>::min(), 31}),
                         [](const testing::TestParamInfo<MaskCase>& entry) { return std::string(entry.param.Name); });

TEST_F(RagdolYaratCsTest, TwoListedContactsInOneStepFireOnce) {
  _Script->vfxListesi = {&Effect("Explosion")};
  RunFrames(1);
  // Both balls fall from the same height, inside the volume's x range and 2 m apart, so they enter
  // together without touching each other.
  DropBall(ListedLayer, -1);
  DropBall(ListedLayer, 1);
  // Ends with the first frame that sees an entry, so a count of 2 right after it proves that both
  // came in the same step.
  for (int step = 0; step < 50 && _Enters->Enters == 0; ++step) RunFrames(1);
  ASSERT_EQ(_Enters->Enters, 2) << "both entered in the same step";
  ExpectCrashed();
  // The list holds one effect and each effect kills once, so a second kill would mean that the
  // script fired twice. The later check catches a delayed one.
  EXPECT_EQ(_Engine->Kills, 1);
  RunSeconds(0.5f);
  EXPECT_EQ(_Engine->Kills, 1);
}

TEST_F(RagdolYaratCsTest, TwoEffectsAndAPlainObjectPlayBothRestartTheSoundsAndKillTheEngineOnce) {
  SceneObject& first = Effect("Explosion");
  SceneObject& plain = GetScene().CreateObject("Debris");
  // Has no particle system and starts switched off: the crash has to activate it, and it must not
  // add a kill.
  plain.SetActive(false);
  SceneObject& second = Effect("Fire");
  _Script->vfxListesi = {&first, &plain, &second};
  int healthEvents = 0;
  _Engine->OnChangeHealthAction.Add([&](float) { ++healthEvents; });
  RunFrames(1);
  ExpectUntouched();
  // Sounds already under way show the crash starts them again from the beginning.
  for (Engine::AudioSource* sound : {_Script->patlamaSes.Get(), _Script->yanmaSes.Get()}) {
    sound->Play();
    sound->SetTime(1.5f);
  }
  DropBall(ListedLayer);
  // Stops in the frame of the crash, so a restarted sound has hardly played when its time is held
  // against 0.1 s.
  for (int step = 0; step < 50 && !_Script->hasTriggered(); ++step) RunFrames(1);
  ExpectCrashed();
  EXPECT_TRUE(first.GetComponent<Engine::ParticleSystem>()->IsPlaying());
  EXPECT_TRUE(second.GetComponent<Engine::ParticleSystem>()->IsPlaying());
  EXPECT_TRUE(plain.ActiveSelf());
  for (Engine::AudioSource* sound : {_Script->patlamaSes.Get(), _Script->yanmaSes.Get()}) {
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_LT(sound->Time(), 0.1f) << "restarted";
  }
  // Only two of the three entries have particles. The second kill finds the part already dead,
  // which is why deaths and health changes stay at one.
  EXPECT_EQ(_Engine->Kills, 2) << "one kill per effect";
  EXPECT_EQ(_Engine->Deaths, 1);
  EXPECT_EQ(healthEvents, 1);
  EXPECT_TRUE(_Engine->IsDead());
  EXPECT_TRUE(_Log.Errors().empty());
}

}  // namespace
