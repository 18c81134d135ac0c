/*
 * Tests how MoveRB carries a body back and forth between two end points. Mover() builds the
 * barrier with its fields set, and the tests then step frames and compare its place with values
 * worked out from a step of 0.02 s. One trip is repeated for three combinations of body kind and
 * UseRBMovePosition; the other tests cover equal end points, a parented mover, a crate in the way
 * and a missing body.
 */
#include <string>

#include <gtest/gtest.h>

#include "Engine/Core/Rotation.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "level/MoveRB.h"

namespace {

class MoveRBTest : public TorvanTest::SceneTest {
 protected:
  /// A 1 m box with a body, placed at `start`, with its mover (started on the next frame).
  Torvan::MoveRB& Mover(const glm::vec3& start, const glm::vec3& end, bool kinematic, bool useMove,
                        Engine::Transform* parent = nullptr) {
    Engine::SceneObject& barrier = GetScene().CreateObject("Barrier", parent);
    // Local, because the end points are read in the parent's space; without a parent it is the
    // same as the world position.
    barrier.GetTransform().SetLocalPosition(start);
    barrier.AddComponent<Engine::BoxCollider>();
    auto* body = barrier.AddComponent<Engine::Rigidbody>();
    body->IsKinematic = kinematic;
    // Gravity is off so that the mover alone decides where a dynamic barrier goes, its height
    // included.
    body->UseGravity = false;
    auto* mover = barrier.AddComponent<Torvan::MoveRB>();
    mover->StartPosition = start;
    mover->EndPosition = end;
    mover->UseRBMovePosition = useMove;
    return *mover;
  }
  static float X(const Torvan::MoveRB& mover) { return mover.GetTransform().Position().x; }
};

// Name ends up in the test's name, so it has to be unique and made of letters and digits.
struct MoveCase {
  const char* Name;
  bool Kinematic;
  bool UseRBMovePosition;
};

class MoveRBLegTest : public MoveRBTest, public testing::WithParamInterface<MoveCase> {};

// Relies on the mover's default speed: at 10 m/s a step covers 0.2 m and the 10 m leg takes 50
// steps. After 1 + 48 frames x is 49 * 0.2 = 9.8.
TEST_P(MoveRBLegTest, ATenMetreLegAtTenTakesOneSecondAndTurnsInTheArrivalStep) {
  const MoveCase& c = GetParam();
  Torvan::MoveRB& mover = Mover({0, 1, 0}, {10, 1, 0}, c.Kinematic, c.UseRBMovePosition);
  RunFrames(1);  // first frame: start, then one step
  EXPECT_NEAR(X(mover), 0.2f, 1e-4f);
  RunFrames(48);
  EXPECT_NEAR(X(mover), 9.8f, 1e-3f);
  EXPECT_EQ(mover.TargetPosition(), glm::vec3(10, 1, 0));
  RunFrames(1);  // 50 steps, 1 s: arrived
  EXPECT_NEAR(X(mover), 10.0f, 1e-5f);
  RunFrames(1);  // the step that finds it there turns it and moves it back at once
  EXPECT_EQ(mover.TargetPosition(), glm::vec3(0, 1, 0));
  EXPECT_NEAR(X(mover), 9.8f, 1e-3f);
  // The turning step was already the first of the way back, so 49 more make up its 50: 9.8 - 49 *
  // 0.2 = 0.
  RunFrames(49);  // back at the start after another second, then out again
  EXPECT_NEAR(X(mover), 0.0f, 1e-3f);
  RunFrames(1);
  EXPECT_EQ(mover.TargetPosition(), glm::vec3(10, 1, 0));
  EXPECT_NEAR(X(mover), 0.2f, 1e-3f);
  EXPECT_NEAR(mover.GetTransform().Position().y, 1.0f, 1e-5f);
  EXPECT_TRUE(_Log.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, MoveRBLegTest,
                         testing::Values(MoveCase{"KinematicMove", true, true}, MoveCase{"KinematicSet", true, false},
                                         MoveCase{"DynamicSet", false, false}),
                         [](const testing::TestParamInfo<MoveCase>& entry) { return std::string(entry.param.Name); });

TEST_F(MoveRBTest, EqualEndPointsKeepTheBodyStill) {
  Torvan::MoveRB& mover = Mover({2, 1, 3}, {2, 1, 3}, true, true);
  RunFrames(30);
  // Compared exactly, which also fails on NaN, the result if a direction were made by dividing by
  // the zero distance.
  EXPECT_EQ(mover.GetTransform().Position(), glm::vec3(2, 1, 3));
}

TEST_F(MoveRBTest, EndPointsOfAChildAreInItsParentsSpace) {
  Engine::SceneObject& rig = GetScene().CreateObject("Rig");
  // Moved and turned so that the two spaces can't be confused: taken as a world position, the end
  // point would be at x 0, z 4 instead of x 104, z 0.
  rig.GetTransform().SetPositionAndRotation({100, 0, 0}, Engine::Euler(0, 90, 0));
  Torvan::MoveRB& mover = Mover({0, 0, 0}, {0, 0, 4}, true, true, &rig.GetTransform());
  RunFrames(1);
  EXPECT_NEAR(glm::length(mover.GlobalStartPosition() - glm::vec3(100, 0, 0)), 0, 1e-4f);
  EXPECT_NEAR(glm::length(mover.GlobalEndPosition() - glm::vec3(104, 0, 0)), 0, 1e-4f);  // +z turned to +x
  RunFrames(9);  // ten steps of 0.2 m along the parent's +z
  EXPECT_NEAR(mover.GetTransform().Position().x, 102.0f, 1e-3f);
}

TEST_F(MoveRBTest, AKinematicBarrierPushesWhatIsInItsWay) {
  Engine::SceneObject& floor = GetScene().CreateObject("Floor");
  floor.GetTransform().SetPosition({0, -0.5f, 0});
  // The top of the floor is at -0.5 + 0.5 = 0, so the crate, centred at 0.5, starts out resting on
  // it.
  floor.AddComponent<Engine::BoxCollider>()->Size = {100, 1, 100};
  Engine::SceneObject& crate = GetScene().CreateObject("Crate");
  crate.GetTransform().SetPosition({3, 0.5f, 0});
  crate.AddComponent<Engine::BoxCollider>();
  crate.AddComponent<Engine::Rigidbody>()->SetMass(20);
  Mover({0, 0.5f, 0}, {10, 0.5f, 0}, true, true);
  RunSeconds(0.8f);
  // In 0.8 s the barrier's centre gets to about x 8, far past the crate's start at 3; the loose
  // bound only has to show that the crate was shoved along.
  EXPECT_GT(crate.GetTransform().Position().x, 4.5f);
}

TEST_F(MoveRBTest, WithoutABodyItLogsOnceAndSwitchesOff) {
  Engine::SceneObject& barrier = GetScene().CreateObject("Barrier");
  auto* mover = barrier.AddComponent<Torvan::MoveRB>();
  mover->EndPosition = {5, 0, 0};
  RunFrames(3);
  EXPECT_EQ(_Log.ErrorCountContaining("[Barrier.MoveRB] Without Rigidbody"), 1u);
  EXPECT_FALSE(mover->Enabled());
  EXPECT_EQ(barrier.GetTransform().Position(), glm::vec3(0));
}

}  // namespace
