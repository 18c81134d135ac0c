/*
 * Turns each message into a single line, counts it if it is an error, echoes it to stderr and
 * hands it to the registered sinks, in that order. The sinks, the counters and the console
 * switches live in one process-wide state that the static functions share. A capture is a scoped
 * sink built on the same calls: it registers on construction, sorts lines into errors and infos,
 * and unregisters on destruction.
 */
#include "Engine/Core/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Engine {

namespace {

struct SinkEntry {
  int Id = 0;
  // Shared so that the snapshot in Write keeps a function alive even when the sink removes itself
  // while it is running.
  std::shared_ptr<Log::Sink> Fn;
};

struct LogState {
  std::vector<SinkEntry> Sinks;
  int NextId = 1;
  bool Console = true;
  // A count rather than a flag: with two nested silencing captures, the echo returns only after
  // both are gone.
  int Silencers = 0;
  std::size_t Errors = 0;
  bool Dispatching = false;
};

LogState& State() {
  static LogState state;
  return state;
}

// Trailing breaks are dropped and inner ones become spaces, so "a\r\nb\n" gives "a b".
std::string OneLine(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
  std::string line;
  line.reserve(message.size());
  for (std::size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;  // CRLF is one break
    line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  }
  return line;
}

bool Registered(const LogState& state, int id) {
  return std::any_of(state.Sinks.begin(), state.Sinks.end(), [id](const SinkEntry& e) { return e.Id == id; });
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  LogState& state = State();
  const std::string line = OneLine(message);
  // Counted before the console and dispatch checks, so silenced errors and those logged from
  // inside a sink are included.
  if (level == LogLevel::Error) ++state.Errors;
  if (state.Console && state.Silencers == 0) {
    std::fprintf(stderr, "%s%s\n", level == LogLevel::Error ? "error: " : "info: ", line.c_str());
    std::fflush(stderr);
  }
  // A sink that logs would otherwise recurse forever; its entries still count and echo.
  if (state.Dispatching) return;
  state.Dispatching = true;
  // Snapshot so sinks may add or remove sinks (including themselves) while being called.
  const std::vector<SinkEntry> sinks = state.Sinks;
  for (const SinkEntry& entry : sinks) {
    // Asks the live list, not the snapshot: a sink removed by an earlier one in this round is not
    // called.
    if (!Registered(state, entry.Id)) continue;
    try {
      (*entry.Fn)(level, line);
    } catch (...) {
      // A throwing sink must not take the caller down; nothing useful to report it to.
    }
  }
  state.Dispatching = false;
}

int Log::AddSink(Sink sink) {
  // Ids start at 1, so the 0 returned for an empty function matches no entry in RemoveSink.
  if (!sink) return 0;
  LogState& state = State();
  const int id = state.NextId++;
  state.Sinks.push_back({id, std::make_shared<Sink>(std::move(sink))});
  return id;
}

void Log::RemoveSink(int id) {
  auto& sinks = State().Sinks;
  sinks.erase(std::remove_if(sinks.begin(), sinks.end(), [id](const SinkEntry& e) { return e.Id == id; }),
              sinks.end());
}

void Log::SetConsole(bool enabled) { State().Console = enabled; }
std::size_t Log::ErrorCount() { return State().Errors; }
void Log::ResetCounts() { State().Errors = 0; }

void Log::SilenceConsole(bool silence) {
  int& silencers = State().Silencers;
  silencers = std::max(0, silencers + (silence ? 1 : -1));
}

LogCapture::LogCapture(bool silenceConsole) : _silenced(silenceConsole) {
  if (_silenced) Log::SilenceConsole(true);
  // The lambda holds this, so the capture must stay at the same address until its destructor
  // removes the sink.
  _sinkId = Log::AddSink([this](LogLevel level, std::string_view line) {
    (level == LogLevel::Error ? _errors : _infos).emplace_back(line);
  });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(_sinkId);
  if (_silenced) Log::SilenceConsole(false);
}

bool LogCapture::HasError(std::string_view substring) const { return ErrorCountContaining(substring) > 0; }

bool LogCapture::HasInfo(std::string_view substring) const {
  return std::any_of(_infos.begin(), _infos.end(),
                     [substring](const std::string& s) { return s.find(substring) != std::string::npos; });
}

// Counts matching messages, not occurrences within one; an empty substring matches every error.
std::size_t LogCapture::ErrorCountContaining(std::string_view substring) const {
  return static_cast<std::size_t>(std::count_if(
      _errors.begin(), _errors.end(), [substring](const std::string& s) { return s.find(substring) != std::string::npos; }));
}

void LogCapture::Clear() {
  _errors.clear();
  _infos.clear();
}

}  // namespace Engine
