/*
 * Follows a detachable part through its states: fitted to the car's body, loose on a hinge with a
 * rigid body of its own, and torn off as a free object. Tests make a car and a flap, run a frame,
 * loosen the part by hits or SetAsLoose, then step the scene and look at its body, hinge, parent
 * and the collisions it reports. Other tests cover the seeded choice of hinge, faulty hinge data
 * and the wheels' treatment of a loose panel. The fixture's pointers refer to the car, flap and
 * floor made last.
 */
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Data/Asset.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/DetachableObjectHost.h"
#include "vehicles/VehicleController.h"
#include "game/vehicles/VehicleFixture.h"

using Torvan::DetachableObject;
using Torvan::PartJoint;

namespace {

// Stands in for the vehicle's damage controller: counts what a loose part hands it.
class RecordingHost : public Engine::Component, public Torvan::IDetachableObjectHost {
 public:
  int FirstContacts = 0;
  int StayContacts = 0;
  // The conditional yields the counter itself, so the increment lands on one of the two fields.
  void OnCollision(const Engine::Collision& /*collision*/, bool fromStayCollistion) override {
    ++(fromStayCollistion ? StayContacts : FirstContacts);
  }
};

// A floating 2 × 1 × 4 m car body (gravity off) at 3 m with a damage host, and a flap on its
// underside hinged about x at its front edge, so gravity swings a loose flap down.
class DetachableObjectTest : public TorvanTest::SceneTest {
 protected:
  Engine::Rigidbody* CarBody = nullptr;
  RecordingHost* Host = nullptr;
  Torvan::VehicleController* Vehicle = nullptr;
  Engine::SceneObject* Floor = nullptr;
  Engine::SceneObject* Flap = nullptr;
  int FlapHitsReported = 0;  // vehicle collision events of the flap's own collider

  Engine::SceneObject& MakeCar(const glm::vec3& position = {0, 3, 0}) {
    Engine::SceneObject& car = GetScene().CreateObject("Car");
    // Activation comes at the end, after the COM child, the body, the host and the vehicle's
    // fields are in place.
    car.SetActive(false);  // the vehicle is created once its COM is set
    car.GetTransform().SetPosition(position);
    GetScene().CreateObject("COM", &car.GetTransform());
    CarBody = car.AddComponent<Engine::Rigidbody>();
    CarBody->UseGravity = false;
    CarBody->SetMass(1000);
    car.AddComponent<Engine::BoxCollider>()->Size = {2, 1, 4};
    Host = car.AddComponent<RecordingHost>();
    Vehicle = car.AddComponent<Torvan::VehicleController>();
    Vehicle->COM = car.GetTransform().Find("COM");
    // Flap is read when a collision arrives, not when the handler is added, so the flap may be
    // made after the car. An event counts by its first contact alone; the checks before that skip
    // events without contacts or without a collider on this side.
    Vehicle->CollisionAction.Add([this](Torvan::VehicleController&, const Engine::Collision& collision) {
      if (!collision.Contacts.empty() && collision.Contacts[0].ThisCollider &&
          &collision.Contacts[0].ThisCollider->GetSceneObject() == Flap) {
        ++FlapHitsReported;
      }
    });
    car.SetActive(true);
    return car;
  }

  static PartJoint FrontEdgeHinge() {
    PartJoint joint;
    // Half of the flap's 1 m length, so the hinge sits on its front edge.
    joint.hingeAnchor = {0, 0, 0.5f};
    joint.hingeAxis = {1, 0, 0};
    return joint;
  }

  DetachableObject& MakeFlap(Engine::SceneObject& car, std::vector<PartJoint> joints = {FrontEdgeHinge()}) {
    Engine::SceneObject& flap = GetScene().CreateObject("Flap", &car.GetTransform());
    Flap = &flap;
    // The car's underside is at -0.5 and the flap's top at -0.575, which leaves 7.5 cm between the
    // two colliders.
    flap.GetTransform().SetLocalPosition({0, -0.6f, 0});
    flap.AddComponent<Engine::BoxCollider>()->Size = {1, 0.05f, 1};
    auto* part = flap.AddComponent<DetachableObject>();
    part->Mass = 5;
    // High enough that the hinge holds unless a test lowers it or tears the part off another way.
    part->BreakForce = 1e6f;
    part->Joints = std::move(joints);
    return *part;
  }

