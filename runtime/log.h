// The engine log: four levels, a filter set by the host, and pluggable sinks.
// Texts use C#-style positional placeholders ("{0}"), formatted through fmt.
#pragma once

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Runtime {

enum class LogType { Log, Warning, Error, Exception };

// Off drops everything; ErrorsOnly keeps Error and Exception.
enum class LogFilter { Off, ErrorsOnly, All };

const char* LogTypeName(LogType type);

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Called under the log's lock, from whichever thread logged.
  virtual void Write(LogType type, std::string_view text) = 0;
};

namespace detail {
// Booleans print as the engine prints them; everything else as fmt does.
template <class T>
decltype(auto) FormatArg(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? std::string_view("True") : std::string_view("False");
  } else {
    return (value);
  }
}
}  // namespace detail

// Formats "{0}"-style text. A malformed pattern is returned as it is rather
// than throwing: log texts must never take the frame down.
template <class... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return std::string(pattern);
  } else {
    try {
      return fmt::format(fmt::runtime(pattern), detail::FormatArg(args)...);
    } catch (const fmt::format_error&) {
      return std::string(pattern);
    }
  }
}

class Debug {
 public:
  static void Log(std::string_view text) { Write(LogType::Log, text); }
  static void LogWarning(std::string_view text) { Write(LogType::Warning, text); }
  static void LogError(std::string_view text) { Write(LogType::Error, text); }
  // One line "kind: message", followed by the trace on its own lines if any.
  static void LogException(std::string_view kind, std::string_view message,
                           std::string_view trace = {});

  template <class... Args>
  static void LogFormat(LogType type, std::string_view pattern, const Args&... args) {
    if (!Passes(type)) return;
    Write(type, Format(pattern, args...));
  }

  // A line longer than kMaxLineBytes keeps its first kMaxLineBytes (to a
  // character's start) and ends with how many bytes were cut, so that one
  // script's huge message cannot flood every sink.
  static void Write(LogType type, std::string_view text);
  static constexpr std::size_t kMaxLineBytes = 64 * 1024;
  static bool Passes(LogType type);

  static void SetFilter(LogFilter filter);
  static LogFilter GetFilter();

  // Sinks are not owned. The stderr sink is installed at start-up.
  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  static void SetStderrEnabled(bool enabled);
};

// Writes "Warning: text", "Error: text" or plain text to stderr.
class StderrLogSink final : public LogSink {
 public:
  void Write(LogType type, std::string_view text) override;
};

// Appends one line per entry to a file, flushed after each write.
class FileLogSink final : public LogSink {
 public:
  explicit FileLogSink(const std::string& path);
  ~FileLogSink() override;
  bool IsOpen() const { return file_ != nullptr; }
  void Write(LogType type, std::string_view text) override;

 private:
  std::FILE* file_ = nullptr;
};

struct LogLine {
  LogType type;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Records every line while alive, for tests. By default it also mutes the
// stderr sink so that expected failures stay quiet.
class LogCapture final : public LogSink {
 public:
  explicit LogCapture(bool muteStderr = true);
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogType type, std::string_view text) override;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts(LogType type) const;
  // Number of lines of the given type whose text equals `text` exactly.
  int Count(LogType type, std::string_view text) const;
  // Number of lines of the given type containing `part`.
  int CountContaining(LogType type, std::string_view part) const;
  bool Has(LogType type, std::string_view text) const { return Count(type, text) > 0; }
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
  bool mutedStderr_;
};

}  // namespace Runtime
