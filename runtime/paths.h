// Process-wide folders and the file helpers everything else writes through:
// names from outside confined to a root, atomic replacement, whole reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime {

class Paths {
 public:
  // Each folder is empty until the host sets it; set them at start-up, on the
  // main thread (reads from other threads are safe, but see the same value
  // only after the set).
  static void SetPersistentDataPath(const std::filesystem::path& path);
  static std::filesystem::path PersistentDataPath();
  // A directory standing for the read-only files packaged with the app.
  static void SetPackagedFilesPath(const std::filesystem::path& path);
  static std::filesystem::path PackagedFilesPath();
  static void SetTemporaryCachePath(const std::filesystem::path& path);
  static std::filesystem::path TemporaryCachePath();
};

// root / name for a relative name from outside (manifests, scripts). Refuses,
// with one error line naming it: empty names, names with nothing but "." and
// "/", "..", absolute names, backslashes, drive prefixes ("C:"), control
// bytes (< 0x20, 0x7f). "." and repeated "/" are dropped. The result is
// lexically under root; symbolic links inside root are not looked at.
std::optional<std::filesystem::path> ConfinePath(const std::filesystem::path& root,
                                                 std::string_view outsideName);

// A fresh name beside `path` for a file that becomes `path` by a rename:
// "<path>.part-<process id>-<n>", unique within and across processes.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);
// The process id in a file name made by TemporaryPathFor; 0 for any other name.
long TemporaryOwner(std::string_view fileName);
// Deletes the temporaries below `root` whose process no longer runs (left by a
// process killed mid-write); those of running processes may be in use and
// stay. Returns how many were deleted.
int RemoveStaleTemporaries(const std::filesystem::path& root);

// Replaces `path` all at once: writes a temporary file beside it, syncs it,
// then renames it over the target, creating parent folders first. On any
// failure the temporary is removed, the old file is left as it was, one error
// line is logged and false is returned.
bool AtomicWriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view text);

// The whole file, or nullopt if it cannot be opened or read (no log line).
std::optional<std::vector<std::uint8_t>> ReadAllBytes(const std::filesystem::path& path);
// The whole file as UTF-8 text, without a leading byte order mark.
std::optional<std::string> ReadAllText(const std::filesystem::path& path);

}  // namespace Runtime
