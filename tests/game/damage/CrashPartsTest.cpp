// A car's deformation reaching its detachable parts: a crash loosens the bonnet, which then hangs.

#include <gtest/gtest.h>

#include "DamageFixture.h"
#include "Engine/Physics/Joint.h"

using TorvanTest::DamageCar;
using TorvanTest::DamageCarSetup;

namespace {

class CrashPartsTest : public TorvanTest::DamageTest {
 protected:
  DamageCar Crash(float kph) {
    Restart();
    AddWall();
    DamageCarSetup setup;
    setup.BonnetStrength = 5;  // a 60 km/h hit takes about 7 off it, 30 km/h none
    DamageCar car = Launch(0, kph, setup);
    RunSeconds(1.5f);
    return car;
  }
};

TEST_F(CrashPartsTest, AtThirtyTheBonnetStaysOnAtSixtyItComesLooseAndHangs) {
  const DamageCar slow = Crash(30);
  EXPECT_FALSE(slow.Bonnet->IsLoose());
  const DamageCar fast = Crash(60);
  ASSERT_TRUE(fast.Bonnet->IsLoose());
  EXPECT_FALSE(fast.Bonnet->IsDetached());
  ASSERT_NE(fast.Bonnet->RB(), nullptr);
  EXPECT_NE(fast.Bonnet->GetComponent<Engine::HingeJoint>(), nullptr);
}

}  // namespace