  // A static floor whose top is at 2 m: under the car's 2.5 m underside, above a hanging flap.
  void MakeFloor() {
    // The fitted flap is at y 2.4. Hanging from its front edge it would reach 1 m down to 1.4,
    // below the floor's top at 2, so a loose flap is bound to hit the floor.
    Floor = &GetScene().CreateObject("Floor");
    Floor->GetTransform().SetPosition({0, 1.5f, 0});
    Floor->AddComponent<Engine::BoxCollider>()->Size = {20, 1, 20};
  }

  float FlapY(const DetachableObject& part) { return part.GetTransform().Position().y; }
};

}  // namespace

TEST_F(DetachableObjectTest, ImpactsBelowTheStrengthKeepThePartFitted) {
  struct Case {
    const char* Name;
    float LooseForce;
    bool UseLoseHealth;
    std::vector<float> Hits;
    bool ExpectLoose;
  };
  // With UseLoseHealth the hits add up: 4 + 4 = 8 stays under 10, and another 3 makes 11. Without
  // it each hit is measured alone, so 4, 4 and 9 leave the part fitted although they total 17,
  // while a single 10 reaches the limit.
  const Case cases[] = {
      {"worn down 4 + 4 stays", 10, true, {4, 4}, false},
      {"worn down 4 + 4 + 3 comes loose", 10, true, {4, 4, 3}, true},
      {"single hits below the strength stay", 10, false, {4, 4, 9}, false},
      {"one hit at the strength comes loose", 10, false, {10}, true},
      {"negative strength never comes loose", -1, true, {1000}, false},
      {"zero strength is loose from its first frame", 0, true, {}, true},
  };
  for (const Case& c : cases) {
    Engine::SceneObject& car = MakeCar();
    DetachableObject& part = MakeFlap(car);
    part.LooseForce = c.LooseForce;
    part.UseLoseHealth = c.UseLoseHealth;
    // One frame before the hits, so that a part with zero strength has had its first frame; that
    // case has no hits at all.
    RunFrames(1);
    for (float hit : c.Hits) part.SetDamageForce(hit);
    EXPECT_EQ(part.IsLoose(), c.ExpectLoose) << c.Name;
    // The rigid body and the hinge exist for a loose part and are absent on a fitted one.
    EXPECT_EQ(part.RB() != nullptr, c.ExpectLoose) << c.Name;
    EXPECT_EQ(part.Hinge() != nullptr, c.ExpectLoose) << c.Name;
    // Fitted, the flap's collider is part of the car's body.
    auto* collider = part.GetComponent<Engine::BoxCollider>();
    EXPECT_EQ(collider->AttachedRigidbody() == CarBody, !c.ExpectLoose) << c.Name;
    // The flap is still the car's child here, loose or not, so it goes with the car and the next
    // case starts in an empty space.
    GetScene().DestroyImmediate(car);
  }
  EXPECT_TRUE(_Log.Errors().empty());
}

