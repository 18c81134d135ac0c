#pragma once
// A fresh folder for the running test, unique to this process, so test runs started side by side
// (two build trees, parallel ctest jobs) never remove each other's files.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace TorvanWindowedTest {

/// `<temp>/torvan-windowed-<pid>/<test name>`, emptied and created.
inline std::filesystem::path FreshTestFolder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("torvan-windowed-" + std::to_string(::getpid())) /
                                       testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace TorvanWindowedTest
