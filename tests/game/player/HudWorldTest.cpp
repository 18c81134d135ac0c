/*
 * Runs dashboards and fading world labels in a headless scene and checks their state after
 * simulated time. The dashboard test drives a car, then compares needle rotations with NeedleAngle
 * fed from the same car's speed and revs. The label tests drop a ball through a trigger and time
 * the fade frame by frame. Engine handles stand in for pointers wherever an object is expected to
 * destroy itself during the test.
 */
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "Engine/Physics/Collider.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Render/RenderWorld.h"
#include "HudFixture.h"
#include "player/DashboardInsideCar.h"
#include "player/DisappearingText.h"

namespace {

using Torvan::DashboardInsideCar;
using Torvan::DisappearingText;
using HudWorldTest = TorvanTest::HudTest;

// Valid for a pure z rotation, where q.z and q.w are the sine and cosine of half the angle. A
// quaternion and its negative are the same rotation but give results 360 apart, 240 or -120 for
// instance, so compare through Wrapped.
float AboutZ(const Engine::Transform& t) {
  const glm::quat q = t.LocalRotation();
  return glm::degrees(2.0f * std::atan2(q.z, q.w));
}
// Folds a difference into -180 to 180, so 359.98 becomes -0.02 and passes a near-zero check.
float Wrapped(float degrees) { return std::remainder(degrees, 360.0f); }

TEST_F(HudWorldTest, TheSportsCarDashboardNeedlesFollowSpeedAndRevsUntilItBreaks) {
  Torvan::CarController& car = SpawnCar("sports");
  auto* dash = car.GetComponentInChildren<DashboardInsideCar>();
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->Car(), &car);
  Driver().Set(1, 0);
  RunSeconds(3);
  const float speed = DashboardInsideCar::NeedleAngle(car.CurrentSpeed(), dash->MaxSpeed, dash->MinSpeedAngle, dash->MaxSpeedAngle);
  const float revs = DashboardInsideCar::NeedleAngle(car.EngineRPM(), car.Engine.MaxRPM, dash->MinRPMAngle, dash->MaxRPMAngle);
  EXPECT_NEAR(Wrapped(AboutZ(*dash->SpeedArrow) - speed), 0, 0.05f);
  EXPECT_NEAR(Wrapped(AboutZ(*dash->RPMArrow) - revs), 0, 0.05f);
  EXPECT_NE(Wrapped(speed - dash->MinSpeedAngle), 0) << "the car is moving";

  dash->Kill();
  const float frozen = AboutZ(*dash->SpeedArrow);
  RunSeconds(1);
  EXPECT_EQ(AboutZ(*dash->SpeedArrow), frozen) << "a broken dashboard's needles stay";
  dash->SetEnabled(false);
  EXPECT_NEAR(Wrapped(AboutZ(*dash->SpeedArrow) - dash->MinSpeedAngle), 0, 0.05f);
  EXPECT_NEAR(Wrapped(AboutZ(*dash->RPMArrow) - dash->MinRPMAngle), 0, 0.05f);
}

TEST_F(HudWorldTest, NeedleAnglesClampAndADashboardWithoutACarRemovesItself) {
  // Between the limits the angle is linear: 40 of 80 gives 30 + 0.5 * 210 = 135. A zero maximum
  // and a NaN value both fall back to the minimum angle.
  const struct {
    float Value, Max, Angle;
  } cases[] = {{0, 80, 30}, {40, 80, 135}, {200, 80, 240}, {-5, 80, 30}, {10, 0, 30}, {std::nanf(""), 80, 30}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(DashboardInsideCar::NeedleAngle(c.Value, c.Max, 30, 240), c.Angle) << c.Value;

  Engine::SceneObject& loose = GetScene().CreateObject("LooseDashboard");
  loose.AddComponent<DashboardInsideCar>();
  Engine::Handle<Engine::SceneObject> handle(&loose);
  RunFrames(1);
  EXPECT_EQ(_Log.ErrorCountContaining("Car in parent not found"), 1u);
  EXPECT_FALSE(handle);
}

class DisappearingTextTest : public TorvanTest::HudTest {
 protected:
  /// A label over a 2 m trigger cube at the origin.
  DisappearingText& Label(Torvan::DisappearAction action) {
    Engine::SceneObject& zone = GetScene().CreateObject("Label");
    auto* box = zone.AddComponent<Engine::BoxCollider>();
    box->IsTrigger = true;
    box->Size = {2, 2, 2};
    auto* label = zone.AddComponent<DisappearingText>();
    label->Action = action;
    Engine::SceneObject& sign = GetScene().CreateObject("Sign", &zone.GetTransform());
    sign.GetTransform().SetLocalPosition({0, 2, 0});
    label->Text = sign.AddComponent<Engine::TextMesh>();
    label->Text->Text = "Skid pad";
    return *label;
  }
  /// A ball dropped from `height` straight through the origin.
  void Drop(float height) {
    // The ball's lower edge starts at 1.35 and the cube's top is at 1, so at 9.81 m/s² it enters
    // after about 0.27 s. It has left once its centre is below -1.25, after about 0.76 s. The 0.45
    // s limit in the test separates the two.
    Engine::SceneObject& ball = GetScene().CreateObject("Ball");
    ball.GetTransform().SetPosition({0, height, 0});
    ball.AddComponent<Engine::SphereCollider>()->Radius = 0.25f;
    ball.AddComponent<Engine::Rigidbody>();
  }
};

TEST_F(DisappearingTextTest, TheLabelFadesFromItsTriggerEventAndIsGoneAfterDisappearTime) {
  for (const auto action : {Torvan::DisappearAction::OnEnter, Torvan::DisappearAction::OnExit}) {
    Fresh();
    DisappearingText& label = Label(action);
    Engine::Handle<Engine::SceneObject> object(&label.GetSceneObject());
    Engine::Handle<Engine::TextMesh> text = label.Text;
    Drop(1.6f);
    float started = -1;
    float elapsed = 0;
    bool everInside = false;
    // The 6 s limit ends the loop if the label never goes away.
    while (object && elapsed < 6) {
      RunFrames(1);
      elapsed += 0.02f;
      // The label reference is read only until the fade has started; afterwards the object may be
      // destroyed, and the handles are checked instead.
      if (started < 0 && label.DisappearCoroutine()) started = elapsed;
      if (started > 0 && elapsed - started > 0.5f && !everInside) {
        everInside = true;
        Drop(1.6f);  // a second contact during the fade changes nothing
      }
      if (object && started > 0 && std::abs(elapsed - started - 1.5f) < 0.01f) {
        EXPECT_NEAR(text->Color.a, 0.5f, 0.02f) << "half way";
        ASSERT_FALSE(RuntimeRef().Render().Texts().empty());
        EXPECT_EQ(RuntimeRef().Render().Texts().back().Text, "Skid pad");
      }
    }
    ASSERT_GT(started, 0) << static_cast<int>(action);
    EXPECT_FALSE(object);
    EXPECT_NEAR(elapsed - started, 3.0f, 0.05f) << static_cast<int>(action);
    if (action == Torvan::DisappearAction::OnEnter) {
      EXPECT_LT(started, 0.45f) << "a 0.25 m ball reaches the top within 0.4 s";
    } else {
      EXPECT_GT(started, 0.45f) << "only once it has left";
    }
  }
}

}  // namespace
