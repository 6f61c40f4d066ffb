#include "runtime/log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace Runtime {
namespace {

struct LogState {
  std::mutex mutex;
  std::vector<LogSink*> sinks;
  StderrLogSink stderrSink;
  int stderrMutes = 0;
  std::atomic<LogFilter> filter{LogFilter::All};
};

LogState& State() {
  static LogState* state = new LogState();  // lives for the whole process
  return *state;
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Log: return "Log";
    case LogType::Warning: return "Warning";
    case LogType::Error: return "Error";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

bool Debug::Passes(LogType type) {
  switch (State().filter.load(std::memory_order_relaxed)) {
    case LogFilter::Off: return false;
    case LogFilter::ErrorsOnly: return type == LogType::Error || type == LogType::Exception;
    case LogFilter::All: return true;
  }
  return true;
}

namespace {

// Where a line longer than the limit is cut: at the limit, moved back to the
// start of a UTF-8 character so the kept part stays valid text.
std::size_t CutAt(std::string_view text) {
  std::size_t at = Debug::kMaxLineBytes;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

void Debug::Write(LogType type, std::string_view text) {
  if (!Passes(type)) return;
  std::string cut;
  if (text.size() > kMaxLineBytes) {
    const std::size_t at = CutAt(text);
    cut = Format("{0} [log line cut: {1} more bytes]", text.substr(0, at), text.size() - at);
    text = cut;
  }
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (state.stderrMutes == 0) state.stderrSink.Write(type, text);
  for (LogSink* sink : state.sinks) sink->Write(type, text);
}

void Debug::LogException(std::string_view kind, std::string_view message, std::string_view trace) {
  std::string text;
  text.reserve(kind.size() + message.size() + trace.size() + 3);
  text.append(kind).append(": ").append(message);
  if (!trace.empty()) text.append("\n").append(trace);
  Write(LogType::Exception, text);
}

void Debug::SetFilter(LogFilter filter) { State().filter.store(filter); }
LogFilter Debug::GetFilter() { return State().filter.load(); }

void Debug::AddSink(LogSink* sink) {
  std::lock_guard lock(State().mutex);
  State().sinks.push_back(sink);
}

void Debug::RemoveSink(LogSink* sink) {
  std::lock_guard lock(State().mutex);
  auto& sinks = State().sinks;
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

void Debug::SetStderrEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().stderrMutes += enabled ? -1 : 1;
}

void StderrLogSink::Write(LogType type, std::string_view text) {
  const char* prefix = "";
  if (type == LogType::Warning) prefix = "Warning: ";
  if (type == LogType::Error) prefix = "Error: ";
  if (type == LogType::Exception) prefix = "Exception: ";
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "ab")) {}

FileLogSink::~FileLogSink() {
  if (file_) std::fclose(file_);
}

void FileLogSink::Write(LogType type, std::string_view text) {
  if (!file_) return;
  std::fprintf(file_, "[%s] %.*s\n", LogTypeName(type), static_cast<int>(text.size()), text.data());
  std::fflush(file_);
}

LogCapture::LogCapture(bool muteStderr) : mutedStderr_(muteStderr) {
  if (mutedStderr_) Debug::SetStderrEnabled(false);
  Debug::AddSink(this);
}

LogCapture::~LogCapture() {
  Debug::RemoveSink(this);
  if (mutedStderr_) Debug::SetStderrEnabled(true);
}

void LogCapture::Write(LogType type, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({type, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogType type) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& line : lines_)
    if (line.type == type) out.push_back(line.text);
  return out;
}

int LogCapture::Count(LogType type, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.type == type && l.text == text;
  }));
}

int LogCapture::CountContaining(LogType type, std::string_view part) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.type == type && l.text.find(part) != std::string::npos;
  }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace Runtime