TEST_F(DetachableObjectTest, ALoosePartSwingsOnOneHingeAsTheBodyAccelerates) {
  Engine::SceneObject& car = MakeCar();
  // A door on the right side, hinged upright at its front edge: a hard pull to the left flings it
  // open.
  PartJoint frontEdge;
  frontEdge.hingeAnchor = {0, 0, 0.6f};
  frontEdge.hingeAxis = {0, 1, 0};
  DetachableObject& door = MakeFlap(car, {frontEdge});
  // The body's side is at x 1 and the door's inner face at 1.1 - 0.05 = 1.05, so the door can
  // swing without starting in contact.
  door.GetTransform().SetLocalPosition({1.1f, 0, 0});
  auto* doorShape = door.GetComponent<Engine::BoxCollider>();
  doorShape->Size = {0.1f, 0.8f, 1.2f};
  // The collider already had the flap's size, so the new one has to be announced before the shape
  // is rebuilt.
  doorShape->MarkShapeDirty();
  // A damageable child, there to show when the part's children are killed.
  auto& lamp = GetScene().CreateObject("Lamp", &door.GetTransform()).AddComponent<Torvan::DamageableObject>()->GetSceneObject();
  int lampDeaths = 0;
  lamp.GetComponent<Torvan::DamageableObject>()->OnDeathAction.Add([&] { ++lampDeaths; });
  RunFrames(1);

  door.SetAsLoose();
  ASSERT_NE(door.Hinge(), nullptr);
  EXPECT_EQ(door.GetSceneObject().GetComponents<Engine::HingeJoint>().size(), 1u);
  EXPECT_EQ(door.Hinge()->ConnectedBody.Get(), CarBody);
  // 1000 kg less the part's 5 kg.
  EXPECT_FLOAT_EQ(CarBody->Mass, 995) << "the part's mass leaves the car's body";
  EXPECT_EQ(door.GetComponent<Engine::BoxCollider>()->AttachedRigidbody(), door.RB());
  EXPECT_EQ(lampDeaths, 0) << "children die at the next frame, not in the impact";

  RunFrames(1);
  EXPECT_EQ(lampDeaths, 1);
  EXPECT_TRUE(door.ChildsIsDestroyed());
  // Taken after the first loose frame, so the later comparison measures the swing and not the
  // hinge's starting angle.
  const float restAngle = door.Hinge()->Angle();
  for (int i = 0; i < 50; ++i) {
    // Acceleration mode ignores mass. The force is applied anew before each of the 50 frames,
    // since it lasts for a single step; at 0.02 s a frame that is one second of pull.
    CarBody->AddForce({-8, 0, 0}, Engine::ForceMode::Acceleration);
    RunFrames(1);
  }
  ASSERT_NE(door.Hinge(), nullptr);
  EXPECT_GT(std::abs(door.Hinge()->Angle() - restAngle), 10.0f);
  EXPECT_FALSE(door.IsDetached());
  // Loose is not detached: the door stays the car's child while its hinge holds.
  EXPECT_EQ(door.GetTransform().Parent(), &car.GetTransform());
  EXPECT_EQ(lampDeaths, 1);
}

TEST_F(DetachableObjectTest, ALoosePartHandsItsCollisionsToTheVehicle) {
  MakeFloor();
  DetachableObject& flap = MakeFlap(MakeCar());
  RunFrames(1);
  flap.SetAsLoose();
  RunSeconds(1.5f);
  EXPECT_FALSE(flap.IsDetached());
  EXPECT_GT(Host->FirstContacts, 0) << "the swinging flap hit the floor";
  // Just the beginning of a contact is handed on; the flap lying against the floor must not reach
  // the host as a stay contact.
  EXPECT_EQ(Host->StayContacts, 0);
  EXPECT_GT(FlapHitsReported, 0);
}

TEST_F(DetachableObjectTest, ATornOffPartFallsFreeAndNoLongerReportsToTheVehicle) {
  struct Case {
    const char* Name;
    float BreakForce;
    void (*Tear)(DetachableObject& part);
  };
  // Three ways to lose the hinge. A limit of 1 is far below the load of a 5 kg flap swinging under
  // gravity, so the joint breaks by itself. The other two keep the limit at 1e6 and remove the
  // hinge component or move the part's body 3 m away, which the part has to notice on its own.
  const Case cases[] = {
      {"hinge overloaded", 1, [](DetachableObject&) {}},
      {"hinge gone", 1e6f, [](DetachableObject& part) { part.GetScene().DestroyImmediate(*part.Hinge()); }},
      {"hinge drifted", 1e6f,
       [](DetachableObject& part) {
         part.RB()->SetPosition(part.RB()->Position() + glm::vec3(3, 0, 0));
       }},
  };
  for (const Case& c : cases) {
    MakeFloor();
    Engine::SceneObject& car = MakeCar();
    DetachableObject& flap = MakeFlap(car);
    flap.BreakForce = c.BreakForce;
    RunFrames(1);
    flap.SetAsLoose();
    c.Tear(flap);
    // Leaves the physics a step to break the hinge and the part a frame to react.
    RunFrames(2);
    ASSERT_TRUE(flap.IsDetached()) << c.Name;
    // A detached part switches itself off, leaves the car's hierarchy and keeps no hinge component
    // behind.
    EXPECT_FALSE(flap.Enabled()) << c.Name;
    EXPECT_EQ(flap.GetTransform().Parent(), nullptr) << c.Name;
    EXPECT_EQ(flap.Hinge(), nullptr) << c.Name;
    EXPECT_EQ(flap.GetComponent<Engine::HingeJoint>(), nullptr) << c.Name;

    const float tornOffAt = FlapY(flap);
    // Cleared after the tear, so contacts made while the flap was still hinged do not count
    // against it.
    Host->FirstContacts = 0;
    FlapHitsReported = 0;
    RunSeconds(1.5f);
    // The flap starts near 2.4 and comes to rest at about 2.03 on the floor, so a drop of more
    // than 0.2 m is within reach.
    EXPECT_LT(FlapY(flap), tornOffAt - 0.2f) << c.Name << ": it falls onto the floor";
    EXPECT_EQ(Host->FirstContacts, 0) << c.Name;
    EXPECT_EQ(FlapHitsReported, 0) << c.Name;
    GetScene().DestroyImmediate(car);
    // No longer a child of the car, the flap has to be destroyed separately.
    GetScene().DestroyImmediate(flap.GetSceneObject());
    GetScene().DestroyImmediate(*Floor);
  }
}

