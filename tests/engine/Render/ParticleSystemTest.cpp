/*
 * Plays particle systems in a test scene and checks how many particles live, where they are, what
 * is drawn and what is logged. The fixture adds a system that emits nothing by itself; a test sets
 * its fields, calls Play or Emit, runs frames of 0.02 s and reads the result. Emit fills the
 * system's own particles at once, while the draw list is filled as frames run, so drawing is read
 * after a frame. The last tests load their systems from scene files, where the default settings
 * apply.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Render/Material.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/Scene/Transform.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// Compares false with everything, itself included, so a plain range comparison does not catch it;
// the tests for bad settings and bad parameters rely on that.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

class ParticleSystemTest : public TorvanTest::SceneTest {
 protected:
  /// A stopped system on an active object with a quiet default: no rate, still particles that
  /// live 1 s, so each test switches on only what it checks.
  ParticleSystem& AddSystem(const glm::vec3& position = glm::vec3(0)) {
    SceneObject& o = GetScene().CreateObject("Sparks");
    // Inactive while the component is added: PlayOnAwake is on by default and has to be turned off
    // before the system wakes.
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    ParticleSystem& system = *o.AddComponent<ParticleSystem>();
    system.PlayOnAwake = false;
    system.RateOverTime = 0;
    system.LifetimeMin = system.LifetimeMax = 1;
    system.StartSpeedMin = system.StartSpeedMax = 0;
    o.SetActive(true);
    return system;
  }

  // A view of the render world's list, which frames fill anew. The tests ask for it again after
  // running frames and don't keep it.
  std::span<const ParticleDraw> Draws() { return RuntimeRef().Render().Particles(); }
};

TEST_F(ParticleSystemTest, ABurstAtTimeZeroLivesExactlyItsLifetime) {
  ParticleSystem& system = AddSystem();
  // A burst is a time in seconds and a count: 50 particles at the start.
  system.Bursts = {{0, 50}};
  system.Looping = false;
  system.Play();
  RunFrames(1);
  EXPECT_EQ(system.ParticleCount(), 50u);
  // One frame and 0.9 s make 0.92 s, still inside the lifetime; the 0.12 s further down brings it
  // to 1.04 s.
  RunSeconds(0.9f);
  EXPECT_EQ(system.ParticleCount(), 50u);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].Particles.size(), 50u);
  RunSeconds(0.12f);  // past the lifetime of 1 s
  EXPECT_EQ(system.ParticleCount(), 0u);
  // A system without live particles submits no draw at all, not an empty one.
  EXPECT_TRUE(Draws().empty());
  EXPECT_FALSE(_Log.HasError(""));
}

TEST_F(ParticleSystemTest, LoopingEmitsAtItsRateAndFiresEachBurstOncePerCycle) {
  struct Case {
    const char* Name;
    float Rate;
    std::vector<ParticleBurst> Bursts;
    // The last case adds 10 × 2.5 = 25 from the rate to three bursts of 4, at 0, 1 and 2 s.
    std::size_t Expected;  // after 2.5 s of 1 s cycles
  };
  const Case cases[] = {
      {"rate 40", 40, {}, 100},
      {"rate 7.5", 7.5f, {}, 18},              // 18.75 owed: the fraction waits for the next frame
      {"burst at 0.5 s", 0, {{0.5f, 5}}, 10},  // at 0.5 and 1.5 s; 2.5 s is not reached
      {"burst at 0 and rate", 10, {{0, 4}}, 25 + 12},
  };
  for (const Case& c : cases) {
    Restart();
    ParticleSystem& system = AddSystem();
    // Nothing dies within the 2.5 s, so the live count is the number emitted.
    system.LifetimeMin = system.LifetimeMax = 100;
    system.Duration = 1;
    system.RateOverTime = c.Rate;
    system.Bursts = c.Bursts;
    system.Play();
    RunSeconds(2.5f);
    EXPECT_EQ(system.ParticleCount(), c.Expected) << c.Name;
    EXPECT_TRUE(system.IsPlaying()) << c.Name;
  }
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingAtTheEndOfItsDuration) {
  ParticleSystem& system = AddSystem();
  system.LifetimeMin = system.LifetimeMax = 100;
  system.Duration = 1;
  system.Looping = false;
  system.RateOverTime = 20;
  system.Bursts = {{0.5f, 3}, {1.5f, 100}};  // the second lies past the duration
  system.Play();
  RunSeconds(3);
  // 20 from one second of the rate and 3 from the first burst. Had the late burst fired, there
  // would be 123.
  EXPECT_EQ(system.ParticleCount(), 23u);
  EXPECT_FALSE(system.IsPlaying());
  // Playing means still emitting, alive means particles are left; these live for 100 s.
  EXPECT_TRUE(system.IsAlive());
}

TEST_F(ParticleSystemTest, StopEndsEmissionButLiveParticlesRunOutTheirLifetime) {
  ParticleSystem& system = AddSystem();
  system.RateOverTime = 50;
  system.Play();
  RunSeconds(0.5f);
  const std::size_t alive = system.ParticleCount();
  // 25 are owed after half a second; one fewer is accepted for rounding.
  EXPECT_GE(alive, 24u);
  system.Stop();
  EXPECT_FALSE(system.IsPlaying());
  // Even the oldest particle is only about 0.9 s old after this. The next 0.7 s makes 1.1 s since
  // the stop, longer than the youngest can live.
  RunSeconds(0.4f);
  EXPECT_GT(system.ParticleCount(), 0u);
  EXPECT_LE(system.ParticleCount(), alive);
  EXPECT_TRUE(system.IsAlive());
  RunSeconds(0.7f);
  EXPECT_EQ(system.ParticleCount(), 0u);
  EXPECT_FALSE(system.IsAlive());
}

// Local particles ride along with their emitter; world ones stay where they were emitted.
TEST_F(ParticleSystemTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesFollowIt) {
  for (const ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
    Restart();
    ParticleSystem& system = AddSystem({0, 0, 0});
    system.SimulationSpace = space;
    // Emits without Play, so there is exactly one particle to follow.
    system.Emit(1);
    RunFrames(1);
    system.GetTransform().SetPosition({10, 0, 0});
    RunFrames(1);
    ASSERT_EQ(Draws().size(), 1u);
    ASSERT_EQ(Draws()[0].Particles.size(), 1u);
    const float expected = space == ParticleSpace::World ? 0 : 10;
    EXPECT_FLOAT_EQ(Draws()[0].Particles[0].Position.x, expected);
  }
}

TEST_F(ParticleSystemTest, AnEmitterMovingInWorldSpaceSpreadsItsParticlesAlongItsPath) {
  ParticleSystem& system = AddSystem({0, 0, 0});
  system.SimulationSpace = ParticleSpace::World;
  system.RateOverTime = 500;  // 10 a frame
  system.Play();
  RunFrames(1);  // the first frame after a play emits where the emitter is
  system.GetTransform().SetPosition({1, 0, 0});
  RunFrames(1);
  std::vector<float> first;
  std::vector<float> second;
  // Tells the two batches apart by age: the first has lived through one whole frame of 0.02 s
  // more, and 0.019 leaves room for rounding.
  for (const Particle& p : system.Particles()) (p.Age >= 0.019f ? first : second).push_back(p.Position.x);
  ASSERT_EQ(first.size(), 10u);
  ASSERT_EQ(second.size(), 10u);
  for (float x : first) EXPECT_FLOAT_EQ(x, 0);
  // The order of particles in the pool is not part of what is checked.
  std::sort(second.begin(), second.end());
  // The ten births divide the move from 0 to 1 evenly: 0.1, 0.2 and so on up to 1, where the
  // emitter now stands. None is at 0, where the frame before emitted.
  for (std::size_t i = 0; i < second.size(); ++i) EXPECT_NEAR(second[i], 0.1f * (i + 1), 1e-5f) << i;
}

TEST_F(ParticleSystemTest, TwoRunsWithTheSameSeedGiveTheSamePositions) {
  // Returns the particles by value, so those of the first run outlive the restart that begins the
  // second.
  const auto run = [this](std::uint64_t seed) {
    // Seeded before the system exists, so whatever it draws comes from this seed.
    Restart().GetRandom().SetSeed(seed);
    ParticleSystem& system = AddSystem();
    system.RateOverTime = 100;
    // The 60 frames last 1.2 s, so particles with short lives can die on the way and the
    // comparison takes in their removal too.
    system.LifetimeMin = 0.5f;
    system.LifetimeMax = 2;
    system.StartSpeedMin = 1;
    system.StartSpeedMax = 4;
    system.ConeAngle = 40;
    system.ShapeRadius = 0.3f;
    system.GravityModifier = 1;
    system.SimulationSpace = ParticleSpace::World;
    system.Play();
    for (int frame = 0; frame < 60; ++frame) {
      system.GetTransform().SetPosition({frame * 0.1f, 0, 0});
      RunFrames(1);
    }
    return system.Particles();
  };
  const std::vector<Particle> first = run(7);
  const std::vector<Particle> second = run(7);
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.size(), second.size());
  // Compares raw memory, which is stricter than comparing floats: 0 and -0 would differ here. The
  // sizes must be equal first, as checked above.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Particle)), 0) << "bit for bit";
  const std::vector<Particle> other = run(8);
  ASSERT_FALSE(other.empty());
  EXPECT_NE(first[0].Position, other[0].Position) << "the seed matters";
}

TEST_F(ParticleSystemTest, StartValuesStayInsideTheirRangesAndTheCone) {
  ParticleSystem& system = AddSystem();
  system.GetTransform().SetEulerAngles({0, 90, 0});  // forward is +x
  system.EmitAxis = ParticleAxis::Forward;
  system.ConeAngle = 30;
  system.StartSpeedMin = 2;
  system.StartSpeedMax = 3;
  system.LifetimeMin = 1;
  system.LifetimeMax = 2;
  system.SimulationSpace = ParticleSpace::World;
  // No frame runs after this, so the velocities and lifetimes read below are the start values,
  // untouched by motion or ageing.
  system.Emit(200);
  ASSERT_EQ(system.ParticleCount(), 200u);
  for (const Particle& p : system.Particles()) {
    const float speed = glm::length(p.Velocity);
    EXPECT_GE(speed, 2 - 1e-4f);
    EXPECT_LE(speed, 3 + 1e-4f);
    // The axis points along +x, so x over speed is the cosine of the angle to it. ConeAngle counts
    // from the axis to the side: at 30 degrees the cosine stays at or above about 0.866.
    EXPECT_GE(p.Velocity.x / speed, std::cos(glm::radians(30.0f)) - 1e-4f);
    EXPECT_GE(p.Lifetime, 1);
    EXPECT_LE(p.Lifetime, 2);
  }
}

TEST_F(ParticleSystemTest, EmitWithParametersUsesThemAndTheMaterialDrawsThem) {
  ParticleSystem& system = AddSystem({5, 0, 0});
  Material smoke;
  system.Material = &smoke;
  system.SimulationSpace = ParticleSpace::World;
  ParticleEmitParams params;
  params.Position = glm::vec3(1, 2, 3);
  params.Velocity = glm::vec3(0, 0, 10);
  params.StartSize = 0.25f;
  params.StartLifetime = 0.5f;
  params.StartColor = glm::vec4(0.5f, 0.5f, 0.5f, 1);
  system.Emit(params, 2);
  RunFrames(1);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].Material.Get(), &smoke);
  ASSERT_EQ(Draws()[0].Particles.size(), 2u);
  const BillboardInstance& drawn = Draws()[0].Particles[0];
  // One frame of motion at 10 m/s: 3 + 0.2.
  EXPECT_FLOAT_EQ(drawn.Position.z, 3 + 10 * 0.02f);
  EXPECT_FLOAT_EQ(drawn.Size, 0.25f);
  EXPECT_EQ(drawn.Color, glm::vec4(0.5f, 0.5f, 0.5f, 1));
  // 0.52 s in all, past the 0.5 s given here but short of the system's own 1 s, so the parameter's
  // lifetime must have been the one used.
  RunSeconds(0.5f);
  EXPECT_EQ(system.ParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, SizeAndColourFollowTheParticlesLife) {
  ParticleSystem& system = AddSystem();
  // Runs from 1 at birth to 3 at death and multiplies StartSize. Halfway it is 2, and 2 × 2 gives
  // the size of 4 expected below.
  system.SizeOverLifetime = Curve::Linear(0, 1, 1, 3);
  system.ColorOverLifetimeStart = glm::vec4(1);
  system.ColorOverLifetimeEnd = glm::vec4(1, 1, 1, 0);
  system.StartSize = 2;
  system.Emit(1);
  RunSeconds(0.5f);
  ASSERT_EQ(Draws().size(), 1u);
  const BillboardInstance& halfway = Draws()[0].Particles[0];
  EXPECT_NEAR(halfway.Size, 4, 1e-3f);
  EXPECT_NEAR(halfway.Color.a, 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, TheFullPoolDropsFurtherEmissions) {
  ParticleSystem& system = AddSystem();
  system.MaxParticles = 30;
  system.Bursts = {{0, 50}};
  system.Play();
  RunFrames(1);
  EXPECT_EQ(system.ParticleCount(), 30u);
  system.Emit(5);
  // The largest int must not overflow when it is added to the 30 already there.
  system.Emit(std::numeric_limits<int>::max());
  EXPECT_EQ(system.ParticleCount(), 30u);
}

// Particles are submitted every frame: the pool and the render world's list keep their storage.
TEST_F(ParticleSystemTest, SteadyEmissionReusesItsStorageFromFrameToFrame) {
  ParticleSystem& system = AddSystem();
  system.RateOverTime = 1000;
  system.LifetimeMin = system.LifetimeMax = 0.2f;
  system.Play();
  // At 1000 a second and 0.2 s of life, about 200 are alive from 0.2 s on, so the pool has reached
  // its size by now.
  RunSeconds(0.5f);  // births and deaths balance
  const float* pool = system.Pool().Age.data();
  std::vector<const BillboardInstance*> drawn;
  for (int frame = 0; frame < 6; ++frame) {
    RunFrames(1);
    ASSERT_EQ(Draws().size(), 1u);
    drawn.push_back(Draws()[0].Particles.data());
  }
  EXPECT_EQ(system.Pool().Age.data(), pool);
  // Compared with two frames back and not one, which also allows two lists used in turn. The first
  // two frames are left out of the comparison.
  for (int frame = 4; frame < 6; ++frame) EXPECT_EQ(drawn[frame], drawn[frame - 2]) << frame;
}

TEST_F(ParticleSystemTest, BadSettingsAreClampedWithOneLinePerSystem) {
  ParticleSystem& system = AddSystem();
  system.MaxParticles = -3;
  system.RateOverTime = NaN;
  system.LifetimeMin = -1;
  system.LifetimeMax = NaN;
  system.StartSize = -2;
  system.ConeAngle = 400;
  system.StartColor = glm::vec4(NaN, 2, 0.5f, 1);
  system.Bursts = {{NaN, -4}};
  // Play checks the settings itself: the line is in the log before a frame has run.
  system.Play();
  ASSERT_EQ(_Log.Errors().size(), 1u);
  const std::string& line = _Log.Errors()[0];
  // One line gathers the faults, each as the field, the value found and the value put in its
  // place.
  for (const char* part :
       {"\"Sparks\"", "MaxParticles -3 clamped to 1", "RateOverTime nan clamped to 0",
        "LifetimeMin -1 clamped to 0.001", "StartSize -2 clamped to 0", "ConeAngle 400 clamped to 180",
        "StartColor.r nan clamped to 0", "Bursts.Count -4 clamped to 0"}) {
    EXPECT_NE(line.find(part), std::string::npos) << part << " in: " << line;
  }
  // The clamped values were written back to the fields, so a second Play finds nothing to report.
  system.Stop();
  system.Play();
  RunSeconds(1);
  EXPECT_EQ(_Log.Errors().size(), 1u) << "the clamped values stay good";
}

TEST_F(ParticleSystemTest, BadEmitParametersAreRefusedWithOneLinePerSystem) {
  ParticleSystem& system = AddSystem();
  ParticleEmitParams nanPosition;
  nanPosition.Position = glm::vec3(NaN, 0, 0);
  ParticleEmitParams negativeSize;
  negativeSize.StartSize = -1;
  ParticleEmitParams infiniteLife;
  infiniteLife.StartLifetime = std::numeric_limits<float>::infinity();
  for (int frame = 0; frame < 3; ++frame) {
    // Nine refused calls in three frames, for three different reasons, still make one line. Unlike
    // settings, bad parameters are not clamped: the whole emission is dropped.
    for (const ParticleEmitParams* params : {&nanPosition, &negativeSize, &infiniteLife}) system.Emit(*params);
    RunFrames(1);
  }
  EXPECT_EQ(system.ParticleCount(), 0u);
  EXPECT_EQ(_Log.ErrorCountContaining("emission refused"), 1u);
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

TEST_F(ParticleSystemTest, ASystemFromADataFilePlaysOnAwakeAndItsChildrenWithIt) {
  WriteContent("scenes", R"({"scenes": ["crash"]})");
  WriteContent("crash", R"({"type": "Scene", "objects": [
      {"name": "Explosion", "components": [{"type": "ParticleSystem", "PlayOnAwake": false, "RateOverTime": 0,
         "Bursts": [{"Time": 0, "Count": 12}], "SimulationSpace": "World", "SizeOverLifetime": [[0, 1], [1, 0]]}],
       "children": [{"name": "Smoke", "components": [{"type": "ParticleSystem", "PlayOnAwake": false,
         "RateOverTime": 20, "EmitAxis": "Forward"}]}]},
      {"name": "Embers", "components": [{"type": "ParticleSystem", "RateOverTime": 50, "MaxParticles": 4}]}]})");
  // Restarts after the files are written, so that the new runtime reads them.
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("crash"));
  auto* explosion = GetScene().Find("Explosion")->GetComponent<ParticleSystem>();
  auto* smoke = GetScene().Find("Explosion/Smoke")->GetComponent<ParticleSystem>();
  auto* embers = GetScene().Find("Embers")->GetComponent<ParticleSystem>();
  ASSERT_TRUE(explosion && smoke && embers);
  EXPECT_EQ(explosion->SimulationSpace, ParticleSpace::World);
  EXPECT_EQ(smoke->EmitAxis, ParticleAxis::Forward);
  // Its entry leaves PlayOnAwake out, so this also checks that the default is on.
  EXPECT_TRUE(embers->IsPlaying());
  EXPECT_FALSE(explosion->IsPlaying());
  // Only the parent is played; its child system has to start with it.
  explosion->Play();
  EXPECT_TRUE(smoke->IsPlaying());
  RunSeconds(1);
  // One burst of 12, then 20 × 1 s for the smoke, and the embers held at their pool of 4. The
  // counts rely on the default lifetime and duration lasting beyond this second.
  EXPECT_EQ(explosion->ParticleCount(), 12u);
  EXPECT_EQ(smoke->ParticleCount(), 20u);
  EXPECT_EQ(embers->ParticleCount(), 4u);
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors()[0];
}

TEST_F(ParticleSystemTest, ABadValueInADataFileIsReportedOnceAsTheFileIsRead) {
  WriteContent("scenes", R"({"scenes": ["sparks"]})");
  WriteContent("sparks", R"({"type": "Scene", "objects": [
      {"name": "Sparks", "components": [{"type": "ParticleSystem", "LifetimeMin": -1}]}]})");
  Restart();
  ASSERT_TRUE(RuntimeRef().LoadScene("sparks"));
  RunSeconds(0.5f);
  // The system also plays on awake, and that must not report the value a second time.
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_NE(_Log.Errors()[0].find("sparks"), std::string::npos) << _Log.Errors()[0];
  EXPECT_NE(_Log.Errors()[0].find("LifetimeMin -1 clamped to 0.001"), std::string::npos) << _Log.Errors()[0];
  // A clamped minimum does not stop the system: it still emits at its default rate.
  EXPECT_GT(GetScene().Find("Sparks")->GetComponent<ParticleSystem>()->ParticleCount(), 0u);
}

}  // namespace
