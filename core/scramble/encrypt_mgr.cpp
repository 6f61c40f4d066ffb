/*
 * Unscrambles XORed files with a key held in one static state. InitEncryptKey has to succeed with
 * a non-empty text first; until then the reading methods return early. ReadEncryptFile works in
 * memory and returns repaired text, while DecryptAssetBundle and DecryptAgentAssets confine a
 * target path to the persistent data folder and share WriteCopy, which skips the work when the
 * copy is current.
 */
#include "core/scramble/encrypt_mgr.h"

#include <filesystem>
#include <system_error>

#include "core/json/utf8_chars.h"
#include "core/scramble/xor_scramble.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace fs = std::filesystem;

EncryptMgr::State EncryptMgr::state_;

namespace {

// Files are read whole into memory, as a 32-bit signed count of bytes.
constexpr std::uintmax_t kMaxFileBytes = 0x7FFFFFFF;

// The error_code overload turns a missing or inaccessible path into false instead of an exception.
bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return,
// whatever the locale.
bool IsKeyBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// `path` relative to `root` when it lies lexically inside it, else nothing.
std::optional<fs::path> RelativeInside(const fs::path& path, const fs::path& root) {
  if (root.empty()) return std::nullopt;
  // Normalising first resolves inner ".." steps: with root /data, the path /data/a/../../x becomes
  // /x, its relative form is ../x, and the next line refuses it. The root itself gives "." and is
  // refused too.
  const fs::path relative = path.lexically_normal().lexically_relative(root.lexically_normal());
  if (relative.empty() || relative == "." || *relative.begin() == "..") return std::nullopt;
  return relative;
}

// The source's bytes, checked for size; nothing (logged) when unreadable or too long.
std::optional<std::vector<std::uint8_t>> ReadScrambled(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  // The size is tested before the read, so an oversized file is never loaded into memory.
  if (error || size > kMaxFileBytes) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "EncryptMgr: {0} is unreadable or too large",
                              path.string());
    return std::nullopt;
  }
  auto bytes = Runtime::ReadAllBytes(path);
  if (!bytes) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error, "EncryptMgr: cannot read {0}", path.string());
    return std::nullopt;
  }
  return bytes;
}

// A copy is current when it has its source's size and modification time.
bool IsCurrentCopy(const fs::path& source, const fs::path& copy) {
  std::error_code error;
  if (!fs::is_regular_file(copy, error)) return false;
  const auto copySize = fs::file_size(copy, error);
  if (error) return false;
  const auto sourceSize = fs::file_size(source, error);
  // Sizes can be compared directly because XOR keeps the length: the copy has exactly as many
  // bytes as its scrambled source.
  if (error || copySize != sourceSize) return false;
  const auto copyTime = fs::last_write_time(copy, error);
  if (error) return false;
  const auto sourceTime = fs::last_write_time(source, error);
  return !error && copyTime == sourceTime;
}

bool WriteCopy(const fs::path& source, const fs::path& target, std::span<const std::uint8_t> key) {
  if (IsCurrentCopy(source, target)) return true;
  auto bytes = ReadScrambled(source);
  if (!bytes) return false;
  std::error_code error;
  // The source's time is fetched before anything is written, so a failure here leaves the target
  // untouched.
  const auto sourceTime = fs::last_write_time(source, error);
  if (error) return false;
  Scramble::XorWithKey(*bytes, key);
  if (!Runtime::AtomicWriteFile(target, std::span<const std::uint8_t>(*bytes))) return false;
  // Stamp the copy last: a copy left unstamped is only written again.
  fs::last_write_time(target, sourceTime, error);
  // A failed stamp is only a warning and the result is still true, since the copy's bytes are
  // already complete.
  if (error) {
    Runtime::Debug::LogFormat(Runtime::LogType::Warning, "EncryptMgr: cannot stamp {0}: {1}", target.string(),
                              error.message());
  }
  return true;
}

// Copies runs of ASCII in one append and decodes the rest one character at a time. An invalid
// sequence is replaced by the three bytes of U+FFFD, so the text can grow beyond the reserved
// size. The loop relies on DecodeUtf8 reporting at least one byte for invalid input as well, or it
// would not advance.
std::string ValidUtf8(const std::vector<std::uint8_t>& bytes) {
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* end = p + bytes.size();
  std::string text;
  text.reserve(bytes.size());
  while (p < end) {
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    text.append(run, p);
    if (p == end) break;
    const Json::Analysis::Utf8Char c = Json::Analysis::DecodeUtf8(p, end);
    if (c.valid) {
      text.append(p, c.bytes);
    } else {
      text += "\xEF\xBF\xBD";
    }
    p += c.bytes;
  }
  return text;
}

}  // namespace