TEST_F(DetachableObjectTest, AirflowTearsThePartOffAfterDetachTimeAboveSpeed) {
  PartJoint airflow = FrontEdgeHinge();
  airflow.UseDetachSpeed = true;
  airflow.maxDetachSpeed = 30;
  airflow.DetachTime = 2;
  airflow.springForce = 1;
  airflow.springForceMaxSpeed = 50;
  airflow.springTargetPositionMaxSpeed = 40;
  DetachableObject& flap = MakeFlap(MakeCar(), {airflow});
  // The hinge is 1.1 m below the car's underside and the flap reaches 1 m from it, so even
  // pointing straight up it stops 10 cm short.
  flap.GetTransform().SetLocalPosition({0, -1.6f, 0});  // swung either way, it stays clear of the body
  RuntimeRef().Physics().Settings.Gravity = glm::vec3(0);  // nothing but speed pulls on it
  RunFrames(1);
  flap.SetAsLoose();
  // Sets the car's velocity again before each frame so that the flap's pull cannot slow it. Adding
  // 0.5 rounds to whole frames: 1.5 s is 75 frames, and 1.9 s is 95 even if the division falls
  // slightly short.
  auto drive = [&](float speed, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
      CarBody->SetVelocity({0, 0, speed});
      RunFrames(1);
    }
  };
  drive(35, 1.5f);
  EXPECT_TRUE(flap.Hinge()->UseSpring);
  // 35 m/s is past maxDetachSpeed of 30, so spring and target have reached their full-speed values
  // of 50 and 40.
  EXPECT_FLOAT_EQ(flap.Hinge()->Spring.Spring, 50) << "full airflow above maxDetachSpeed";
  EXPECT_FLOAT_EQ(flap.Hinge()->Spring.TargetPosition, 40);
  drive(20, 0.02f);
  EXPECT_EQ(flap.DetachTimer(), 0) << "one frame below the speed restarts the count";
  // 1.9 s stays under DetachTime of 2, and the next 0.2 s passes it. Had the slow frame not
  // restarted the count, 1.5 + 1.9 = 3.4 s would have torn the flap off already.
  drive(35, 1.9f);
  ASSERT_FALSE(flap.IsDetached());
  drive(35, 0.2f);
  ASSERT_TRUE(flap.IsDetached());
  EXPECT_NEAR(flap.RB()->Velocity().z, 17.5f, 1.0f) << "torn off at 35 m/s, the part keeps half of it";
}

TEST_F(DetachableObjectTest, TheSameSeedPicksTheSameHinge) {
  PartJoint left = FrontEdgeHinge();
  PartJoint right = FrontEdgeHinge();
  right.hingeAnchor = {0, 0, -0.5f};
  auto picks = [&] {
    std::vector<float> chosen;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
      // Seeded immediately before the car is built, so each pick depends on the seed and not on
      // the picks before it.
      RuntimeRef().GetRandom().SetSeed(seed);
      Engine::SceneObject& car = MakeCar();
      DetachableObject& flap = MakeFlap(car, {left, right});
      flap.SetAsLoose();
      // The two set-ups differ in the anchor's z alone, 0.5 or -0.5, which is enough to tell them
      // apart.
      chosen.push_back(flap.chosenJoint().hingeAnchor.z);
      GetScene().DestroyImmediate(car);
    }
    return chosen;
  };
  const std::vector<float> first = picks();
  // The second run goes through the same 16 seeds and must give the same sequence.
  EXPECT_EQ(picks(), first);
  EXPECT_EQ(std::set<float>(first.begin(), first.end()).size(), 2u) << "either set-up can be chosen";
}

