/*
 * Drives the program's entry point in-process and checks its exit code together with the number
 * and text of logged errors. MainWith builds the argument list and discards standard output. In
 * the tables each row gets its own LogCapture, so errors from one row cannot count towards the
 * next.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Engine/Core/Log.h"
#include "SceneFixture.h"

namespace {

int MainWith(std::vector<std::string> args, TorvanApp::PlayFunction play = nullptr) {
  const std::string content = TorvanTest::ContentRoot().string();
  args.insert(args.begin(), {"torvan", "--content", content});
  // Filled only after the insert above: argv points into the strings of args, which an insert may
  // move.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  testing::internal::CaptureStdout();
  const int exitCode = TorvanApp::Main(static_cast<int>(argv.size()), argv.data(), play);
  testing::internal::GetCapturedStdout();
  return exitCode;
}

TEST(CommandLineTest, AnExceptionEscapingACommandIsOneLineAndExitOneNotAnAbort) {
  // The first case throws a std::exception, whose text must follow the message; the second throws
  // an int, which has no text to add.
  const struct {
    TorvanApp::PlayFunction Play;
    const char* Expected;
  } cases[] = {
      {[](const TorvanApp::PlayOptions&) -> int { throw std::out_of_range("stoi"); }, "unexpected error: stoi"},
      {[](const TorvanApp::PlayOptions&) -> int { throw 42; }, "unexpected error"},
  };
  for (const auto& c : cases) {
    Engine::LogCapture log;
    EXPECT_EQ(MainWith({"play"}, c.Play), 1);
    // ASSERT rather than EXPECT, because the next line indexes Errors()[0].
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.HasError(c.Expected)) << log.Errors()[0];
  }
}

TEST(CommandLineTest, BadOptionsAreRefusedWithOneLineAndExitTwo) {
  // "inf" must reach the range check, as its message shows. A nan compares false with both limits,
  // so a plain below-or-above test would let it pass. 4294967296 is 2^32, one more than 32
  // unsigned bits hold.
  const struct {
    std::vector<std::string> Args;
    const char* Expected;
  } cases[] = {
      {{"run"}, "--scene is required"},
      {{"run", "--scene", "testtrack", "--seconds", "soon"}, "--seconds"},
      {{"run", "--scene", "testtrack", "--seconds", "inf"}, "--seconds must be from 0 to 3600, not inf"},
      {{"run", "--scene", "testtrack", "--seconds", "1e30"}, "--seconds must be from 0 to 3600"},
      {{"run", "--scene", "testtrack", "--seconds", "-1"}, "--seconds must be from 0 to 3600"},
      {{"run", "--scene", "testtrack", "--frame-dt", "1e-30"}, "--frame-dt must be from 0.001 to 1 s"},
      {{"run", "--scene", "testtrack", "--frame-dt", "nan"}, "--frame-dt must be from 0.001 to 1 s"},
      {{"run", "--scene", "testtrack", "--seed", "-1"}, "--seed: must be a whole number from 0 to 4294967295, not -1"},
      {{"run", "--scene", "testtrack", "--seed", "99999999999999999999999"}, "--seed: must be a whole number"},
      {{"run", "--scene", "testtrack", "--seed", "4294967296"}, "--seed: must be a whole number"},
      {{"play", "--seed", "-7"}, "--seed: must be a whole number"},
  };
  for (const auto& c : cases) {
    Engine::LogCapture log;
    EXPECT_EQ(MainWith(c.Args), 2) << c.Expected;
    ASSERT_EQ(log.Errors().size(), 1u) << c.Expected;
    EXPECT_TRUE(log.HasError(c.Expected)) << log.Errors()[0];
  }
}

TEST(CommandLineTest, TheLargestSeedAndZeroSecondsRun) {
  Engine::LogCapture log;
  EXPECT_EQ(MainWith({"run", "--scene", "testtrack", "--seconds", "0", "--seed", "4294967295"}), 0);
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
