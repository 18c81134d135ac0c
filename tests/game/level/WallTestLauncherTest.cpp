#include <vector>

#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Physics/Collision.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/Button.h"
#include "SceneFixture.h"
#include "common/C.h"
#include "engine/Input/InputTestSupport.h"
#include "level/RagdolYaratCs.h"
#include "level/WallTestLauncher.h"

namespace {

/// Notes how fast the car arrives each time it hits the object this sits on.
class ImpactRecorder : public Engine::Component {
 public:
  std::vector<float> Speeds;  // km/h
  void OnCollisionBegin(const Engine::Collision& collision) override {
    // Goes by the object's name, so contacts with anything not called Player add no entry.
    if (collision.OtherObject && collision.OtherObject->Name == "Player") {
      Speeds.push_back(glm::length(collision.RelativeVelocity) * Torvan::C::KPHMult);
    }
  }
};

/// The wall test ground of the repository's content.
class WallTestLauncherTest : public TorvanTest::SceneTest {
 protected:
  WallTestLauncherTest() {
    RestartOnRepositoryContent();
    // Fatal assertions can't be used in a constructor, so a scene or object that isn't found
    // leaves the pointers null for the tests to assert on.
    if (!_Runtime->LoadScene("walltest")) return;
    _Runtime->GetInput().AddSource(_Keys);
    if (Engine::SceneObject* wall = GetScene().Find("ConcreteWall")) _Impacts = wall->AddComponent<ImpactRecorder>();
    if (Engine::SceneObject* launcher = GetScene().Find("Launcher")) {
      _Launcher = launcher->GetComponent<Torvan::WallTestLauncher>();
    }
  }

  /// Runs until something hits the wall, at most `seconds`.
  void RunUntilImpact(float seconds) {
    const std::size_t before = _Impacts->Speeds.size();
    // At 0.02 s a frame, 5 s allow 250 frames. Running out of time is no failure here, so a caller
    // that depends on a hit has to look at the recorder.
    for (int frame = 0; frame < static_cast<int>(seconds / 0.02f) && _Impacts->Speeds.size() == before; ++frame) {
      RunFrames(1);
    }
  }

  TorvanTest::ScriptedSource _Keys;
  ImpactRecorder* _Impacts = nullptr;
  Torvan::WallTestLauncher* _Launcher = nullptr;
};

TEST_F(WallTestLauncherTest, TheFirstLaunchHitsTheWallAtItsSpeedWithoutInputAndSetsOffTheCrash) {
  ASSERT_NE(_Impacts, nullptr);
  ASSERT_NE(_Launcher, nullptr);
  RunUntilImpact(5);
  ASSERT_EQ(_Impacts->Speeds.size(), 1u) << "the car reached the wall";
  EXPECT_EQ(_Launcher->LaunchCount(), 1);
  // A tenth either way leaves room for the speed to change between the launch and the wall.
  EXPECT_NEAR(_Impacts->Speeds.front(), _Launcher->FirstLaunchSpeed, 0.1f * _Launcher->FirstLaunchSpeed);
  // The sports car (the first in the menu) carries the crash script under its second name.
  const Engine::SceneObject* trigger = GetScene().Find("/Player/CrashTrigger");
  ASSERT_NE(trigger, nullptr);
  const auto* script = trigger->GetComponent<Torvan::RagdollYaratCs>();
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->hasTriggered());
  EXPECT_TRUE(_Log.Errors().empty()) << _Log.Errors().front();
}

TEST_F(WallTestLauncherTest, AKeyOrAButtonRelaunchesAtItsSpeed) {
  ASSERT_NE(_Launcher, nullptr);
  RunUntilImpact(5);
  RunSeconds(2);
  struct Case {
    const char* Name;
    Engine::Key Key;     // pressed when there is no Button
    const char* Button;  // clicked, or nullptr
    float Speed;
  };
  const Case cases[] = {{"key 3", Engine::Key::Digit3, nullptr, 90},
                        {"button 30", Engine::Key::Digit0, "/Canvas/Launch30", 30}};
  for (const Case& c : cases) {
    if (c.Button) {
      GetScene().Find(c.Button)->GetComponent<Engine::Button>()->OnClick.Invoke();
      RunFrames(2);
    } else {
      _Keys.Step = [&c](Engine::Input& in) { in.SetKey(c.Key, true); };
      // One frame with the key down and one with it up, the same two frames the button case runs,
      // so the speed is read equally soon after either launch.
      RunFrames(1);
      _Keys.Step = [&c](Engine::Input& in) { in.SetKey(c.Key, false); };
      RunFrames(1);
    }
    EXPECT_EQ(_Launcher->LastLaunchSpeed(), c.Speed) << c.Name;
    const Engine::SceneObject* car = GetScene().Find("Player");
    const float speed = car->GetComponent<Engine::Rigidbody>()->Velocity().z * Torvan::C::KPHMult;
    EXPECT_NEAR(speed, c.Speed, 0.1f * c.Speed) << c.Name;
    // At 90 km/h, or 25 m/s, two frames take the car 2 * 0.02 * 25 = 1 m, so 1.5 m suffices for
    // both cases and still rules out a car left at the wall.
    EXPECT_LT(car->GetTransform().Position().z, GetScene().Find("LaunchPoint")->GetTransform().Position().z + 1.5f)
        << c.Name << ": back at the launch point";
    RunUntilImpact(5);  // the first crash's driver lies at the wall: this impact's speed is not the launch's
  }
  // The launch without input plus one for each case; a key press or click that launched twice
  // would make it more.
  EXPECT_EQ(_Launcher->LaunchCount(), 3);
}

}  // namespace
