/*
 * Checks the physics world through small scenes: falling and resting bodies, raycasts, trigger and
 * collision reports, joints, terrain, mesh edits, scene limits and compound bodies whose panels
 * change. The tests place objects with the fixture's helpers, advance the simulation by steps,
 * frames or seconds, then compare transforms, report counters and the error log. Counter
 * components record what the world delivers to their object, so they have to be attached before
 * the run whose reports matter. Where a test must see a change applied without time passing, it
 * calls Flush instead of running a frame.
 */
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Physics/TerrainData.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"

using namespace Engine;

namespace {

// Counts every report its object receives.
class ReportCounter : public Component {
 public:
  int Begins = 0, Continues = 0, Ends = 0, Enters = 0, Exits = 0, Breaks = 0;
  // A full copy, since the tests read it long after the callback has returned. A later begin
  // overwrites it.
  Collision LastBegin;
  void OnCollisionBegin(const Collision& c) override {
    ++Begins;
    LastBegin = c;
  }
  void OnCollisionContinue(const Collision&) override { ++Continues; }
  void OnCollisionEnd(const Collision&) override { ++Ends; }
  void OnTriggerEnter(Collider&) override { ++Enters; }
  void OnTriggerExit(Collider&) override { ++Exits; }
  void OnJointBreak(float) override { ++Breaks; }
};

// Hears when a collision begins and ends, not while it lasts.
class BeginEndCounter : public Component {
 public:
  int Begins = 0, Ends = 0;
  void OnCollisionBegin(const Collision&) override { ++Begins; }
  void OnCollisionEnd(const Collision&) override { ++Ends; }
};

class PhysicsWorldTest : public TorvanTest::SceneTest {
 public:
  using SceneTest::RunSeconds;
  // Public, like RunSeconds, because the limit checks reach the fixture through a PhysicsWorldTest
  // reference from inside a derived test class, where C++ refuses access to protected members.
  PhysicsWorld& World() { return RuntimeRef().Physics(); }

 protected:
  SceneObject& Box(const char* name, const glm::vec3& position, const glm::vec3& size, float mass) {
    SceneObject& object = GetScene().CreateObject(name);
    object.GetTransform().SetPosition(position);
    object.AddComponent<BoxCollider>()->Size = size;
    // A mass of 0 gives a collider without a Rigidbody, which makes the object static. BodyOf must
    // not be called on such an object, as it dereferences the component it looks up.
    if (mass > 0) {
      auto* body = object.AddComponent<Rigidbody>();
      body->SetMass(mass);
    }
    return object;
  }
  // The centre at -0.5 and a height of 1 put the top face at y = 0, so a unit box rests with its
  // centre at 0.5.
  SceneObject& Floor() { return Box("Floor", {0, -0.5f, 0}, {100, 1, 100}, 0); }
  Rigidbody& BodyOf(SceneObject& object) { return *object.GetComponent<Rigidbody>(); }
};

TEST_F(PhysicsWorldTest, FreeFallOverOneSecondMatchesHalfGTSquared) {
  SceneObject& ball = GetScene().CreateObject("Ball");
  ball.GetTransform().SetPosition({0, 100, 0});
  ball.AddComponent<SphereCollider>();
  ball.AddComponent<Rigidbody>()->AngularDrag = 0;
  RunSeconds(1.0f);
  const float fallen = 100 - ball.GetTransform().Position().y;
  const float expected = 0.5f * 9.81f * 1.0f;
  // The expected fall is 4.905 m. One percent of it, about 5 cm, leaves room for the difference
  // between stepwise integration and the exact formula.
  EXPECT_NEAR(fallen, expected, expected * 0.01f);
}

TEST_F(PhysicsWorldTest, ABoxAtRestStaysAtRest) {
  Floor();
  SceneObject& box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 10);
  RunSeconds(0.5f);
  // The reference is taken after half a second, so the small shift while the box settles into its
  // contact does not count as drift.
  const glm::vec3 settled = box.GetTransform().Position();
  RunSeconds(3.0f);
  EXPECT_LT(glm::length(box.GetTransform().Position() - settled), 1e-3f);
  EXPECT_NEAR(settled.y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(BodyOf(box).Velocity()), 1e-2f);
}

