#pragma once
// Process-wide information/error log. Every entry is one line; sinks let tests and tools read it.
// Main-thread only.

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace Engine {

enum class LogLevel { Info, Error };

class Log {
 public:
  /// Receives each entry after newlines were flattened; a sink that logs is not re-entered.
  using Sink = std::function<void(LogLevel, std::string_view)>;

  /// Logs an information line; newlines in `message` become spaces.
  static void Info(std::string_view message);
  /// Logs an error line and counts it; newlines in `message` become spaces.
  static void Error(std::string_view message);

  /// Formats with fmt then logs as Info; a formatting failure logs an error instead of throwing.
  template <class... A>
  static void Info(fmt::format_string<A...> format, A&&... args) {
    Formatted(LogLevel::Info, format, std::forward<A>(args)...);
  }
  /// Formats with fmt then logs as Error; a formatting failure logs an error instead of throwing.
  template <class... A>
  static void Error(fmt::format_string<A...> format, A&&... args) {
    Formatted(LogLevel::Error, format, std::forward<A>(args)...);
  }

  /// Registers a sink called for every later entry; returns its id (> 0) for RemoveSink.
  /// An empty sink is ignored and returns 0.
  static int AddSink(Sink sink);
  /// Unregisters a sink; unknown ids are ignored. Safe to call from inside a sink.
  static void RemoveSink(int id);
  /// Echo to stderr, prefixed "info: " / "error: "; on by default.
  static void SetConsole(bool enabled);
  /// Errors logged since process start or the last ResetCounts.
  static std::size_t ErrorCount();
  /// Sets ErrorCount back to 0.
  static void ResetCounts();

 private:
  friend class LogCapture;
  static void Write(LogLevel level, std::string_view message);
  static void SilenceConsole(bool silence);

  template <class... A>
  static void Formatted(LogLevel level, fmt::format_string<A...> format, A&&... args) {
    std::string text;
    try {
      text = fmt::format(format, std::forward<A>(args)...);
    } catch (const std::exception& e) {
      Write(LogLevel::Error, std::string("log: cannot format message: ") + e.what());
      return;
    }
    Write(level, text);
  }
};

/// Collects every entry logged while alive (for tests and tools); optionally keeps the console
/// quiet meanwhile. Captures nest; each sees all entries.
class LogCapture {
 public:
  /// `silenceConsole`: suppress the stderr echo until this capture is destroyed.
  explicit LogCapture(bool silenceConsole = true);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Error lines in the order logged.
  const std::vector<std::string>& Errors() const { return _errors; }
  /// Information lines in the order logged.
  const std::vector<std::string>& Infos() const { return _infos; }
  /// True when some captured error contains `substring` (an empty substring matches any error).
  bool HasError(std::string_view substring) const;
  /// True when some captured information line contains `substring`.
  bool HasInfo(std::string_view substring) const;
  /// Number of captured errors containing `substring`.
  std::size_t ErrorCountContaining(std::string_view substring) const;
  /// Forgets everything captured so far.
  void Clear();

 private:
  std::vector<std::string> _errors;
  std::vector<std::string> _infos;
  int _sinkId = 0;
  bool _silenced = false;
};

}  // namespace Engine
