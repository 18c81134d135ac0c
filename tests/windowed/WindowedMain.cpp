/*
 * Registers the engine's types once, before any test runs.
 */
#include <gtest/gtest.h>

#include "Engine/EngineTypes.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Engine::RegisterEngineTypes();
  return RUN_ALL_TESTS();
}