TEST_F(PhysicsWorldTest, RaycastsHonourLayerMasksAndTheIgnoredBody) {
  Floor();
  SceneObject& near = Box("Near", {0, 0.5f, 5}, {1, 1, 1}, 0);
  near.SetLayer(3);
  SceneObject& body = Box("Body", {0, 0.5f, 0}, {1, 1, 1}, 5);
  struct Case {
    const char* Name;
    glm::vec3 Origin, Direction;
    std::uint32_t Mask;
    bool IgnoreBody;
    const char* Expected;  // object hit, or nullptr
    float Distance;
  };
  // Distances run to the surface, not the centre. Near has its centre at z = 5 and a half size of
  // 0.5, so a ray from z = 2 meets it after 4.5 - 2 = 2.5 m. Body's top is at y = 1, which is 2 m
  // below the ray's start at 3, and the floor is 3 m below it. Masking out layer 3 clears bit 3 of
  // the mask.
  const Case cases[] = {
      {"everything: the box at layer 3", {0, 0.5f, 2}, {0, 0, 1}, 0xffffffffu, false, "Near", 2.5f},
      {"layer 3 masked out", {0, 0.5f, 2}, {0, 0, 1}, ~(1u << 3), false, nullptr, 0},
      {"straight down onto the floor", {10, 5, 10}, {0, -1, 0}, 0xffffffffu, false, "Floor", 5},
      {"own body skipped", {0, 3, 0}, {0, -1, 0}, 0xffffffffu, true, "Floor", 3},
      {"own body hit when not skipped", {0, 3, 0}, {0, -1, 0}, 0xffffffffu, false, "Body", 2},
      {"zero direction hits nothing", {0, 3, 0}, {0, 0, 0}, 0xffffffffu, false, nullptr, 0},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool any = World().Raycast(c.Origin, c.Direction, 50, hit, c.Mask, c.IgnoreBody ? &BodyOf(body) : nullptr);
    // Has to be fatal: going on after an unexpected miss would read a collider that the ray never
    // found.
    ASSERT_EQ(any, c.Expected != nullptr) << c.Name;
    if (!any) continue;
    EXPECT_EQ(hit.HitCollider->GetSceneObject().Name, c.Expected) << c.Name;
    EXPECT_NEAR(hit.Distance, c.Distance, 0.05f) << c.Name;
  }
}

TEST_F(PhysicsWorldTest, TriggerEnterAndExitReachBothSidesOnce) {
  SceneObject& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0);
  zone.GetComponent<BoxCollider>()->IsTrigger = true;
  auto* zoneReports = zone.AddComponent<ReportCounter>();
  SceneObject& ball = GetScene().CreateObject("Ball");
  ball.GetTransform().SetPosition({0, 4, 0});
  ball.AddComponent<SphereCollider>()->Radius = 0.25f;
  ball.AddComponent<Rigidbody>();
  auto* ballReports = ball.AddComponent<ReportCounter>();
  // The zone spans y from -1 to 1. The ball touches it after falling 2.75 m, at about 0.75 s, and
  // leaves it after 5.25 m, at about 1.03 s, so two seconds cover both events with time to spare.
  RunSeconds(2.0f);  // falls through the zone and out below it
  for (const ReportCounter* r : {zoneReports, ballReports}) {
    EXPECT_EQ(r->Enters, 1);
    EXPECT_EQ(r->Exits, 1);
    // Overlapping a trigger must not also be reported as a collision.
    EXPECT_EQ(r->Begins, 0);
  }
}

TEST_F(PhysicsWorldTest, ATriggerRidingABodySeesStaticAndKinematicObjectsItMovesInto) {
  // A car's crash volume must notice a wall and a moving barrier, not only loose bodies.
  for (const bool kinematic : {false, true}) {
    SceneObject& wall = Box("Wall", {0, 1, 6}, {4, 2, 0.5f}, kinematic ? 100.0f : 0.0f);
    if (kinematic) BodyOf(wall).IsKinematic = true;
    SceneObject& car = Box("Car", {0, 1, 0}, {1, 0.5f, 2}, 100);
    BodyOf(car).UseGravity = false;
    SceneObject& front = GetScene().CreateObject("Front", &car.GetTransform());
    front.GetTransform().SetLocalPosition({0, 0, 1.5f});
    front.AddComponent<BoxCollider>()->IsTrigger = true;
    auto* reports = front.AddComponent<ReportCounter>();
    auto* bodyReports = car.AddComponent<ReportCounter>();
    RunFrames(1);
    BodyOf(car).SetVelocity({0, 0, 5});
    // At 5 m/s the car covers 4 m. Its own front face gets to z = 5, short of the wall's face at
    // 5.75, while the volume's front gets to 6, so the enter can come from the volume alone.
    RunSeconds(0.8f);  // the volume reaches the wall before the car does
    EXPECT_EQ(reports->Enters, 1) << (kinematic ? "kinematic" : "static");
    EXPECT_EQ(bodyReports->Enters, 1) << "the body the volume rides on hears it too";
    // Both objects go before the next pass, and a frame runs, so the static wall is not still
    // standing where the kinematic one is placed.
    GetScene().Destroy(wall);
    GetScene().Destroy(car);
    RunFrames(1);
  }
}

TEST_F(PhysicsWorldTest, ACollisionBeginsOnceContinuesAndEndsOnce) {
  Floor();
  SceneObject& box = Box("Box", {0, 1.0f, 0}, {1, 1, 1}, 10);
  auto* reports = box.AddComponent<ReportCounter>();
  // The box falls 0.5 m and lands after about 0.32 s, which leaves some 0.68 s of resting contact
  // to produce the continue reports.
  RunSeconds(1.0f);
  EXPECT_EQ(reports->Begins, 1);
  EXPECT_GT(reports->Continues, 10);
  EXPECT_EQ(reports->Ends, 0);
  ASSERT_FALSE(reports->LastBegin.Contacts.empty());
  EXPECT_GT(reports->LastBegin.Contacts.front().Normal.y, 0.9f) << "normal points from the floor to the box";
  EXPECT_EQ(reports->LastBegin.OtherObject->Name, "Floor");
  // Half a metre of fall: the floor comes up at about 3.1 m/s as the box sees it.
  EXPECT_GT(reports->LastBegin.RelativeVelocity.y, 2.5f) << "the floor rises towards the falling box";
  BodyOf(box).SetVelocity({0, 8, 0});
  // Launched at 8 m/s, the box is still about 2 m up after 0.3 s. It cannot land again within this
  // run, so a second begin would be an error.
  RunSeconds(0.3f);
  EXPECT_EQ(reports->Ends, 1);
  EXPECT_EQ(reports->Begins, 1);
}

