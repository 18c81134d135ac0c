#pragma once
// A windowed test that lacks Xvfb or a display skips on a developer's machine but fails under CI,
// where a missing package must show rather than pass as a skip.

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace TorvanWindowedTest {

/// True when the environment says this is a CI run (CI set to anything but "", "0" or "false").
inline bool UnderCi() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

}  // namespace TorvanWindowedTest

/// Skips (fails under CI) the current test with a reason when `condition` does not hold.
#define TORVAN_REQUIRE(condition, why)                                              \
  do {                                                                              \
    if (!(condition)) {                                                             \
      if (TorvanWindowedTest::UnderCi()) GTEST_FAIL() << "required under CI: " << why; \
      GTEST_SKIP() << why;                                                          \
    }                                                                               \
  } while (false)
