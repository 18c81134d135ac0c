// What a crashed car shows in the developer overlay: its last contacts, and a picked panel's
// hinge and check points.

#include <cstddef>

#include <gtest/gtest.h>

#include "DamageFixture.h"
#include "Engine/Render/Gizmos.h"

using TorvanTest::DamageCar;
using TorvanTest::DamageCarSetup;

namespace {

constexpr std::size_t SphereLines = 3 * Engine::GizmoSink::SphereSegments;

class DamageGizmosTest : public TorvanTest::DamageTest {
 protected:
  // A car that hit the wall once with its diagnostics on, its bonnet still fitted.
  DamageCar Crashed() {
    AddWall();
    DamageCarSetup setup;
    setup.BonnetStrength = 1e6f;
    DamageCar car = Launch(0, 40, setup);
    car.Damage->EnableLogAndGizmo = true;
    RunSeconds(1);
    return car;
  }

  static std::size_t StoredContacts(const Torvan::VehicleDamageController& damage) {
    std::size_t stored = 0;
    for (const Torvan::GizmoData& g : damage.GizmosData()) stored += g.ContactPoint != glm::vec3(0) ? 1 : 0;
    return stored;
  }
};

}  // namespace

TEST_F(DamageGizmosTest, APickedCarShowsItsContactsAndItsPanelsHingeAndCheckPoints) {
  const DamageCar car = Crashed();
  const std::size_t contacts = StoredContacts(*car.Damage);
  ASSERT_GT(contacts, 0u);
  const std::size_t perContact = SphereLines + 2;  // sphere, normal, force
  const std::size_t bonnetLines = 1 + SphereLines;  // one hinge, one check point

  Engine::GizmoSink sink;
  Engine::CollectGizmos(GetScene(), nullptr, sink);
  EXPECT_EQ(sink.Segments().size(), 0u) << "nothing picked";

  Engine::CollectGizmos(GetScene(), car.Root, sink);
  ASSERT_EQ(sink.Segments().size(), contacts * perContact + bonnetLines) << "the car picked";
  // Objects are asked in creation order: the car (its contacts), then its bonnet.
  const Engine::GizmoSegment& hinge = sink.Segments()[contacts * perContact];
  const Engine::Transform& bonnet = car.Bonnet->GetTransform();
  const glm::vec3 anchor = bonnet.TransformPoint(car.Bonnet->Joints[0].hingeAnchor);
  EXPECT_LT(glm::length(0.5f * (hinge.From + hinge.To) - anchor), 1e-4f) << "the hinge line runs through its anchor";
  EXPECT_LT(glm::length(glm::cross(hinge.To - hinge.From, bonnet.TransformDirection({1, 0, 0}))), 1e-4f);

  car.Damage->EnableLogAndGizmo = false;
  Engine::CollectGizmos(GetScene(), car.Root, sink);
  EXPECT_EQ(sink.Segments().size(), bonnetLines) << "diagnostics off";
}
