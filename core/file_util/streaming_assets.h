// Reading the files packaged with the app, from the packaged-files folder
// (Runtime::Paths::PackagedFilesPath, the directory standing for the
// package's asset root). Paths are relative to that root and confined to it.
// Files are read whole and decoded as UTF-8 (a leading byte-order mark
// dropped, malformed bytes as U+FFFD). Directory listings are cached per
// directory for the process, empty ones too. Main thread only.
//
// Two copies with their own caches: SrpEngine's answers "" on any failure;
// Vantor's (the scripts') gives the failure to its caller.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Core {

// The reader behind both copies.
class PackagedFiles {
 public:
  explicit PackagedFiles(const char* owner) : owner_(owner) {}

  struct Text {
    std::optional<std::string> value;
    std::string error;  // set when there is no value
  };
  // The whole file. Fails for a refused name, a missing or unreadable file,
  // or no packaged-files folder (logged once: "Can not get assetManager.").
  Text ReadAllText(std::string_view path);
  // Whether the last part of the path is an entry of its directory.
  bool Existed(std::string_view path);
  // The names in a directory ("" is the root), files and subdirectories.
  const std::set<std::string>& GetFilesInDir(std::string_view dir);
  // Forgets the cached listings (tests; the folder changed).
  void ForgetListings() { folderLookup_.clear(); }

 private:
  const char* owner_;
  std::map<std::string, std::set<std::string>, std::less<>> folderLookup_;
  bool reportedNoFolder_ = false;
};

}  // namespace Core

namespace SrpEngine {

class StreamingAssets {
 public:
  // "" on any failure.
  static std::string ReadAllText(std::string_view path);
  static bool Existed(std::string_view path);
  static const std::set<std::string>& GetFilesInDir(std::string_view dir);
  static Core::PackagedFiles& reader();
};

}  // namespace SrpEngine

namespace Vantor {

class StreamingAssets {
 public:
  // No value, and the cause in `error`, on failure.
  static std::optional<std::string> ReadAllText(std::string_view path, std::string* error = nullptr);
  static bool Existed(std::string_view path);
  static const std::set<std::string>& GetFilesInDir(std::string_view dir);
  static Core::PackagedFiles& reader();
};

}  // namespace Vantor
