// A car's sound rig on a real car: wheel loops by ground, impacts by band, engine layers by revs.

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Engine/Scene/Scene.h"
#include "vehicles/CarSFX.h"
#include "vehicles/GroundDetection.h"

namespace {

using Engine::AudioClip;
using Engine::AudioSource;

// The rig is built in code rather than taken from a car template, so a test can compare clips and
// sources with ones it set itself. Rig has to run after SpawnCar, because its sound objects hang
// below the car.
class CarSFXTest : public TorvanTest::CarTest {
 protected:
  AudioClip* Clip(const char* name) { return RuntimeRef().Assets().Load<AudioClip>(std::string("audio/") + name); }

  // PlayOnAwake is off, so the source does not start by itself and a test that finds it playing
  // sees a sound that was asked for. The clip may be left null: the wheel and other-effects
  // sources start that way.
  AudioSource& Source(Engine::SceneObject& parent, const char* name, AudioClip* clip = nullptr) {
    Engine::SceneObject& object = GetScene().CreateObject(name, &parent.GetTransform());
    auto* source = object.AddComponent<AudioSource>();
    source->PlayOnAwake = false;
    source->Loop = true;
    source->Clip.Reset(clip);
    return *source;
  }

  /// The car with a sound rig below it, the ground's rolling clip set; one frame run so it starts.
  Torvan::CarSFX& Rig(Torvan::CarController& car) {
    // Each GroundDetection in the scene gets its clips before the rig exists. If the scene has
    // none, the loop changes nothing and the rolling and slip clips stay as they were.
    for (const auto& object : GetScene().Objects()) {
      if (auto* detection = object->GetComponent<Torvan::GroundDetection>()) {
        detection->DefaultGroundConfig->IdleAudioClip.Reset(Clip("tyre_roll"));
        detection->DefaultGroundConfig->SlipAudioClip.Reset(Clip("tyre_squeal"));
      }
    }
    Engine::SceneObject& sounds = GetScene().CreateObject("Sounds", &car.GetTransform());
    auto* sfx = sounds.AddComponent<Torvan::CarSFX>();
    sfx->WheelsEffectSourceRef.Reset(&Source(sounds, "Wheels"));
    sfx->FrictionEffectSourceRef.Reset(&Source(sounds, "Friction", Clip("scrape")));
    sfx->DefaultFrictionClip.Reset(Clip("scrape"));
    sfx->OtherEffectsSource.Reset(&Source(sounds, "Other"));
    sfx->DefaultCollisionClip.Reset(Clip("collision_thump"));
    sfx->EngineSourceRef.Reset(&Source(sounds, "Engine", Clip("engine_hum_low")));
    sfx->LowEngineClip.Reset(Clip("engine_hum_low"));
    sfx->MediumEngineClip.Reset(Clip("engine_hum"));
    sfx->HighEngineClip.Reset(Clip("engine_hum_high"));
    // The frame comes last, once every reference is set, because the rig starts in it. The engine
    // test reads the layers straight after this call without running another frame.
    RunFrames(1);
    return *sfx;
  }
};

TEST_F(CarSFXTest, FourWheelsOnOneGroundShareOneLoopThatFollowsTheSpeed) {
  Torvan::CarController& car = SpawnCar("hatchback");
  Torvan::CarSFX& sfx = Rig(car);
  car.RB()->SetVelocity(car.GetTransform().Forward() * 15.0f);
  RunFrames(2);
  ASSERT_EQ(sfx.WheelSounds().size(), 1u) << "one source per kind of ground, not per wheel";
  const AudioSource& loop = *sfx.WheelSounds().begin()->second.Source;
  EXPECT_TRUE(loop.IsPlaying());
  // The speed is set again before every frame, so drag and rolling losses cannot pull it away from
  // 15 m/s while the volume settles over 60 frames.
  for (int i = 0; i < 60; ++i) {
    car.RB()->SetVelocity(car.GetTransform().Forward() * 15.0f);
    RunFrames(1);
  }
  EXPECT_NEAR(loop.Volume, 0.5f, 0.05f) << "15 m/s of the 30 that give full volume";
  // The pitch is worked out from the volume actually reached, so its tolerance can be far tighter
  // than that of the volume. At a volume of 0.5 it is 0.7 + 0.25 = 0.95.
  EXPECT_NEAR(loop.Pitch, 0.7f + 0.5f * loop.Volume, 1e-5f);
}

TEST_F(CarSFXTest, ImpactsFindTheirBandAndDivider) {
  Torvan::CarController& car = SpawnCar("hatchback");
  Torvan::CarSFX& sfx = Rig(car);
  AudioClip* mid = Clip("collision_crunch");
  AudioClip* open = Clip("scrape");
  // An entry holds its clip, a mask of layers, and the lowest and highest speed of its band. The
  // layer is a bit in the mask, so layer 8 matches 1 << 8.
  sfx.CollisionEvents = {{Engine::Handle<AudioClip>(mid), 1 << 8, 5, 15},
                         {Engine::Handle<AudioClip>(open), 1 << 9, 5, std::numeric_limits<float>::infinity()},
                         {Engine::Handle<AudioClip>(open), 1 << 10, 5, 60}};
  struct Case {
    int Layer;
    float Speed;
    AudioClip* Clip;
    float Divider;
  };
  // A finite upper speed becomes the divider, so layer 8 at 10 gives 15. The upper end is outside
  // the band: at exactly 15 the default clip and divider 20 come back, as they do for layer 0,
  // which no entry names. An endless band keeps its own clip but also uses 20, since infinity
  // cannot serve as a divider.
  const Case cases[] = {{8, 10, mid, 15},   {8, 15, sfx.DefaultCollisionClip.Get(), 20},
                        {0, 10, sfx.DefaultCollisionClip.Get(), 20}, {9, 10, open, 20},
                        {10, 10, open, 60}};  // the play limits 60 to 40
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layer " << c.Layer << " at " << c.Speed);
    // Reset for each case, so a divider left by the case before cannot pass for this one's answer.
    float divider = 0;
    EXPECT_EQ(sfx.GetClipForCollision(c.Layer, c.Speed, divider), c.Clip);
    EXPECT_FLOAT_EQ(divider, c.Divider);
  }
}

