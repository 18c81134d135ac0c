// The car whose body comes from a glTF model, on the test track: it drives and steers like the
// generated cars, and a crash dents its imported shell and tears an imported door off.

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "CarControllerFixture.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/MeshFilter.h"
#include "damage/DetachableObject.h"

namespace {

class ImportedCarTest : public TorvanTest::CarTest {
 protected:
  /// The imported car on the test track, away from its other cars, settled on its wheels.
  Torvan::CarController& SpawnOnTestTrack() {
    EXPECT_TRUE(RuntimeRef().LoadScene("testtrack"));
    RunFrames(1);
    return AddCar("imported", {-20, 0.2f, 200});
  }

  static float Heading(const Torvan::CarController& car) {
    const glm::vec3 forward = car.GetTransform().Forward();
    return glm::degrees(std::atan2(forward.x, forward.z));
  }
};

TEST_F(ImportedCarTest, AcceleratesAndSteersOnTheTestTrack) {
  Torvan::CarController& car = SpawnOnTestTrack();
  EXPECT_TRUE(car.IsDrivable());
  EXPECT_TRUE(car.VehicleIsGrounded());
  ASSERT_LT(ThrottleTo(car, 60, 12), 12) << "reaches 60 km/h as the hatchback does";
  const float before = Heading(car);
  Driver().Set(0.3f, 0, 1);
  RunSeconds(2);
  EXPECT_GT(Heading(car) - before, 25) << "turns to the right";
  EXPECT_TRUE(car.VehicleIsGrounded());
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(ImportedCarTest, ASideImpactDentsTheImportedShellAndTearsADoorOff) {
  // Struck in its left side by a heavy block, as by another car at a crossing.
  Torvan::CarController& car = SpawnOnTestTrack();
  Engine::SceneObject& block = GetScene().CreateObject("Block");
  const glm::vec3 at = car.RB()->Position();
  block.GetTransform().SetPosition({at.x - 4, 0.8f, at.z + 0.3f});
  block.AddComponent<Engine::BoxCollider>()->Size = {2, 1, 1.2f};
  auto* body = block.AddComponent<Engine::Rigidbody>();
  body->Mass = 1500;
  auto* shell = car.GetTransform().Find("Body")->GetSceneObject().GetComponent<Engine::MeshFilter>();
  ASSERT_NE(shell, nullptr);
  const std::vector<glm::vec3> original = shell->SharedMesh->Vertices;
  std::vector<Engine::Handle<Torvan::DetachableObject>> doors;
  for (const char* name : {"DoorFL", "DoorRL"}) {
    doors.emplace_back(car.GetTransform().Find(name)->GetSceneObject().GetComponent<Torvan::DetachableObject>());
  }
  RunFrames(1);
  body->SetVelocity({120 / 3.6f, 0, 0});  // a door gives way from about 110 km/h
  RunSeconds(2.5f);

  float deepest = 0;
  const std::vector<glm::vec3>& now = shell->CurrentMesh()->Vertices;
  ASSERT_EQ(now.size(), original.size());
  for (std::size_t i = 0; i < now.size(); ++i) deepest = std::max(deepest, glm::length(now[i] - original[i]));
  EXPECT_GT(deepest, 0.03f) << "the imported shell dents";
  EXPECT_TRUE(std::any_of(doors.begin(), doors.end(), [](const auto& door) { return door && door->IsDetached(); }))
      << "a door on the struck side comes off";
}

}  // namespace