// Collision records are reused from step to step; a step must not reuse those of reports that
// are still waiting for delivery.
TEST_F(PhysicsWorldTest, ReportsOfAStepNotYetDeliveredKeepTheirRecordsThroughTheNext) {
  Floor();
  SceneObject& box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 10);
  auto* reports = box.AddComponent<ReportCounter>();
  // The world is stepped directly and DeliverReports is called by hand further down, so the
  // reports of two steps wait in the queue together.
  World().FixedStep(0.02f);  // lands: a begin
  box.GetTransform().SetPosition({0, 10, 0});
  World().FixedStep(0.02f);  // gone: an end
  World().DeliverReports();
  EXPECT_EQ(reports->Begins, 1);
  EXPECT_EQ(reports->Ends, 1);
  // The begin record must still hold the first step's contacts, although a second step ran before
  // it was delivered.
  EXPECT_FALSE(reports->LastBegin.Contacts.empty());
  EXPECT_EQ(reports->LastBegin.OtherObject->Name, "Floor");
}

// Every resting contact built a continue record for both sides each step, read or not.
TEST_F(PhysicsWorldTest, OnlyObjectsWithAContinueHandlerCostAContinueRecord) {
  TypeRegistry& registry = TypeRegistry::Instance();
  // The registry is a singleton that outlives this test, so the lookup keeps a repeated run in the
  // same process from registering the name twice.
  if (!registry.Find("TestBeginEndCounter")) registry.RegisterComponent<BeginEndCounter>("TestBeginEndCounter");
  if (!registry.Find("TestReportCounter")) registry.RegisterComponent<ReportCounter>("TestReportCounter");
  Floor();
  SceneObject& quiet = Box("Quiet", {-3, 0.6f, 0}, {1, 1, 1}, 10);
  auto* quietReports = quiet.AddComponent<BeginEndCounter>();
  SceneObject& listening = Box("Listening", {3, 0.6f, 0}, {1, 1, 1}, 10);
  // Shares its object with a counter that does handle continues, to show that begins and ends
  // still reach a component without that handler.
  auto* alongside = listening.AddComponent<BeginEndCounter>();
  auto* listeningReports = listening.AddComponent<ReportCounter>();
  RunSeconds(0.5f);
  // Taken once both boxes have landed from their 0.1 m drop. From here on each step should add
  // exactly one continue.
  const int continues = listeningReports->Continues;
  for (int step = 0; step < 5; ++step) {
    // Goes through the runtime, which also delivers the reports, so the handler's own count can be
    // compared after the loop. The world's count covers one step: it reads 1 after every pass
    // instead of adding up.
    RuntimeRef().FixedStep();
    EXPECT_EQ(World().ContinueRecordsBuilt(), 1u) << "the listening box's side only, not the floor's or the quiet box's";
  }
  EXPECT_EQ(listeningReports->Continues, continues + 5);
  BodyOf(quiet).SetVelocity({0, 8, 0});
  BodyOf(listening).SetVelocity({0, 8, 0});
  RunSeconds(0.3f);
  for (const BeginEndCounter* r : {quietReports, alongside}) {
    EXPECT_EQ(r->Begins, 1);
    EXPECT_EQ(r->Ends, 1);
  }
  EXPECT_EQ(listeningReports->Begins, 1);
  EXPECT_EQ(listeningReports->Ends, 1);
}

