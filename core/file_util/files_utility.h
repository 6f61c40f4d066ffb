// File and directory helpers for the disk cache, the download collection and
// the platform bridges. Paths are platform paths ('/' separated). Text files
// are read as UTF-8 honouring a byte-order mark (UTF-8 or UTF-16) and written
// as UTF-8 without one. Failures are values: a missing file reads as "", no
// lines or size 0; operations that can fail return false. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace SrpEngine {

enum class SearchOption { TopDirectoryOnly, AllDirectories };

class FilesUtility {
 public:
  // Creates the directory part of a file path (and missing parents).
  static bool InsureDirectory(std::string_view path);
  static bool CreateDirectory(std::string_view dir);
  static bool IsFileExists(std::string_view path);
  static bool IsDirectoryExists(std::string_view dir);
  // The text before the last '/' (trailing '/' of it dropped; "/" for a
  // child of the root); "" when there is none.
  static std::string GetDirectoryName(std::string_view path);
  // The text after the last '/'.
  static std::string GetFileName(std::string_view path);

  // Deletes the file when it exists; false when it exists and stays.
  static bool DeleteFile(std::string_view path);
  // Nothing when missing. Deletes every entry (read-only files made
  // writable first, subdirectories recursively), then the directory itself
  // when includeRootDir; a failure of that last step is logged as an error.
  // False on the first failure (the walk stops there).
  static bool DeleteDirectory(std::string_view directoryPath, bool includeRootDir);
  // Ensures the target's directory, then copies; an existing target without
  // `overwritten` is a failure.
  static bool CopyFile(std::string_view sourceFilePath, std::string_view destFilePath, bool overwritten);
  // Files of each level first, then subdirectories, recursively; existing
  // targets are kept unless `overwritten`. A failure stops the copy and is
  // logged as an error; files copied before it stay.
  static bool CopyDirectory(std::string_view sourceFolder, std::string_view destFolder, bool overwritten);

  // "" when the file does not exist or cannot be read.
  static std::string ReadAllText(std::string_view path);
  // Lines split at "\r\n", "\n" or "\r"; a final line break adds no empty line.
  static std::vector<std::string> ReadLines(std::string_view path);
  static std::vector<std::string> ReadAllLines(std::string_view path) { return ReadLines(path); }
  // Ensures the directory, then replaces the file atomically (an old file is
  // never left half written).
  static bool WriteAllText(std::string_view path, std::string_view text);
  // Each line followed by "\n".
  static bool WriteAllLines(std::string_view path, const std::vector<std::string>& lines);

  // 0 when missing; "kb": bytes / 1024 in whole numbers; "mb": bytes * (1/1024)
  // * (1/1024) as a float; any other unit: bytes.
  static float GetFileSize(std::string_view path, std::string_view unit);

  // Paths (directory joined with the relative name) of files whose names match
  // the wildcard pattern ('*' any run, '?' one character; case-sensitive),
  // each level's files in name order before its subdirectories'. Empty when
  // the directory does not exist.
  static std::vector<std::string> GetFiles(std::string_view directoryPath, std::string_view searchPattern,
                                           SearchOption option);
  static std::vector<std::string> GetAllFiles(std::string_view directoryPath, SearchOption option) {
    return GetFiles(directoryPath, "*", option);
  }

  // The file's full name from position (full directory length + 1) on, both
  // made absolute, backslashes turned into '/', one trailing '/' of the
  // directory dropped. Not checked to lie inside; "" when shorter.
  static std::string RelativePath(std::string_view directory, std::string_view file);
  // The relative reference from the first file's location to the second:
  // shared leading directories dropped, "../" per remaining directory of the
  // first, URI escaping for characters outside the path set.
  static std::string FileRelativePath(std::string_view file1, std::string_view file2);

  // Cuts at the depth-th '/'. Depth 0 (or less) or a path without '/' is
  // returned unchanged.
  // From the left: "a/b/c/d.txt" gives a, a/b, then a/b/c for 3 and more.
  static std::string GetL2RDirPath(std::string_view path, int depth);
  // From the right: "a/b/c/d.txt" gives a/b/c, a/b, then a for 3 and more.
  static std::string GetR2LDirPath(std::string_view path, int depth);
  // The last part of GetR2LDirPath: c for depth 1, b for depth 2.
  static std::string GetR2LDirName(std::string_view path, int depth);

  // Logs the file's first four bytes (those that exist) as error lines, in
  // decimal; true, after an "isBom" error line, when the file is longer
  // than two bytes and starts with EF BB BF. The file is not changed; a
  // missing file gives false without a line.
  static bool TryDelBom(std::string_view path);
};

}  // namespace SrpEngine
