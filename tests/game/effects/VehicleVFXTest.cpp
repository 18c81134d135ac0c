// The car's effects on a car cloned from the real templates: skid trails from the pool, ground
// particles, collision effects and the engine-damage stages.

#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/TrailRenderer.h"
#include "damage/DamageableObject.h"
#include "effects/CarVFX.h"
#include "../vehicles/CarControllerFixture.h"

namespace {

using Torvan::CarController;
using Torvan::CarVFX;

// Gives each test a spawned car with one CarVFX to examine and quiet particle systems to count in.
// Emission depends on the car being seen, so tests of emitted particles call Watch() first; tests
// that call UpdateTrail() directly can do without it.
class VehicleVFXTest : public TorvanTest::CarTest {
 protected:
  /// A camera riding behind `car`, so it is always seen.
  void Watch(CarController& car) {
    Engine::SceneObject& eye = GetScene().CreateObject("Camera", &car.GetTransform());
    // 3 m above and 9 m behind the car, in its own frame, so the view follows as it drives. The
    // position has to be set before LookAt(), which works out the direction from where the camera
    // stands.
    eye.GetTransform().SetLocalPosition({0, 3, -9});
    eye.GetTransform().LookAt(car.GetTransform().Position());
    eye.AddComponent<Engine::Camera>();
    _Eye = &eye;
  }

  // Needs an earlier Watch(), which stores the camera that is switched off here.
  void Unwatch() {
    _Eye->SetActive(false);
    RunSeconds(0.5f);  // the visibility check is not made every frame
  }

  /// A CarVFX below `car` whose skid trails live `trailTime` seconds.
  CarVFX& AddEffects(CarController& car, float trailTime = 0.5f) {
    // The template's own effects would emit alongside the ones under test.
    if (Engine::Transform* own = car.GetTransform().Find("Effects")) own->GetSceneObject().SetActive(false);
    // The trail that CarVFX clones from. It stands outside the car and is not one of the marks the
    // tests count.
    Engine::SceneObject& skid = GetScene().CreateObject("Skid");
    skid.AddComponent<Engine::TrailRenderer>()->Time = trailTime;
    // This object has the same name as the template's own effects, so it must be created after the
    // lookup above, which could otherwise find it. It stays inactive until TrailRef is set,
    // because CarVFX starts up when the object is activated.
    Engine::SceneObject& holder = GetScene().CreateObject("Effects", &car.GetTransform());
    holder.SetActive(false);
    CarVFX& vfx = *holder.AddComponent<CarVFX>();
    vfx.TrailRef = skid.GetComponent<Engine::TrailRenderer>();
    holder.SetActive(true);
    return vfx;
  }

  /// A quiet particle system that only emits when told.
  Engine::ParticleSystem& AddParticles(const char* name) {
    // With a rate of 0 and no looping, each particle counted comes from an explicit emit. The
    // start size of 3 and lifetime of 2 s differ from the values the idle test expects, so that
    // test can tell whether the emitter passed its own.
    Engine::SceneObject& o = GetScene().CreateObject(name);
    o.SetActive(false);
    auto& system = *o.AddComponent<Engine::ParticleSystem>();
    system.PlayOnAwake = false;
    system.RateOverTime = 0;
    system.Looping = false;
    system.StartSize = 3;
    system.LifetimeMin = system.LifetimeMax = 2;
    system.SimulationSpace = Engine::ParticleSpace::World;
    o.SetActive(true);
    return system;
  }

  // ActiveTrails() is indexed by wheel and holds an empty entry for a wheel that is not skidding,
  // so its size says nothing about running skids.
  static std::size_t ActiveTrailCount(const CarVFX& vfx) {
    std::size_t count = 0;
    for (const auto& trail : vfx.ActiveTrails()) count += trail ? 1 : 0;
    return count;
  }