TEST_F(PhysicsWorldTest, AnOverloadedJointIsRemovedAndReported) {
  SceneObject& anchor = Box("Anchor", {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1);
  BodyOf(anchor).IsKinematic = true;
  SceneObject& weight = Box("Weight", {0, 9, 0}, {0.5f, 0.5f, 0.5f}, 100);
  auto* joint = weight.AddComponent<ConfigurableJoint>();
  joint->ConnectedBody.Reset(&BodyOf(anchor));
  joint->BreakForce = 500;  // the 100 kg weight pulls about 981 N
  auto* reports = weight.AddComponent<ReportCounter>();
  RunSeconds(0.5f);
  EXPECT_EQ(reports->Breaks, 1);
  EXPECT_EQ(weight.GetComponent<ConfigurableJoint>(), nullptr);
  // Falling below the start height shows that the constraint itself is gone, not just the
  // component.
  EXPECT_LT(weight.GetTransform().Position().y, 9.0f);
}

TEST_F(PhysicsWorldTest, AJointWithinItsLimitHolds) {
  SceneObject& anchor = Box("Anchor", {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1);
  BodyOf(anchor).IsKinematic = true;
  SceneObject& weight = Box("Weight", {0, 9, 0}, {0.5f, 0.5f, 0.5f}, 10);
  auto* joint = weight.AddComponent<HingeJoint>();
  joint->ConnectedBody.Reset(&BodyOf(anchor));
  // The 10 kg weight pulls about 98 N, far below this limit, so the hinge must neither break nor
  // let the weight sag.
  joint->BreakForce = 5000;
  RunSeconds(1.0f);
  EXPECT_NE(weight.GetComponent<HingeJoint>(), nullptr);
  EXPECT_NEAR(weight.GetTransform().Position().y, 9.0f, 0.05f);
}

// A second runtime (a tool's, a test's) becomes the current one while the first lives on.
TEST_F(PhysicsWorldTest, BodiesCollidersAndJointsJoinTheWorldOfTheirOwnScene) {
  Runtime other;
  Floor();
  SceneObject& anchor = Box("Anchor", {0, 10, 0}, {0.5f, 0.5f, 0.5f}, 1);
  BodyOf(anchor).IsKinematic = true;
  SceneObject& weight = Box("Weight", {0, 9, 0}, {0.5f, 0.5f, 0.5f}, 10);
  weight.AddComponent<HingeJoint>()->ConnectedBody.Reset(&BodyOf(anchor));
  // Both worlds are flushed before counting, so a body queued in the wrong one would show up
  // there. The expected two are the anchor and the weight; the floor has no Rigidbody and is not
  // counted.
  World().Flush();
  other.Physics().Flush();
  EXPECT_EQ(World().BodyCount(), 2u);
  EXPECT_EQ(other.Physics().BodyCount(), 0u);
  RunSeconds(0.5f);
  EXPECT_NEAR(weight.GetTransform().Position().y, 9.0f, 0.05f);  // the hinge holds it
}

TEST_F(PhysicsWorldTest, AFastBodyDoesNotPassThroughAThinWall) {
  Box("Wall", {0, 1, 20}, {10, 4, 0.3f}, 0);
  SceneObject& bullet = Box("Bullet", {0, 1, 0}, {0.5f, 0.5f, 0.5f}, 5);
  BodyOf(bullet).UseGravity = false;
  // In a step of 0.02 s the box would travel 1.6 m, more than its own 0.5 m and the wall's 0.3 m
  // together, so checking positions step by step could miss the wall. Unhindered, it would end
  // near z = 80.
  BodyOf(bullet).SetVelocity({0, 0, 80});
  RunSeconds(1.0f);
  EXPECT_LT(bullet.GetTransform().Position().z, 20.0f);
}

TEST_F(PhysicsWorldTest, NonFiniteInputIsRefusedWithOneLine) {
  SceneObject& box = Box("Box", {0, 5, 0}, {1, 1, 1}, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One bad component is enough to spoil the whole force: a NaN that got in would spread to the
  // velocity and from there to the position.
  BodyOf(box).AddForce({nan, 0, 0});
  EXPECT_EQ(_Log.Errors().size(), 1u);
  RunFrames(2);
  EXPECT_TRUE(std::isfinite(box.GetTransform().Position().x));
}

TEST_F(PhysicsWorldTest, ABodyThatTurnsNonFiniteIsRestoredWithOneLine) {
  Floor();
  SceneObject& box = Box("Box", {0, 0.5f, 0}, {1, 1, 1}, 10);
  RunSeconds(0.5f);
  const glm::vec3 before = box.GetTransform().Position();
  // Only Bullet itself could do this; our setters refuse it.
  BodyOf(box).Native()->setLinearVelocity(btVector3(std::numeric_limits<float>::infinity(), 0, 0));
  RunFrames(1);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  EXPECT_LT(glm::length(box.GetTransform().Position() - before), 0.01f);
  // Running on shows that the restored body is sound again: had the infinite velocity survived,
  // further steps would log more errors.
  RunSeconds(0.5f);
  EXPECT_TRUE(std::isfinite(box.GetTransform().Position().x));
  EXPECT_EQ(_Log.Errors().size(), 1u);
}

TEST_F(PhysicsWorldTest, CentreOfMassMovesWithoutMovingTheObject) {
  SceneObject& box = Box("Box", {0, 5, 0}, {2, 1, 4}, 100);
  Rigidbody& body = BodyOf(box);
  // Without gravity, any movement seen below comes from the change of the centre of mass.
  body.UseGravity = false;
  RunFrames(1);
  body.SetCenterOfMass({0, -0.5f, 0.5f});
  RunFrames(1);
  // Bullet places a body's origin at its centre of mass, so moving the centre shifts the native
  // body. The object's own transform must not follow that shift.
  EXPECT_NEAR(glm::length(box.GetTransform().Position() - glm::vec3(0, 5, 0)), 0.0f, 1e-4f);
  // The object is unrotated, so the local offset adds directly: (0, 5, 0) + (0, -0.5, 0.5) = (0,
  // 4.5, 0.5).
  EXPECT_NEAR(glm::length(body.WorldCenterOfMass() - glm::vec3(0, 4.5f, 0.5f)), 0.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, AKinematicMoveCarriesTheObjectAndDoesNotSnapBack) {
  SceneObject& platform = Box("Platform", {0, 1, 0}, {2, 0.2f, 2}, 1);
  Rigidbody& body = BodyOf(platform);
  body.IsKinematic = true;
  RunFrames(1);
  body.MovePosition({3, 1, 0});
  RuntimeRef().FixedStep();
  EXPECT_EQ(platform.GetTransform().Position(), glm::vec3(3, 1, 0));
  // A second step without a new target catches a body that falls back to its earlier pose after
  // the move has been used up.
  RuntimeRef().FixedStep();
  EXPECT_EQ(platform.GetTransform().Position(), glm::vec3(3, 1, 0));
  EXPECT_FLOAT_EQ(body.Native()->getWorldTransform().getOrigin().x(), 3.0f);
}

}  // namespace

namespace {

TEST_F(PhysicsWorldTest, TerrainHeightsAndPaintedLayersLineUpWithTheGrid) {
  WriteContent("terrain/hill", R"({"type": "TerrainData", "Resolution": 11, "Size": [100, 40, 100], "Slope": 10,
    "Layers": ["asphalt", "grass"], "Paint": [{"Layer": 1, "Min": [50, 0], "Max": [100, 100]}]})");
  Restart();
  auto* data = RuntimeRef().Assets().Load<TerrainData>("terrain/hill");
  ASSERT_NE(data, nullptr);
  SceneObject& ground = GetScene().CreateObject("Ground");
  // Puts the terrain's corner at -50 on x and z. Queries on the data use local coordinates, which
  // is why 50 is added to them below, while the raycasts use world coordinates.
  ground.GetTransform().SetPosition({-50, 0, -50});
  ground.AddComponent<TerrainCollider>()->Data.Reset(data);
  const float rise = std::tan(glm::radians(10.0f));
  const struct {
    float X, Z;
    const char* Layer;
  } cases[] = {{-30, -40, "asphalt"}, {20, 0, "grass"}, {0.5f, 35, "grass"}, {-0.5f, 35, "asphalt"}};
  // The ground rises along z only: at world z = 35 it stands 85 m * tan(10°), about 15 m, high.
  // The last two cases lie half a metre either side of the paint's edge at local x = 50, so a grid
  // that is shifted or has its axes swapped would give the wrong layer.
  for (const auto& c : cases) {
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({c.X, 100, c.Z}, {0, -1, 0}, 200, hit)) << c.X << "," << c.Z;
    EXPECT_NEAR(hit.Point.y, (c.Z + 50) * rise, 0.05f) << c.X << "," << c.Z;
    EXPECT_NEAR(data->HeightAt(c.X + 50, c.Z + 50), (c.Z + 50) * rise, 0.05f);
    const std::vector<float> weights = data->LayerWeightsAt(c.X + 50, c.Z + 50);
    ASSERT_EQ(weights.size(), 2u);
    EXPECT_EQ(weights[std::string(c.Layer) == "grass" ? 1 : 0], 1.0f) << c.X << "," << c.Z;
  }
}

}  // namespace

namespace {

TEST_F(PhysicsWorldTest, AMeshColliderFollowsEditsOfItsMesh) {
  Mesh mesh;
  mesh.Vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  // Both triangles are wound so that their right-hand normal points up, towards the rays cast from
  // above.
  mesh.Triangles = {0, 2, 1, 0, 3, 2};
  SceneObject& ground = GetScene().CreateObject("Ground");
  ground.AddComponent<MeshCollider>()->SharedMesh.Reset(&mesh);
  RaycastHit hit;
  ASSERT_TRUE(World().Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_NEAR(hit.Point.y, 0.0f, 1e-3f);
  for (glm::vec3& v : mesh.Vertices) v.y += 1;  // a dent, in place
  // The vertices were edited in place and the collider still refers to the same mesh, so this call
  // announces the edit. The frame after it gives the collider the chance to pick it up before the
  // next ray.
  mesh.MarkChanged();
  RunFrames(1);
  ASSERT_TRUE(World().Raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
  EXPECT_NEAR(hit.Point.y, 1.0f, 1e-3f);
}

}  // namespace

namespace {

// One scene with its own limits. The limits text is pasted unchanged into the scene's JSON, so it
// must be a complete object.
struct LimitCase {
  const char* Limits;   // the scene file's "limits"
  int Crates;
  glm::vec3 Spacing;    // m between crates (zero: all in one spot), from (0, 0.5, 0)
  const char* Expected; // the one error line
  // Given the crates' report counters after one frame; runs on as it needs.
  std::function<void(PhysicsWorldTest&, const std::vector<ReportCounter*>&)> Check;
};

// Takes a pointer to member, so the same loop can add up whichever counter a check asks for.
int Sum(const std::vector<ReportCounter*>& reports, int ReportCounter::*count) {
  int sum = 0;
  for (const ReportCounter* r : reports) sum += r->*count;
  return sum;
}

// A thousand cars or tens of thousands of crates in one spot made a run crawl and grow to
// gigabytes: every body simulated, every overlapping pair tracked, every contact reported.
TEST_F(PhysicsWorldTest, PastALimitTheExcessIsLeftOutWithOneLine) {
  // The first case spreads the crates in x so that a ray down one column meets no other crate. In
  // the second, four pairs can give at most eight begins, and that only if both sides of each pair
  // are crates. The third starts ten crates touching the floor, so their first contacts compete
  // for three reports.
  const LimitCase cases[] = {
      {R"({"MaxRigidbodies": 3})", 6, {3, 4, 0},
       "scene limit MaxRigidbodies 3 reached: \"Crate3\" and later bodies stay still and nothing hits them. "
       "A scene file raises it: \"limits\": {\"MaxRigidbodies\": 6}",
       [](PhysicsWorldTest& t, const std::vector<ReportCounter*>& reports) {
         // Long enough for the highest simulated crate, Crate2, to fall from 8.5 to 0.5, which
         // takes about 1.3 s. Crate3 was left out and must still hang at 0.5 + 4 * 3 = 12.5.
         t.RunSeconds(2.0f);
         for (std::size_t i = 0; i < reports.size(); ++i) {
           const glm::vec3 at = reports[i]->GetTransform().Position();
           EXPECT_NEAR(at.y, i < 3 ? 0.5f : 0.5f + 4.0f * static_cast<float>(i), 0.05f) << i;
           RaycastHit hit;
           // The ray starts 30 m above the crate and is 60 m long, so even from Crate5 at 20.5 it
           // reaches the floor when the crate itself cannot be hit.
           ASSERT_TRUE(t.World().Raycast(at + glm::vec3(0, 30, 0), {0, -1, 0}, 60, hit));
           EXPECT_EQ(hit.HitCollider->GetSceneObject().Name, i < 3 ? "Crate" + std::to_string(i) : "Floor") << i;
         }
       }},
      {R"({"MaxContactPairs": 4})", 10, {0, 0, 0},
       "scene limit MaxContactPairs 4 reached: more colliders overlap; the newest pass through each other.",
       [](PhysicsWorldTest&, const std::vector<ReportCounter*>& reports) {
         // 10 crate-floor and 45 crate-crate pairs without the limit: 100 begins on the crates.
         EXPECT_LE(Sum(reports, &ReportCounter::Begins), 8);
       }},
      {R"({"MaxContactReports": 3})", 10, {3, 0, 0},
       "scene limit MaxContactReports 3 reached: the step's further collisions are not reported.",
       [](PhysicsWorldTest& t, const std::vector<ReportCounter*>& reports) {
         // Begins and continues share the one budget, so their sum is what has to match the limit
         // after the first frame.
         EXPECT_EQ(Sum(reports, &ReportCounter::Begins) + Sum(reports, &ReportCounter::Continues), 3);
         t.RunSeconds(1.0f);
         for (const ReportCounter* r : reports) EXPECT_EQ(r->Begins, 1) << "every crate begins, if later";
       }},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.Limits);
    std::string objects = R"({"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "Size": [100, 1, 100]}]})";
    for (int i = 0; i < c.Crates; ++i) {
      const glm::vec3 at = glm::vec3(0, 0.5f, 0) + c.Spacing * static_cast<float>(i);
      // The doubled braces are fmt's escape for literal JSON braces; the single pairs are filled
      // in with the index and the position.
      objects += fmt::format(R"(, {{"name": "Crate{}", "position": [{}, {}, {}], "components": [{{"type": "BoxCollider"}}, {{"type": "Rigidbody"}}]}})",
                             i, at.x, at.y, at.z);
    }
    WriteContent("scenes", R"({"scenes": ["pile"]})");
    WriteContent("pile", std::string(R"({"type": "Scene", "limits": )") + c.Limits + R"(, "objects": [)" + objects + "]}");
    Restart();
    // Clearing after the restart and before the load leaves only this scene's messages for the
    // single-error check.
    _Log.Clear();
    ASSERT_TRUE(RuntimeRef().LoadScene("pile"));
    std::vector<ReportCounter*> reports;
    // Attached after loading but before the first frame, so the counters hear the very first
    // contacts.
    for (int i = 0; i < c.Crates; ++i) reports.push_back(GetScene().Find("Crate" + std::to_string(i))->AddComponent<ReportCounter>());
    RunFrames(1);
    c.Check(*this, reports);
    ASSERT_EQ(_Log.Errors().size(), 1u) << "said once, not every step";
    EXPECT_NE(_Log.Errors()[0].find(c.Expected), std::string::npos) << _Log.Errors()[0];
  }
}

}  // namespace

