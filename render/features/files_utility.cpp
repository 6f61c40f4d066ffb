/*
 * Deletion goes through the error-code forms of std::filesystem, and failures end in the log. Both
 * entry points read the type of the path itself, not of a link's target, and choose the route by
 * it. DeleteTree recurses into real directories and gives other entries to DeleteEntry; after a
 * failed entry it still tries the rest.
 */
#include "render/features/files_utility.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/log.h"

namespace Qel::Rendering::SRP {

namespace fs = std::filesystem;

namespace {

void LogFailure(const std::error_code& ec, const fs::path& path) {
  Runtime::Debug::LogError(fmt::format("{}: {}", ec.message(), path.string()));
}

// Deletes one non-directory entry; a link goes as a link.
void DeleteEntry(const fs::path& path, fs::file_status status) {
  std::error_code ec;
  // Windows refuses to delete a read-only file, so the owner's write bit is added first, leaving
  // the other bits as they are.
  if (status.type() == fs::file_type::regular && (status.permissions() & fs::perms::owner_write) == fs::perms::none) {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
    if (ec) {
      LogFailure(ec, path);
      return;
    }
  }
  // remove also returns false for a path that is already gone; ec is set only on a real failure,
  // so a vanished entry is not logged.
  if (!fs::remove(path, ec) && ec) LogFailure(ec, path);
}

void DeleteTree(const fs::path& directory) {
  // Listed first, deleted after: removing entries under a running listing
  // may make it skip others.
  std::vector<std::pair<fs::path, fs::file_status>> entries;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status status = it->symlink_status(ec);
    if (!ec) entries.emplace_back(it->path(), status);
  }
  // A listing that broke off ends here, before anything in this directory is deleted.
  if (ec) {
    LogFailure(ec, directory);
    return;
  }
  for (const auto& [path, status] : entries) {
    if (status.type() == fs::file_type::directory) DeleteTree(path);
    else DeleteEntry(path, status);
  }
  if (!fs::remove(directory, ec) && ec) LogFailure(ec, directory);
}

}  // namespace

void FilesUtility::DeleteFile(const std::string& filePath) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(filePath, ec);
  // Directories are turned away because remove would delete an empty one.
  if (!fs::exists(status) || status.type() == fs::file_type::directory) return;
  if (!fs::remove(filePath, ec) && ec) LogFailure(ec, filePath);
}

void FilesUtility::DeleteDirectory(const std::string& directoryPath) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(directoryPath, ec);
  if (status.type() == fs::file_type::symlink) {
    // Only a link to a folder counts as the folder; its target is left alone.
    if (fs::is_directory(fs::status(directoryPath, ec))) DeleteEntry(directoryPath, status);
    return;
  }
  if (status.type() != fs::file_type::directory) return;
  DeleteTree(directoryPath);
}

}  // namespace Qel::Rendering::SRP