TEST_F(CarSFXTest, TwoImpactsWithinTheWaitMakeOneSound) {
  Torvan::CarController& car = SpawnCar("hatchback");
  Engine::SceneObject& eye = GetScene().CreateObject("Eye");
  eye.GetTransform().SetPosition(car.GetTransform().Position() + glm::vec3(0, 2, -8));
  eye.AddComponent<Engine::Camera>();
  Torvan::CarSFX& sfx = Rig(car);
  RunSeconds(0.5f);  // past the first wait, and seen by the camera
  Engine::Collision hit;
  // Only the relative velocity is filled in, an impact at 10 m/s. The same hit is played twice, so
  // nothing but the time between the calls differs.
  hit.RelativeVelocity = {0, 0, -10};
  sfx.PlayCollisionSound(car, hit);
  const int first = sfx.OtherEffectsSource->OneShotCount();
  EXPECT_EQ(first, 1);
  // Much shorter than the half second run before the first impact, so the second call still falls
  // within the wait and must leave the count unchanged.
  RunSeconds(0.05f);
  sfx.PlayCollisionSound(car, hit);
  EXPECT_EQ(sfx.OtherEffectsSource->OneShotCount(), first);
}

TEST_F(CarSFXTest, ThreeEngineLayersCrossFadeByTheRevs) {
  Torvan::CarController& car = SpawnCar("hatchback");
  Torvan::CarSFX& sfx = Rig(car);
  ASSERT_EQ(sfx.EngineSources().size(), 3u);
  // One limit for each layer, rising to 1, the top of the rev range. The layers are read by index
  // in the same order: 0 is low, 1 medium and 2 high.
  EXPECT_EQ(sfx.EngineSourcesRanges(), (std::vector<float>{0.3f, 0.6f, 1.0f}));
  EXPECT_EQ(sfx.EngineSources()[2]->GetSceneObject().Name, "Engine source (2)");
  // Full throttle in first gear from rest: the revs climb through the bands in order.
  Driver().Set(1, 0);
  // -1 means not seen yet. Each time is stored at the first crossing of half volume only, and the
  // loop ends when both are known or after 6 seconds; a layer that never crosses keeps -1 and
  // fails the checks below.
  float lowFadedAt = -1, highInAt = -1, elapsed = 0;
  while (elapsed < 6 && (lowFadedAt < 0 || highInAt < 0)) {
    RunFrames(1);
    elapsed += RuntimeRef().GetTime().FixedDeltaTime;
    if (lowFadedAt < 0 && sfx.EngineSources()[0]->Volume < 0.5f) lowFadedAt = elapsed;
    if (highInAt < 0 && sfx.EngineSources()[2]->Volume > 0.5f) highInAt = elapsed;
  }
  EXPECT_GE(lowFadedAt, 0) << "the low layer fades as the revs rise";
  EXPECT_GE(highInAt, 0) << "the high layer comes in";
  const Torvan::EngineConfig& engine = car.Engine;
  // The place of the revs between the engine's minimum and maximum. The pitch follows it in a
  // straight line, so x = 0.5 should give the middle of MinEnginePitch and MaxEnginePitch.
  const float x = (car.EngineRPM() - engine.MinRPM) / (engine.MaxRPM - engine.MinRPM);
  EXPECT_NEAR(sfx.EngineSources()[1]->Pitch, sfx.MinEnginePitch + (sfx.MaxEnginePitch - sfx.MinEnginePitch) * x, 0.05f);
}