namespace {

// Plain pointers into the scene, which owns the objects. First is the same collider as Boxes[0].
struct Panels {
  SceneObject* Object = nullptr;
  Rigidbody* Body = nullptr;
  BoxCollider* First = nullptr;
  std::vector<BoxCollider*> Boxes;
};

// Keeps the last continue report, to see which collider each contact names.
class LastContact : public Component {
 public:
  Collision Last;
  void OnCollisionContinue(const Collision& c) override { Last = c; }
};

// A body of six unit boxes, three by two, the first `firstWidth` wide: a car's panels.
class ReshapeTest : public PhysicsWorldTest {
 protected:
  Panels MakePanels(const glm::vec3& position, float firstWidth = 1) {
    Panels panels;
    panels.Object = &GetScene().CreateObject("Panels");
    panels.Object->GetTransform().SetPosition(position);
    for (int i = 0; i < 6; ++i) {
      SceneObject& part = GetScene().CreateObject("Panel" + std::to_string(i), &panels.Object->GetTransform());
      // The index gives column i % 3 and row i / 3. Panel0 sits at (-1, -0.5) in x and z, Panel2
      // at (1, -0.5) and Panel5 at (1, 0.5); the rays in the tests are aimed by these positions.
      part.GetTransform().SetLocalPosition({static_cast<float>(i % 3) - 1, 0, static_cast<float>(i / 3) - 0.5f});
      panels.Boxes.push_back(part.AddComponent<BoxCollider>());
    }
    panels.First = panels.Boxes.front();
    // Set before the Rigidbody is added, so a twin made with another width has that shape from the
    // start and never goes through a reshape.
    panels.First->Size.x = firstWidth;
    panels.Body = panels.Object->AddComponent<Rigidbody>();
    panels.Body->SetMass(100);
    return panels;
  }
  // Each contact lies under the panel it names, and none names `gone`.
  static void ExpectContactsUnderTheirPanels(const Collision& collision, const Collider* gone) {
    // A fatal failure here leaves this helper only; the calling test carries on.
    ASSERT_FALSE(collision.Contacts.empty());
    for (const ContactPoint& contact : collision.Contacts) {
      const Collider* named = contact.ThisCollider.Get();
      ASSERT_NE(named, nullptr);
      EXPECT_NE(named, gone);
      const glm::vec3 centre = named->GetTransform().Position();
      // Half a panel is 0.5 m, and the extra 5 cm allows for contact tolerance. A contact credited
      // to a panel on the far side of the body falls outside this range.
      EXPECT_LE(std::abs(contact.Point.x - centre.x), 0.55f) << named->GetSceneObject().Name;
      EXPECT_LE(std::abs(contact.Point.z - centre.z), 0.55f) << named->GetSceneObject().Name;
    }
  }
};

TEST_F(ReshapeTest, AReshapedChildLeavesItsBodyInTheWorldAsleepOnItsContact) {
  Floor();
  const Panels panels = MakePanels({0, 0.5f, 0});
  auto* reports = panels.Object->AddComponent<ReportCounter>();
  RunSeconds(0.5f);
  panels.Body->Sleep();
  RunFrames(1);
  ASSERT_TRUE(panels.Body->IsSleeping());
  ASSERT_EQ(reports->Begins, 1);
  // Bullet gives a body a new broadphase proxy when it is taken out of the world and added again,
  // so an unchanged id shows that it stayed in.
  const int proxy = panels.Body->Native()->getBroadphaseHandle()->getUid();
  panels.First->Size.z = 0.9f;  // the outer panel bent in by 5 cm on each side
  panels.First->MarkShapeDirty();
  RunFrames(1);
  EXPECT_TRUE(panels.Body->IsSleeping());
  EXPECT_EQ(panels.Body->Native()->getBroadphaseHandle()->getUid(), proxy)
      << "the body stayed in the world, and its pairs and contacts with it";
  EXPECT_EQ(reports->Begins, 1);
  EXPECT_EQ(reports->Ends, 0);
  RaycastHit hit;
  // Panel0 is centred at z = -0.5. At full depth it reached z = 0 and covered this ray; at 0.9 it
  // ends at -0.05, and the ray at -0.02 slips through the gap before the next row begins.
  ASSERT_TRUE(World().Raycast({-1, 5, -0.02f}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.HitCollider->GetSceneObject().Name, "Floor") << "the bent panel no longer covers its old edge";
}

TEST_F(ReshapeTest, AReshapedChildKeepsItsBodyMovingWithTheMassOfTheNewShape) {
  const Panels panels = MakePanels({0, 5, 0});
  const Panels twin = MakePanels({20, 5, 0}, 1.6f);  // built with the new shape from the start
  // With gravity off, the velocities change only if the reshape changes them.
  panels.Body->UseGravity = twin.Body->UseGravity = false;
  panels.Body->SetVelocity({3, 0, 1});
  panels.Body->SetAngularVelocity({0, 2, 0});
  RunFrames(1);
  const glm::vec3 velocity = panels.Body->Velocity();
  const glm::vec3 spin = panels.Body->AngularVelocity();
  const glm::vec3 position = panels.Object->GetTransform().Position();
  panels.First->Size.x = 1.6f;
  panels.First->MarkShapeDirty();
  // Applies the new shape without simulating a step, so the velocities can be compared for exact
  // equality.
  World().Flush();
  EXPECT_EQ(panels.Body->Velocity(), velocity);
  EXPECT_EQ(panels.Body->AngularVelocity(), spin);
  EXPECT_LT(glm::length(panels.Object->GetTransform().Position() - position), 1e-5f) << "the object stays put";
  EXPECT_LT(glm::length(panels.Body->CenterOfMass() - twin.Body->CenterOfMass()), 1e-5f);
  const glm::vec3 inertia = panels.Body->InertiaTensor();
  const glm::vec3 expected = twin.Body->InertiaTensor();
  // The tolerance is relative, 0.1 % of the twin's value, because the three axes differ in size.
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(inertia[axis], expected[axis], 1e-3f * expected[axis]) << axis;
}

// A panel torn off a body resting on a slab: the body stays in the world on the other five,
// asleep or awake as it was, and the child Bullet moved into the freed slot names its own
// collider (a sleeping pair keeps its contacts through the change).
TEST_F(ReshapeTest, ADisabledChildLeavesItsBodyInTheWorldOnTheRemainingContacts) {
  for (const bool asleep : {true, false}) {
    SCOPED_TRACE(asleep ? "asleep" : "awake");
    Restart();
    Floor();
    // The slab's top is at 0.25 + 0.25 = 0.5, exactly under the panels placed at y = 1. It is a
    // dynamic body, unlike the floor, so it can sleep or wake as well.
    SceneObject& slab = Box("Slab", {0, 0.25f, 0}, {6, 0.5f, 6}, 500);
    const Panels panels = MakePanels({0, 1, 0});
    auto* reports = panels.Object->AddComponent<ReportCounter>();
    auto* contacts = panels.Object->AddComponent<LastContact>();
    RunSeconds(0.5f);
    if (asleep) {
      // Both partners are put to sleep, since the awake slab is a moving body that could keep the
      // panels active.
      BodyOf(slab).Sleep();
      panels.Body->Sleep();
    }
    RunFrames(1);
    ASSERT_EQ(panels.Body->IsSleeping(), asleep);
    ASSERT_EQ(reports->Begins, 1);
    const int proxy = panels.Body->Native()->getBroadphaseHandle()->getUid();
    const glm::vec3 velocity = panels.Body->Velocity();
    panels.First->SetEnabled(false);
    // Takes the panel off without a step, so that the velocity must match exactly even in the
    // awake pass.
    World().Flush();
    EXPECT_EQ(panels.Body->Velocity(), velocity);
    RunFrames(1);
    EXPECT_EQ(panels.Body->IsSleeping(), asleep);
    EXPECT_EQ(panels.Body->Native()->getBroadphaseHandle()->getUid(), proxy) << "the body stayed in the world";
    EXPECT_EQ(reports->Begins, 1);
    EXPECT_EQ(reports->Ends, 0);
    ExpectContactsUnderTheirPanels(contacts->Last, panels.First);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({1, 5, 0.5f}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.HitCollider.Get(), panels.Boxes.back()) << "the last panel, now in the first slot, is hit as itself";
    // Aimed at the middle of the disabled Panel0. With that panel off the body, the ray has to go
    // on to the slab.
    ASSERT_TRUE(World().Raycast({-1, 5, -0.5f}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.HitCollider->GetSceneObject().Name, "Slab");
    panels.First->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(panels.Body->Native()->getBroadphaseHandle()->getUid(), proxy);
    EXPECT_EQ(reports->Begins, 1);
    // All six panels are back, so no collider is excluded; the check that each contact lies under
    // its named panel still applies.
    ExpectContactsUnderTheirPanels(contacts->Last, nullptr);
    ASSERT_TRUE(World().Raycast({-1, 5, -0.5f}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.HitCollider.Get(), panels.First) << "back on the body";
  }
}

// Taken off and put back in place, the body weighs up like one built with those panels.
TEST_F(ReshapeTest, AChildTakenOffAndPutBackGivesTheMassOfABodyBuiltSo) {
  const Panels panels = MakePanels({0, 5, 0});
  const Panels five = MakePanels({20, 5, 0});
  const Panels six = MakePanels({40, 5, 0});
  for (const Panels* p : {&panels, &five, &six}) p->Body->UseGravity = false;
  five.Boxes[2]->SetEnabled(false);  // never on the body
  panels.Body->SetVelocity({3, 0, 1});
  panels.Body->SetAngularVelocity({0, 2, 0});
  RunFrames(1);
  // Reads the body's mass properties at the time of the call, so the same comparison serves after
  // the removal and again after the return.
  const auto expectSameMass = [&](const Panels& twin) {
    EXPECT_LT(glm::length(panels.Body->CenterOfMass() - twin.Body->CenterOfMass()), 1e-5f);
    const glm::vec3 inertia = panels.Body->InertiaTensor();
    const glm::vec3 expected = twin.Body->InertiaTensor();
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(inertia[axis], expected[axis], 1e-3f * expected[axis]) << axis;
  };
  const glm::vec3 velocity = panels.Body->Velocity();
  const glm::vec3 spin = panels.Body->AngularVelocity();
  const glm::vec3 position = panels.Object->GetTransform().Position();
  // Panel2 sits at (1, -0.5) in x and z. With five equal panels left, the centre of mass moves to
  // (-0.2, 0.1), so the body's native origin shifts while the object has to stay where it is.
  panels.Boxes[2]->SetEnabled(false);
  World().Flush();
  EXPECT_EQ(panels.Body->Velocity(), velocity);
  EXPECT_EQ(panels.Body->AngularVelocity(), spin);
  EXPECT_LT(glm::length(panels.Object->GetTransform().Position() - position), 1e-5f) << "the object stays put";
  expectSameMass(five);
  panels.Boxes[2]->SetEnabled(true);
  World().Flush();
  // Compares with a body that never lost a panel, which would reveal any error left behind by the
  // removal and the return.
  expectSameMass(six);
}

}  // namespace