// Splits at commas and trims each part: "12, 7,255" gives the bytes 12, 7 and 255. "1,,2" and "1,"
// give nothing because one part is blank. A successful result therefore holds at least one byte.
std::optional<std::vector<std::uint8_t>> EncryptMgr::CalcEncryptKey(std::string_view key) {
  std::vector<std::uint8_t> bytes;
  for (;;) {
    const std::size_t comma = key.find(',');
    std::string_view part = key.substr(0, comma);
    while (!part.empty() && IsKeyBlank(part.front())) part.remove_prefix(1);
    while (!part.empty() && IsKeyBlank(part.back())) part.remove_suffix(1);
    if (part.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(c - '0');
      // Testing after each digit keeps the value at 2559 or less (255 * 10 + 9), so a long run of
      // digits cannot overflow it.
      if (value > 255) return std::nullopt;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
    // This must come before remove_prefix: npos + 1 wraps to 0, so the last part would be parsed
    // again without end.
    if (comma == std::string_view::npos) break;
    key.remove_prefix(comma + 1);
  }
  return bytes;
}

bool EncryptMgr::InitEncryptKey(std::string_view key) {
  if (key.empty()) {
    state_.isEncryptAsset = false;
    return true;
  }
  auto bytes = CalcEncryptKey(key);
  if (!bytes) {
    Runtime::Debug::LogError("EncryptMgr: malformed key text, the key is unchanged");
    return false;
  }
  // The key is replaced only after the whole text has parsed. As it is never empty here,
  // XorWithKey has at least one key byte whenever isEncryptAsset is on.
  state_.encryptKey = std::move(*bytes);
  state_.isEncryptAsset = true;
  state_.isEncryptPath = true;
  return true;
}

std::string EncryptMgr::GetEncryptPath(std::string_view) {
  return {};
}

std::string EncryptMgr::GetAliasResPath(std::string_view path) {
  if (state_.isLoadAliasResPath) {
    const auto it = state_.resAliasPathMap.find(std::string(path));
    if (it != state_.resAliasPathMap.end()) return it->second;
  }
  return std::string(path);
}

std::optional<std::string> EncryptMgr::ReadEncryptFile(std::string_view path) {
  const fs::path source(path);
  if (!state_.isEncryptAsset || !IsFile(source)) return std::string();
  auto bytes = ReadScrambled(source);
  if (!bytes) return std::nullopt;
  Scramble::XorWithKey(*bytes, state_.encryptKey);
  return ValidUtf8(*bytes);
}

bool EncryptMgr::DecryptAssetBundle(std::string_view path, std::string_view targetPath) {
  const fs::path source(path);
  if (!state_.isEncryptAsset || !IsFile(source)) return false;
  const fs::path persistent = Runtime::Paths::PersistentDataPath();
  // An empty persistent folder is refused here as well, because RelativeInside gives nothing for
  // an empty root.
  const auto relative = RelativeInside(fs::path(targetPath), persistent);
  if (!relative) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "EncryptMgr: {0} is outside the persistent data folder", targetPath);
    return false;
  }
  const auto target = Runtime::ConfinePath(persistent, relative->generic_string());
  return target && WriteCopy(source, *target, state_.encryptKey);
}

std::optional<std::string> EncryptMgr::DecryptAgentAssets(std::string_view path) {
  const fs::path source(path);
  if (!state_.isEncryptAsset || !IsFile(source)) return std::string();
  // Only the part below the packaged folder is kept, so its ui/a.bin is copied to
  // AgentAssets/ui/a.bin.
  const auto relative = RelativeInside(source, Runtime::Paths::PackagedFilesPath());
  if (!relative) return std::string();
  const fs::path persistent = Runtime::Paths::PersistentDataPath();
  // The persistent folder does not pass through RelativeInside in this method, so an unset one
  // needs its own check.
  if (persistent.empty()) {
    Runtime::Debug::LogError("EncryptMgr: the persistent data folder is not set");
    return std::nullopt;
  }
  // A packaged path that begins with AgentAssets keeps it: AgentAssets/AgentAssets/...
  const auto target = Runtime::ConfinePath(persistent, "AgentAssets/" + relative->generic_string());
  if (!target || !WriteCopy(source, *target, state_.encryptKey)) return std::nullopt;
  return target->string();
}
