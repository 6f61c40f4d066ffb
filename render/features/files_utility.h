// The pipeline's own file deletion helpers (apart from the framework's
// SrpEngine::FilesUtility). Failures are logged as errors with the system's
// message and the path; nothing is thrown. Main thread only.
#pragma once

#include <string>

namespace Qel::Rendering::SRP {

class FilesUtility {
 public:
  // Deletes the file (or the symbolic link itself) when it exists.
  static void DeleteFile(const std::string& filePath);
  // When the directory exists: deletes its files (read-only ones made
  // writable first), its subdirectories by recursion, then itself. Only
  // what lies inside is touched: a symbolic link, to a file or a folder, is
  // removed as a link and never followed, also when it is the path given.
  static void DeleteDirectory(const std::string& directoryPath);
};

}  // namespace Qel::Rendering::SRP