TEST_F(CarSFXTest, BelowAVehicleThatIsNoCarItSaysSoAndSwitchesOff) {
  Engine::SceneObject& vehicle = GetScene().CreateObject("Trailer");
  vehicle.AddComponent<Engine::Rigidbody>();
  // A plain VehicleController is not enough for the rig, which needs a CarController above it. It
  // must report this once and disable itself instead of failing in later frames.
  vehicle.AddComponent<Torvan::VehicleController>();
  Engine::SceneObject& sounds = GetScene().CreateObject("Sounds", &vehicle.GetTransform());
  auto* sfx = sounds.AddComponent<Torvan::CarSFX>();
  RunFrames(1);
  EXPECT_EQ(_Log.ErrorCountContaining("[Sounds] CarSFX without CarController in parent"), 1u);
  EXPECT_FALSE(sfx->Enabled());
}

}  // namespace

namespace {

TEST_F(CarSFXTest, EveryCarTemplateCarriesASoundRigThatPlaysItsEngine) {
  for (const char* name : {"hatchback", "sports", "pickup"}) {
    SCOPED_TRACE(name);
    Fresh();
    Torvan::CarController& car = SpawnCar(name);
    // Rig is not called here: the sound rig has to come with the template itself, somewhere below
    // the car's root.
    const auto* sfx = car.GetSceneObject().GetComponentInChildren<Torvan::CarSFX>();
    ASSERT_NE(sfx, nullptr);
    ASSERT_EQ(sfx->EngineSources().size(), 3u);
    // One playing layer is enough, because which of them sounds depends on the revs. An empty
    // entry counts as silent.
    const bool playing = std::any_of(sfx->EngineSources().begin(), sfx->EngineSources().end(),
                                     [](const auto& source) { return source && source->IsPlaying(); });
    EXPECT_TRUE(playing) << "an idling engine is heard";
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
  }
}

}  // namespace
