// The one process-wide file loader through which every script file reaches
// a Lua state: `require`, DoFile, and the scripts' dofile/loadfile.
//
// Creating a loader makes it the current one; destroying the current one
// leaves none (every read then misses). Subclasses replace the two virtual
// operations. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::Lua {

// Bytes of one script file, or none (data == nullptr) when it was not found.
// A non-null pointer with size 0 is an empty file. `fullPath` says where the
// bytes came from (empty when the loader cannot tell); it stays valid as
// long as the bytes.
struct FileBytes {
  const char* data = nullptr;
  std::size_t size = 0;
  std::string_view fullPath = {};
  explicit operator bool() const { return data != nullptr; }
};

class FileLoader {
 public:
  FileLoader();
  virtual ~FileLoader();
  FileLoader(const FileLoader&) = delete;
  FileLoader& operator=(const FileLoader&) = delete;

  // The current loader, or null.
  static FileLoader* Current();

  // Chunks are named "@" + the name asked for; with this set (for a
  // debugger), "@" + the file's full path when the loader gives one.
  static inline bool fullPathChunkNames = false;

  // Reads one file. `name` is the module name with "." turned into "/" for
  // `require`, or the path as passed for a run-file. The bytes must stay
  // valid until the next ReadFile or UnloadTextAssets. The default searches
  // the search paths (see ReadFromSearchPaths).
  virtual FileBytes ReadFile(std::string_view name);
  // Releases what earlier reads hold; called by the runtime right after each
  // successful compile of a file this loader returned. Must not throw.
  virtual void UnloadTextAssets();

  // Folders searched by the default reader, in the order added.
  void AddSearchPath(std::string folder);
  void ClearSearchPaths() { searchPaths_.clear(); }
  const std::vector<std::string>& searchPaths() const { return searchPaths_; }

  // True when `name` stays inside a root: not empty, relative, no ".."
  // part, no backslash or control character.
  static bool IsSafeName(std::string_view name);

 protected:
  // Looks for "<folder>/<name>" (".lua" appended unless present) in every
  // search path; the bytes and their full path live in this loader until
  // the next read.
  FileBytes ReadFromSearchPaths(std::string_view name);

 private:
  std::vector<std::string> searchPaths_;
  std::string buffer_;
  std::string bufferPath_;
};

}  // namespace Runtime::Lua