  /// A contact at the origin with the given approach velocity against a normal along +z.
  static Engine::Collision Hit(const glm::vec3& relativeVelocity, Engine::SceneObject* other = nullptr) {
    Engine::Collision collision;
    collision.RelativeVelocity = relativeVelocity;
    // The contact point comes first, then the normal. The collision test expects the effect to be
    // moved to this point.
    collision.Contacts.push_back({{1, 2, 3}, {0, 0, 1}});
    collision.OtherObject = other;
    return collision;
  }

 private:
  Engine::SceneObject* _Eye = nullptr;
};

TEST_F(VehicleVFXTest, AHandBrakeSlideLeavesMarksThatStayTheirLifetimeAndAreReusedByTheNextSlide) {
  CarController& car = SpawnCar("hatchback");
  Watch(car);
  CarVFX& vfx = AddEffects(car);
  ASSERT_TRUE(vfx.Enabled());
  const auto slide = [&] {
    // Gets up to 50 km/h, then pulls the hand brake. Waiting ends as soon as one trail is active,
    // and the extra 0.3 s lets it lay more than one point.
    ThrottleTo(car, 50, 15);
    Driver().Set(0, 0, 1, true);
    RunUntil(1.5f, [&] { return ActiveTrailCount(vfx) > 0; });
    RunSeconds(0.3f);
  };
  slide();
  ASSERT_GT(ActiveTrailCount(vfx), 0u);
  const Engine::TrailRenderer* mark = nullptr;
  // Keeps one of the active trails to follow through release, fading and reuse. The pointer is
  // used long after the skid ends, which works only because pooled trails are switched off and not
  // destroyed.
  for (const auto& trail : vfx.ActiveTrails()) mark = trail ? trail.Get() : mark;
  EXPECT_GE(mark->Points().Size(), 2u);

  Driver().Set(0, 0, 0, false);
  // Once the brake is released the slide has up to 10 s to end. This waits only for the trails to
  // leave the wheels, not for the marks to fade.
  RunUntil(10, [&] { return ActiveTrailCount(vfx) == 0; });
  ASSERT_EQ(ActiveTrailCount(vfx), 0u);
  // The mark stays on the ground where it was laid, off the car.
  EXPECT_EQ(mark->GetTransform().Parent(), vfx.ParentForEffects());
  EXPECT_TRUE(mark->GetSceneObject().ActiveInHierarchy());
  EXPECT_GE(mark->Points().Size(), 1u);
  // Longer than the 0.5 s trail time, so the last point has expired and the trail must be back in
  // the pool, inactive.
  RunSeconds(0.6f);
  EXPECT_FALSE(mark->GetSceneObject().ActiveInHierarchy());
  const std::size_t made = vfx.TrailsMade();
  EXPECT_EQ(vfx.FreeTrailCount(), made);

  slide();
  EXPECT_EQ(vfx.TrailsMade(), made) << "the second slide takes its trails from the pool";
  EXPECT_TRUE(mark->GetSceneObject().ActiveInHierarchy());
  // Called while the car may still be sliding, so the release has to happen within the call, with
  // no frame in between.
  car.ResetVehicle();
  EXPECT_EQ(ActiveTrailCount(vfx), 0u) << "a reset releases every trail";
}

TEST_F(VehicleVFXTest, TheTrailPoolDoesNotGrowOverAHundredSkids) {
  CarController& car = SpawnCar("hatchback");
  Watch(car);
  // A trail time of 0.1 s is five frames, which falls between the shortest and the longest gap
  // used below.
  CarVFX& vfx = AddEffects(car, 0.1f);
  Torvan::Wheel& wheel = *car.Wheels[0];
  std::size_t pool = 0;
  // The gaps cycle through 1 to 7 frames, 0.02 s to 0.14 s. Short ones start a skid while older
  // marks are still fading and need another trail; long ones give marks time to return. Skid 6 is
  // the seventh and ends the first full cycle, so the pool has met every gap by then and the
  // remaining skids must not enlarge it.
  for (int skid = 0; skid < 100; ++skid) {
    vfx.UpdateTrail(wheel, true);  // the car at rest ends each skid in its next frame
    RunFrames(1 + skid % 7);       // some skids start while earlier marks still fade
    if (skid == 6) pool = vfx.TrailsMade();  // one round of every spacing
  }
  // Twice the trail time, so every mark has faded and each trail made should be free again.
  RunSeconds(0.2f);
  EXPECT_GE(pool, 2u) << "overlapping marks need trails of their own";
  EXPECT_EQ(vfx.TrailsMade(), pool);
  EXPECT_EQ(vfx.FreeTrailCount(), pool);
}

TEST_F(VehicleVFXTest, ANewTrailStartsJustAboveTheLowestPointOfTheWheel) {
  CarController& car = SpawnCar("hatchback");
  CarVFX& vfx = AddEffects(car);
  Torvan::Wheel& wheel = *car.Wheels[1];
  vfx.UpdateTrail(wheel, true);
  const Engine::TrailRenderer* trail = vfx.ActiveTrails()[1].Get();
  ASSERT_NE(trail, nullptr);
  // The wheel's centre less its radius gives its lowest point. The trail starts a small offset
  // above that, so the expected height follows the wheel's actual place on its suspension.
  const float bottom = wheel.WheelView->Position().y - wheel.Radius();
  EXPECT_NEAR(trail->GetTransform().Position().y, bottom + Torvan::VehicleVFX::OffsetHitHeightForTrail, 0.02f);
  // While a skid runs its trail hangs on the wheel and moves with it; on release it goes to
  // ParentForEffects() instead, as the slide test checks.
  EXPECT_EQ(trail->GetTransform().Parent(), &wheel.GetTransform());
}

TEST_F(VehicleVFXTest, ACarAtRestOnSpeedDependentGroundEmitsIdleParticlesOfSizeOneAndNoLifetime) {
  Engine::ParticleSystem& dust = AddParticles("Dust");
  Torvan::GroundDetection& detection = AddGroundDetection();
  // The ground configuration is filled in before the car is added, so its wheels meet the finished
  // settings from the first frame.
  detection.DefaultGroundConfig->IdleParticles = &dust;
  detection.DefaultGroundConfig->SpeedDependent = true;
  AddTestStrip();
  CarController& car = AddCar("hatchback", {0, 0.2f, 0}, {1, 0, 0, 0}, 3);
  Watch(car);
  AddEffects(car);
  RunSeconds(0.5f);  // the visibility check is not made every frame
  // This holds after half a second only because the particles live almost no time: earlier frames'
  // particles are gone and only the latest frame's remain.
  ASSERT_EQ(dust.ParticleCount(), car.Wheels.size()) << "one particle per wheel per frame";
  for (const Engine::Particle& p : dust.Particles()) {
    // Size 1 and lifetime 0 replace the system's own 3 and 2 s, so they must come from the
    // emitter, which on speed-dependent ground scales the lifetime with speed.
    EXPECT_FLOAT_EQ(p.StartSize, 1);
    EXPECT_NEAR(p.Lifetime, 0, 1e-3f);  // a settled car still creeps a hair
  }
  Unwatch();
  // With lifetimes near 0 the last particles vanish at once, so any still counted here would be
  // newly emitted.
  RunFrames(2);
  EXPECT_EQ(dust.ParticleCount(), 0u) << "nothing while the car is not seen";
}

TEST_F(VehicleVFXTest, CollisionEffectsAreSpacedByTheMinimumTimeAndChosenByLayerAndStrength) {
  CarController& car = SpawnCar("hatchback");
  Watch(car);
  CarVFX& vfx = AddEffects(car);
  Engine::ParticleSystem& sparks = AddParticles("Sparks");
  Engine::ParticleSystem& dust = AddParticles("Dust");
  vfx.DefaultCollisionParticles = &dust;
  // Sparks answer to layer 3 only (mask 1 << 3 = 8) and to strengths from 9.9 to 10.1, a narrow
  // band around the 10 m/s of the grazing hit. Anything else falls back to the default dust.
  vfx.CollisionParticlesList.push_back({&sparks, 1 << 3, 9.9f, 10.1f});
  Engine::SceneObject& wall = GetScene().CreateObject("Wall");
  wall.SetLayer(3);

  // 20 m/s at 60 degrees from the normal: the head-on part is 10 m/s.
  const glm::vec3 grazing = 20.0f * glm::vec3(std::sin(glm::radians(60.0f)), 0, std::cos(glm::radians(60.0f)));
  struct Case {
    glm::vec3 Velocity;
    Engine::SceneObject* Other;
    const Engine::ParticleSystem* Expected;
  };
  // The grazing hit on layer 3 has strength 10 and gets sparks. The same hit without an object
  // counts as layer 0, which mask 8 does not include, so it gets dust. Head-on at 20 m/s the layer
  // matches but the strength is outside the band, so dust again.
  const std::vector<Case> cases{{grazing, &wall, &sparks}, {grazing, nullptr, &dust}, {{0, 0, 20}, &wall, &dust}};
  // Speed times the z share of the direction is the part of the velocity along the +z normal used
  // by Hit(): 20 * 0.5 = 10 for the grazing case.
  for (const Case& c : cases) EXPECT_EQ(vfx.GetParticlesForCollision(c.Other ? c.Other->Layer() : 0,
                                                                      glm::length(c.Velocity) * std::abs(glm::normalize(c.Velocity).z)),
                                        c.Expected);

  RunSeconds(0.2f);
  car.CollisionAction.Invoke(car, Hit(grazing, &wall));
  EXPECT_TRUE(sparks.IsPlaying());
  EXPECT_EQ(sparks.GetTransform().Position(), glm::vec3(1, 2, 3));
  const float first = vfx.LastCollisionTime();
  RunFrames(2);  // 0.04 s later: too soon
  // This hit would choose dust, so a silent dust system shows that it was dropped. The unchanged
  // time below shows that a dropped hit does not restart the wait.
  car.CollisionAction.Invoke(car, Hit({0, 0, 20}, &wall));
  EXPECT_FALSE(dust.IsPlaying());
  EXPECT_EQ(vfx.LastCollisionTime(), first);
  RunFrames(6);  // 0.16 s after the first
  car.CollisionAction.Invoke(car, Hit({0, 0, 20}, &wall));
  EXPECT_TRUE(dust.IsPlaying());
}

TEST_F(VehicleVFXTest, ACrashIntoAWallPlaysAtMostOneEffectPerTenthOfASecond) {
  CarController& car = SpawnCar("hatchback");
  Watch(car);
  CarVFX& vfx = AddEffects(car);
  vfx.DefaultCollisionParticles = &AddParticles("Sparks");
  // A wall across the strip at an angle, so the car scrapes along it under throttle.
  Engine::SceneObject& wall = GetScene().CreateObject("Wall");
  // The 40 m wall is turned 30 degrees and so still spans about 35 m across the strip; the car
  // cannot miss it, but slides along it instead of stopping dead.
  wall.GetTransform().SetPositionAndRotation({0, 1, 30}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  wall.AddComponent<Engine::BoxCollider>()->Size = {40, 2, 1};
  Driver().Set(1, 0);
  std::vector<float> effects;
  // Returning false keeps the run going for the full 6 s; the condition is used only to look at
  // the car regularly. An effect is recognised by its changed time, and a time of 0 means that
  // none has played yet.
  RunUntil(6, [&] {
    if (vfx.LastCollisionTime() > 0 && (effects.empty() || effects.back() != vfx.LastCollisionTime())) {
      effects.push_back(vfx.LastCollisionTime());
    }
    return false;
  });
  ASSERT_GE(effects.size(), 2u) << "the crash and the scraping after it";
  for (std::size_t i = 1; i < effects.size(); ++i) EXPECT_GE(effects[i] - effects[i - 1], 0.1f - 1e-4f) << i;
}

TEST_F(VehicleVFXTest, AContactThatPersistsReplaysTheEffectOnlyWhileScraping) {
  CarController& car = SpawnCar("hatchback");
  Watch(car);
  CarVFX& vfx = AddEffects(car);
  vfx.DefaultCollisionParticles = &AddParticles("Sparks");
  Engine::SceneObject& crate = GetScene().CreateObject("Crate");
  // The crate stands well away from the car and never touches it. Its body only supplies a
  // velocity to the made-up contacts, and gravity is off so that it does not fall meanwhile.
  crate.GetTransform().SetPosition({20, 1, 0});
  crate.AddComponent<Engine::BoxCollider>();
  Engine::Rigidbody& crateBody = *crate.AddComponent<Engine::Rigidbody>();
  crateBody.UseGravity = false;
  RunSeconds(0.5f);
  const auto staysPlayed = [&](bool againstCrate, int steps) {
    int played = 0;
    for (int i = 0; i < steps; ++i) {
      const float before = vfx.LastCollisionTime();
      Engine::Collision touch = Hit({0, 0, -1});
      if (againstCrate) {
        // Copied again in every step because the car's speed changes while it rolls; a stale value
        // would look like sliding between the two.
        crateBody.SetVelocity(car.RB()->Velocity());  // riding along with the car
        touch.OtherRigidbody = &crateBody;
      }
      car.CollisionStayAction.Invoke(car, touch);
      // A stay contact that plays an effect moves LastCollisionTime, so comparing it around the
      // call counts the effects without looking at particles.
      played += vfx.LastCollisionTime() != before ? 1 : 0;
      RunFrames(1);
    }
    return played;
  };
  EXPECT_EQ(staysPlayed(false, 20), 0) << "a car at rest against a wall";
  ThrottleTo(car, 7.2f, 5);  // 2 m/s
  ASSERT_GT(car.CurrentSpeed(), 1);
  // Twenty steps of 0.02 s make 0.4 s, and 0.1 s is five steps, so effects fall on steps 0, 5, 10
  // and 15.
  EXPECT_EQ(staysPlayed(false, 20), 4) << "0.4 s of scraping a static wall, one effect per 0.1 s";
  // The car still rolls here, but its speed relative to the crate is zero, so it is relative
  // motion that counts as scraping.
  EXPECT_EQ(staysPlayed(true, 20), 0) << "a body moving with the car";
}

TEST_F(VehicleVFXTest, TheEngineDamageStagesShowByTheEngineHealth) {
  CarController& car = SpawnCar("hatchback");
  Engine::SceneObject* stages[3] = {&GetScene().CreateObject("75"), &GetScene().CreateObject("50"),
                                    &GetScene().CreateObject("25")};
  Engine::SceneObject& holder = GetScene().CreateObject("Effects", &car.GetTransform());
  holder.SetActive(false);
  CarVFX& vfx = *holder.AddComponent<CarVFX>();
  vfx.TrailRef = GetScene().CreateObject("Skid").AddComponent<Engine::TrailRenderer>();
  vfx.EngineHealth75Particles = stages[0];
  vfx.EngineHealth50Particles = stages[1];
  vfx.EngineHealth25Particles = stages[2];
  holder.SetActive(true);
  // The stage objects were created active, so activating the effects must have hidden them while
  // the engine is healthy.
  for (Engine::SceneObject* stage : stages) EXPECT_FALSE(stage->ActiveSelf());

  struct Case {
    float Health;
    bool Shown[3];
  };
  // The stages do not simply add up: below half health the first gives way to the second, while
  // the third appears beside the second. Health must fall from case to case, since only damage is
  // applied.
  const Case cases[] = {{0.6f, {true, false, false}}, {0.4f, {false, true, false}}, {0.2f, {false, true, true}}};
  Torvan::DamageableObject& engine = *car.EngineDamageableObject;
  for (const Case& c : cases) {
    // SetDamage() takes an amount, so the wanted drop is scaled by the initial health: from 100%
    // to 60% is 0.4 of it, from 60% to 40% another 0.2.
    engine.SetDamage((engine.HealthPercent() - c.Health) * engine.InitHealth());
    ASSERT_NEAR(engine.HealthPercent(), c.Health, 1e-4f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stages[i]->ActiveSelf(), c.Shown[i]) << c.Health << " stage " << i;
  }
}

TEST_F(VehicleVFXTest, ExhaustBoostAndBackfireFromTheContentTemplatesFollowTheEngine) {
  CarController& car = SpawnCar("sports");  // the car with boost
  Watch(car);
  // Clones a content template below the car and returns the particle system on its root. The
  // clones are made before the holder is activated, so CarVFX has its lists filled when it starts.
  const auto effect = [&](const char* name) {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>(std::string("templates/effects/") + name);
    EXPECT_NE(tpl, nullptr) << name;
    Engine::SceneObject* clone = GetScene().Instantiate(*tpl->Root(), &car.GetTransform());
    return clone->GetComponent<Engine::ParticleSystem>();
  };
  Engine::SceneObject& holder = GetScene().CreateObject("Effects", &car.GetTransform());
  holder.SetActive(false);
  CarVFX& vfx = *holder.AddComponent<CarVFX>();
  auto* skid = RuntimeRef().Assets().Load<Engine::Template>("templates/effects/skid_trail");
  ASSERT_NE(skid, nullptr);
  vfx.TrailRef = GetScene().Instantiate(*skid->Root())->GetComponent<Engine::TrailRenderer>();
  Engine::ParticleSystem* exhaust = effect("exhaust");
  Engine::ParticleSystem* boost = effect("boost_flame");
  Engine::ParticleSystem* backfire = effect("backfire_flash");
  vfx.ExhaustParticles = {exhaust};
  vfx.BoostParticles = {boost};
  vfx.BackFireParticles = {backfire};
  holder.SetActive(true);
  ASSERT_FALSE(vfx.TrailRef->GetSceneObject().ActiveSelf()) << "the trail template is only cloned";

  RunSeconds(0.5f);
  ASSERT_LT(car.EngineLoad(), 0.1f);
  EXPECT_EQ(exhaust->ParticleCount(), 0u) << "an idling engine";
  Driver().Set(1, 0);
  Driver().BoostHeld = true;
  std::size_t loaded = 0;
  for (int frame = 0; frame < 20; ++frame) {  // 0.4 s: no puff lives shorter
    RunFrames(1);
    // Counts the frames in which the engine load reaches the 0.1 at which exhaust starts. The
    // engine needs time to pick up, so the expected number of puffs is measured here and not fixed
    // at 20.
    loaded += car.EngineLoad() >= 0.1f ? 1 : 0;
  }
  ASSERT_GT(loaded, 0u);
  ASSERT_TRUE(car.InBoost());
  EXPECT_EQ(exhaust->ParticleCount(), loaded) << "one puff a frame under load";
  EXPECT_GE(boost->ParticleCount(), 1u);
  // Invoked directly instead of waiting for the engine to backfire; the particle is counted with
  // no frame in between, so the emit must be immediate.
  car.BackFireAction.Invoke();
  EXPECT_EQ(backfire->ParticleCount(), 1u);
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(VehicleVFXTest, WithoutAVehicleOfItsKindAboveItLogsAndSwitchesOff) {
  AddGroundDetection();
  AddFloor();
  Torvan::VehicleController& chassis = SpawnChassis({0, 1, 0});
  // The first object has no parent at all; the second sits below a plain VehicleController, which
  // is not the car that CarVFX needs. Both must end in the same message. The cast gives the list a
  // single element type, which a bare nullptr would not.
  for (Engine::SceneObject* parent : {static_cast<Engine::SceneObject*>(nullptr), &chassis.GetSceneObject()}) {
    Engine::SceneObject& o = GetScene().CreateObject("Loose", parent ? &parent->GetTransform() : nullptr);
    CarVFX& vfx = *o.AddComponent<CarVFX>();
    // The object is active when the component is added, so the search for a vehicle has already
    // run and switched the component off.
    EXPECT_FALSE(vfx.Enabled());
  }
  EXPECT_EQ(_Log.ErrorCountContaining("[Loose] VehicleVFX without VehicleController in parent"), 2u);
}

}  // namespace
