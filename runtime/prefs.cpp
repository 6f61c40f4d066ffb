#include "runtime/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "runtime/log.h"
#include "runtime/paths.h"

// File layout: one JSON object, each key mapped to an object with exactly one
// member naming the type: {"volume": {"float": 0.5}, "name": {"string": "x"},
// "count": {"int": 3}}. Non-finite floats are stored as "NaN", "Infinity" and
// "-Infinity".

namespace Runtime {
namespace {

using Value = std::variant<int, float, std::string>;
using Json = nlohmann::json;

struct PrefsState {
  std::mutex mutex;
  bool loaded = false;
  std::filesystem::path file;  // empty when there was no persistent folder
  std::map<std::string, Value, std::less<>> values;
};

PrefsState& State() {
  static PrefsState* state = new PrefsState();  // lives for the whole process
  return *state;
}

bool IsValidUtf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    std::uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (n - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

std::optional<Value> ParseEntry(const Json& entry) {
  if (!entry.is_object() || entry.size() != 1) return std::nullopt;
  const auto member = entry.begin();
  const std::string& type = member.key();
  const Json& value = member.value();
  if (type == "int") {
    if (value.is_number_unsigned()) {
      const auto v = value.get<std::uint64_t>();
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
        return static_cast<int>(v);
    }
  } else if (type == "float") {
    if (value.is_number()) {
      const double v = value.get<double>();
      if (std::abs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
      return std::nullopt;  // beyond any float we write
    }
    if (value == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (value == "Infinity") return std::numeric_limits<float>::infinity();
    if (value == "-Infinity") return -std::numeric_limits<float>::infinity();
  } else if (type == "string") {
    if (value.is_string()) return value.get<std::string>();
  }
  return std::nullopt;
}

// Whole-file parse: any fault makes the file unreadable as a whole rather
// than half applied.
std::optional<std::map<std::string, Value, std::less<>>> ParseFile(const std::string& text) {
  // The JSON reader takes a NUL byte for the end of its input, which would
  // pass a good start followed by anything. No valid file holds one.
  if (text.find('\0') != std::string::npos) return std::nullopt;
  Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return std::nullopt;
  std::map<std::string, Value, std::less<>> values;
  for (const auto& [key, entry] : doc.items()) {
    auto value = ParseEntry(entry);
    if (!value) return std::nullopt;
    values.emplace(key, std::move(*value));
  }
  return values;
}

Json FloatJson(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  return static_cast<double>(value);  // exact, and read back to the same float
}

enum class FileRead { Missing, NotRegular, Failed, Read };

// The file's bytes (a byte order mark dropped). Opened without waiting, and
// only read when it is a regular file: a FIFO or device under the name would
// otherwise block the first access, or never end.
FileRead ReadPrefsFile(const std::filesystem::path& path, std::string& text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? FileRead::Missing : FileRead::Failed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return FileRead::NotRegular;
  }
  text.clear();
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileRead::Failed;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return FileRead::Read;
}

// Locks the state, reading the file on the first call.
std::unique_lock<std::mutex> Loaded() {
  PrefsState& state = State();
  std::unique_lock lock(state.mutex);
  if (state.loaded) return lock;
  state.loaded = true;
  state.values.clear();
  const std::filesystem::path folder = Paths::PersistentDataPath();
  state.file = folder.empty() ? std::filesystem::path() : folder / PlayerPrefs::kFileName;
  if (state.file.empty()) return lock;
  std::string text;
  const FileRead read = ReadPrefsFile(state.file, text);
  if (read == FileRead::Missing) return lock;
  if (read == FileRead::NotRegular) {
    Debug::LogError(Format("PlayerPrefs: \"{0}\" is not a regular file; starting with empty preferences",
                           state.file.string()));
    return lock;
  }
  auto values = read == FileRead::Read ? ParseFile(text) : std::nullopt;
  if (values) {
    state.values = std::move(*values);
  } else {
    Debug::LogWarning(
        Format("PlayerPrefs: \"{0}\" is unreadable; starting with empty preferences", state.file.string()));
  }
  return lock;
}

bool CheckText(std::string_view what, std::string_view text) {
  if (IsValidUtf8(text)) return true;
  Debug::LogError(Format("PlayerPrefs: {0} is not valid UTF-8; value not set", what));
  return false;
}

void Set(std::string_view key, Value value) {
  if (!CheckText("key", key)) return;
  auto lock = Loaded();
  auto& values = State().values;
  auto it = values.find(key);
  if (it == values.end()) {
    values.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

template <class T>
T Get(std::string_view key, T defaultValue) {
  auto lock = Loaded();
  auto& values = State().values;
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const T* value = std::get_if<T>(&it->second);
  return value ? *value : defaultValue;
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) {
  Set(key, value);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  Set(key, value);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  if (CheckText("string value", value)) Set(key, std::string(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return Get<int>(key, defaultValue);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return Get<float>(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Get<std::string>(key, std::string(defaultValue));
}

bool PlayerPrefs::HasKey(std::string_view key) {
  auto lock = Loaded();
  return State().values.find(key) != State().values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto lock = Loaded();
  auto& values = State().values;
  if (auto it = values.find(key); it != values.end()) values.erase(it);
}

void PlayerPrefs::DeleteAll() {
  auto lock = Loaded();
  State().values.clear();
}

bool PlayerPrefs::Save() {
  auto lock = Loaded();
  PrefsState& state = State();
  if (state.file.empty()) {
    Debug::LogWarning("PlayerPrefs: no persistent data folder; preferences not saved");
    return false;
  }
  Json doc = Json::object();
  for (const auto& [key, value] : state.values) {
    if (const int* i = std::get_if<int>(&value)) {
      doc[key] = {{"int", *i}};
    } else if (const float* f = std::get_if<float>(&value)) {
      doc[key] = {{"float", FloatJson(*f)}};
    } else {
      doc[key] = {{"string", std::get<std::string>(value)}};
    }
  }
  // Every text was checked as UTF-8 on the way in, so dumping cannot throw.
  return AtomicWriteFile(state.file, std::string_view(doc.dump(1) + "\n"));
}

void PlayerPrefs::ResetForTests() {
  PrefsState& state = State();
  std::lock_guard lock(state.mutex);
  state.loaded = false;
  state.values.clear();
  state.file.clear();
}

}  // namespace Runtime
