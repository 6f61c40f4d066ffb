/*
 * Resolves a relative name under the packaged-files folder, then either reads and decodes the file
 * or lists a directory into a cache. Existence checks are answered from those listings, not from
 * the file itself. The two StreamingAssets classes forward to separate static readers, so neither
 * the cached listings nor the log-once flag is shared between them.
 */
#include "core/file_util/streaming_assets.h"

#include <filesystem>
#include <system_error>

#include "core/file_util/files_utility.h"
#include "core/text_util/utf_text.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace Core {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoFolder = "Can not get assetManager.";

}  // namespace

PackagedFiles::Text PackagedFiles::ReadAllText(std::string_view path) {
  const fs::path root = Runtime::Paths::PackagedFilesPath();
  if (root.empty()) {
    // The flag limits only the log; each call still returns the error text.
    if (!reportedNoFolder_) Runtime::Debug::LogError(kNoFolder);
    reportedNoFolder_ = true;
    return {std::nullopt, kNoFolder};
  }
  const auto file = Runtime::ConfinePath(root, path);
  if (!file) return {std::nullopt, Runtime::Format("{0}: refused packaged path \"{1}\"", owner_, path)};
  // The whole file: a single short read would lose its end.
  const auto bytes = Runtime::ReadAllBytes(*file);
  if (!bytes) return {std::nullopt, Runtime::Format("{0}: cannot read packaged file \"{1}\"", owner_, path)};
  return {TextUtil::DecodeTextFile(*bytes), {}};
}

// The returned reference points into the map, whose nodes do not move, so it survives later
// listings and ends with ForgetListings. The key is the text as given, so "ui" and "ui/" are
// cached separately. A missing folder or refused path is cached as an empty set, and a folder that
// appears later stays unseen until the cache is cleared.
const std::set<std::string>& PackagedFiles::GetFilesInDir(std::string_view dir) {
  if (auto it = folderLookup_.find(dir); it != folderLookup_.end()) return it->second;
  std::set<std::string> names;
  const fs::path root = Runtime::Paths::PackagedFilesPath();
  if (!root.empty()) {
    std::optional<fs::path> folder =
        dir.empty() ? std::optional<fs::path>(root) : Runtime::ConfinePath(root, dir);
    std::error_code ec;
    // An error while listing ends the loop, and the names found so far are what gets cached.
    if (folder)
      for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
  }
  return folderLookup_.emplace(std::string(dir), std::move(names)).first->second;
}

// "ui/main.txt" looks for main.txt in the listing of ui; a bare "main.txt" has an empty directory
// part and is sought in the root. Subdirectories are listed too, so their names also give true.
bool PackagedFiles::Existed(std::string_view path) {
  const std::string name = SrpEngine::FilesUtility::GetFileName(path);
  const std::string dir = SrpEngine::FilesUtility::GetDirectoryName(path);
  return GetFilesInDir(dir).contains(name);
}

}  // namespace Core

namespace SrpEngine {

// Built on the first call and kept for the process; the name given here prefixes the refusal and
// read errors.
Core::PackagedFiles& StreamingAssets::reader() {
  static Core::PackagedFiles files("SrpEngine.StreamingAssets");
  return files;
}

std::string StreamingAssets::ReadAllText(std::string_view path) {
  auto text = reader().ReadAllText(path);
  // The cause is dropped, so a failed read and an empty file look the same to the caller.
  return text.value ? std::move(*text.value) : std::string();
}

bool StreamingAssets::Existed(std::string_view path) {
  return reader().Existed(path);
}

const std::set<std::string>& StreamingAssets::GetFilesInDir(std::string_view dir) {
  return reader().GetFilesInDir(dir);
}

}  // namespace SrpEngine

namespace Vantor {

Core::PackagedFiles& StreamingAssets::reader() {
  static Core::PackagedFiles files("Vantor.StreamingAssets");
  return files;
}

std::optional<std::string> StreamingAssets::ReadAllText(std::string_view path, std::string* error) {
  auto text = reader().ReadAllText(path);
  // Written on failure only; after a success the caller's string keeps its old content.
  if (!text.value && error) *error = std::move(text.error);
  return std::move(text.value);
}

bool StreamingAssets::Existed(std::string_view path) {
  return reader().Existed(path);
}

const std::set<std::string>& StreamingAssets::GetFilesInDir(std::string_view dir) {
  return reader().GetFilesInDir(dir);
}

}  // namespace Vantor
