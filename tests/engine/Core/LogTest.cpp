/*
 * Tests the static logger by sending entries through Log and reading them back from a LogCapture,
 * a hand-made sink or the captured stderr. The error count and the sink list outlive a single
 * test, so tests compare against a count read at the start, and each added sink is removed again.
 */
#include "Engine/Core/Log.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(LogTest, CaptureCountsErrorsAndSeparatesLevels) {
  LogCapture capture;
  const std::size_t before = Log::ErrorCount();
  Log::Info("starting");
  Log::Error("wheel {} missing", 3);
  Log::Error("wheel 4 missing");
  EXPECT_EQ(Log::ErrorCount(), before + 2);
  EXPECT_EQ(capture.Infos(), std::vector<std::string>{"starting"});
  EXPECT_EQ(capture.ErrorCountContaining("missing"), 2u);
  EXPECT_TRUE(capture.HasError("wheel 3"));
  EXPECT_FALSE(capture.HasError("starting"));

  capture.Clear();
  EXPECT_TRUE(capture.Errors().empty());
  Log::ResetCounts();
  EXPECT_EQ(Log::ErrorCount(), 0u);
}

TEST(LogTest, EveryEntryIsOneLine) {
  // A "\r\n" pair folds into one space, not two, and a break at the end is dropped instead of
  // leaving a trailing space.
  const struct {
    const char* Message;
    const char* Expected;
  } cases[] = {
      {"a\nb", "a b"},
      {"a\r\nb\nc", "a b c"},
      {"trailing\n", "trailing"},
      {"a\rb", "a b"},
  };
  for (const auto& c : cases) {
    LogCapture capture;
    Log::Error(c.Message);
    ASSERT_EQ(capture.Errors().size(), 1u) << c.Message;
    EXPECT_EQ(capture.Errors()[0], c.Expected);
  }
}

TEST(LogTest, RemovedSinkStopsReceiving) {
  LogCapture quiet;
  int calls = 0;
  const int id = Log::AddSink([&calls](LogLevel, std::string_view) { ++calls; });
  Log::Info("one");
  Log::RemoveSink(id);
  Log::Info("two");
  EXPECT_EQ(calls, 1);
}

TEST(LogTest, SinkThatLogsOrRemovesItselfIsSafe) {
  LogCapture capture;
  const std::size_t before = Log::ErrorCount();
  // Declared before AddSink because the sink captures it by reference; it holds the real id by the
  // time "trigger" calls the sink.
  int id = 0;
  int calls = 0;
  id = Log::AddSink([&](LogLevel, std::string_view) {
    ++calls;
    Log::Error("from sink");
    Log::RemoveSink(id);
  });
  Log::Info("trigger");
  Log::Info("again");
  // The sink's own "from sink" entry is not delivered back to it, or this would be 2 or more.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Log::ErrorCount(), before + 1);  // the nested entry still counts

  // A sink removed by an earlier sink in the same entry must not be called (it may be gone).
  int laterCalls = 0;
  int later = 0;
  // Must be added before the other sink so that it runs first and removes one still waiting its
  // turn.
  const int first = Log::AddSink([&later](LogLevel, std::string_view) { Log::RemoveSink(later); });
  later = Log::AddSink([&laterCalls](LogLevel, std::string_view) { ++laterCalls; });
  Log::Info("trigger");
  Log::RemoveSink(first);
  EXPECT_EQ(laterCalls, 0);
}

TEST(LogTest, CaptureSilencesConsoleOnlyWhileAlive) {
  testing::internal::CaptureStderr();
  {
    LogCapture capture;
    Log::Error("hidden");
  }
  Log::Error("shown\nhere");
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(output, "error: shown here\n");
}

}  // namespace
}  // namespace Engine