TEST_F(DetachableObjectTest, AZeroHingeAxisIsOneErrorAndThePartStaysFitted) {
  PartJoint broken = FrontEdgeHinge();
  broken.hingeAxis = glm::vec3(0);
  // The first set-up is valid, yet one bad entry keeps the whole part fitted, whichever hinge
  // would have been picked.
  DetachableObject& flap = MakeFlap(MakeCar(), {FrontEdgeHinge(), broken});
  RunFrames(1);
  // A strong hit and a direct call both try to loosen the part; together with the frames around
  // them they may log one error in total.
  flap.SetDamageForce(100);
  flap.SetAsLoose();
  RunFrames(1);
  EXPECT_FALSE(flap.IsLoose());
  EXPECT_EQ(flap.RB(), nullptr);
  ASSERT_EQ(_Log.Errors().size(), 1u);
  EXPECT_TRUE(_Log.HasError("Joints[1].hingeAxis is zero"));
}

TEST_F(DetachableObjectTest, HingeSetUpsReadFromDataAndABadOneIsSaidOnce) {
  WriteContent("door", R"({"type": "Template", "root": {"name": "Door", "components": [
      {"type": "DetachableObject", "Mass": 2, "LooseForce": 5, "UseLoseHealth": false,
       "DamageCheckPoints": [[0, 0, 1], [0, 0, -1]],
       "Joints": [{"hingeAnchor": [0, 0, 0.5], "hingeAxis": [0, 1, 0], "useLimits": true, "maxLimit": 80,
                   "UseDetachSpeed": true, "springForceMaxSpeed": 9, "maxDetachSpeed": 30,
                   "carDirection": -1, "DetachTime": 3},
                  {"hingeAxis": [0, 0, 0]}]}]}})");
  // The template is written before the restart and loaded after it, through the new runtime's
  // assets.
  Restart();
  auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("door");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(_Log.ErrorCountContaining("Joints[1].hingeAxis is zero"), 1u);
  const auto* part = tpl->Root()->GetComponent<DetachableObject>();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->Mass, 2.0f);
  EXPECT_FALSE(part->UseLoseHealth);
  EXPECT_EQ(part->DamageCheckPoints.size(), 2u);
  // The faulty second entry is reported but not dropped, so indices still match the data.
  ASSERT_EQ(part->Joints.size(), 2u);
  const PartJoint& joint = part->Joints[0];
  EXPECT_EQ(joint.hingeAxis, glm::vec3(0, 1, 0));
  EXPECT_TRUE(joint.useLimits && joint.UseDetachSpeed);
  EXPECT_EQ(joint.maxLimit, 80.0f);
  EXPECT_EQ(joint.springForceMaxSpeed, 9.0f);
  EXPECT_EQ(joint.carDirection, -1);
  EXPECT_EQ(joint.DetachTime, 3.0f);
}

using DetachableObjectOnChassisTest = TorvanTest::VehicleTest;

TEST_F(DetachableObjectOnChassisTest, TheWheelsDoNotTakeAHangingPanelForGround) {
  AddGroundDetection();
  AddFloor();
  Torvan::VehicleController& chassis = SpawnChassis({0, 0.5f, 0});
  Engine::SceneObject& panel = GetScene().CreateObject("Bumper", &chassis.GetTransform());
  // The panel sits across the rear of the chassis, hinged upright at one end: 0.8 is half its 1.6
  // m width.
  panel.GetTransform().SetLocalPosition({0, 0.4f, -2.2f});
  panel.AddComponent<Engine::BoxCollider>()->Size = {1.6f, 0.3f, 0.1f};
  auto* part = panel.AddComponent<DetachableObject>();
  PartJoint side;
  side.hingeAnchor = {0.8f, 0, 0};
  side.hingeAxis = {0, 1, 0};
  part->Joints = {side};
  RunFrames(1);
  part->SetAsLoose();
  ASSERT_NE(part->RB(), nullptr);
  // Once loose, the panel has a rigid body of its own and no longer counts as part of the chassis,
  // so each wheel has to be told to ignore that new body.
  for (Torvan::Wheel* wheel : WheelsOf(chassis)) EXPECT_TRUE(wheel->WheelCollider()->IsIgnoring(*part->RB()));
}
