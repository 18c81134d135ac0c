/*
 * Registers game and probe types once, before any test builds a runtime.
 */
#include <gtest/gtest.h>

#include "Registration.h"
#include "SceneFixture.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Torvan::RegisterGameTypes();
  TorvanTest::RegisterTestTypes();
  return RUN_ALL_TESTS();
}
