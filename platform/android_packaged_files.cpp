/*
 * Turns names handed in by callers into asset paths and answers them through the Java asset
 * manager: files as decoded text, folders as cached sets of entry names. A read and a first
 * listing both go through HasAssetManager, which runs the one-time set-up, so callers need no call
 * beforehand. A read opens a Java stream, copies it chunk by chunk into a native string, closes
 * it, and decodes only when no step failed. Existence checks open nothing: they look for the last
 * path part in its folder's listing.
 */
#include "platform/android_packaged_files.h"

#include <algorithm>
#include <filesystem>

#include "core/text_util/utf_text.h"
#include "platform/java_bridge.h"
#include "runtime/android/java_names.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace Platform {
namespace {

namespace names = Runtime::Android;
using Runtime::Jni::Object;

// Bytes asked of one read when available() reports less (0 included).
constexpr std::int32_t kMinChunk = 64 << 10;
constexpr std::int32_t kMaxChunk = 4 << 20;
// Reads in a row that may deliver nothing before the stream counts as stuck:
// a stream may hand over 0 bytes now and then, but one that never moves
// would hold the main thread for ever.
constexpr int kMaxEmptyReads = 16;

// The asset path for a name from outside: relative, no "..", no backslash.
std::optional<std::string> AssetPath(std::string_view path) {
  // Confining under "/" yields an absolute path; taking the "/" off again leaves the relative form
  // that the asset manager expects.
  auto confined = Runtime::ConfinePath("/", path);
  if (!confined) return std::nullopt;
  return confined->lexically_relative("/").generic_string();
}

}  // namespace

void AndroidPackagedFiles::SetUp() {
  if (setUp_) return;
  // Set before the lookup, so a failed attempt is not repeated and its error is logged once per
  // reader.
  setUp_ = true;
  Object activity;
  if (JavaBridge::Available())
    if (auto player = Runtime::Jni::Class::Find(names::kPlayerClass))
      activity = player.value()
                     .GetStatic<Object>(names::kCurrentActivityField, names::kActivityType)
                     .value_or(Object());
  // No JVM, a missing player class and a null activity field all end here with the same message.
  if (!activity) {
    Runtime::Debug::LogError("Can not get method: currentActivity");
    return;
  }
  assetManager_ = activity.Call<Object>("getAssets", names::kGetAssetsSignature).value_or(Object());
  if (!assetManager_) Runtime::Debug::LogError("Can not get assetManager.");
}

bool AndroidPackagedFiles::HasAssetManager() {
  SetUp();
  return static_cast<bool>(assetManager_);
}

AndroidPackagedFiles::Text AndroidPackagedFiles::ReadAllText(std::string_view path) {
  if (!HasAssetManager()) return {std::nullopt, "Can not get assetManager."};
  const auto asset = AssetPath(path);
  if (!asset) return {std::nullopt, Runtime::Format("refused packaged path \"{0}\"", path)};
  auto opened = assetManager_.Call<Object>("open", names::kOpenSignature, *asset);
  if (!opened || !opened.value()) {
    return {std::nullopt,
            Runtime::Format("cannot open packaged file \"{0}\": {1}", *asset, opened.error().message)};
  }
  const Object stream = std::move(opened).value();

  // Read until the end: available() is only a hint, and one read may stop short.
  std::string bytes;
  // Abnormal exits from the loop store their reason here and break instead of returning, so the
  // close below still runs.
  std::string failure;
  int emptyReads = 0;
  for (;;) {
    const std::int32_t hint = stream.Call<std::int32_t>("available", names::kAvailableSignature).value_or(0);
    // A hint of 0 asks for 65536 bytes and a hint of 10000000 for 4194304, so a wrong hint costs
    // extra rounds but no huge buffer.
    const std::int32_t chunk = std::clamp(hint, kMinChunk, kMaxChunk);
    auto buffer = Runtime::Jni::NewByteArray(chunk);
    if (!buffer) {
      failure = buffer.error().message;
      break;
    }
    auto read = stream.Call<std::int32_t>("read", names::kReadSignature, buffer.value());
    if (!read) {
      failure = read.error().message;
      break;
    }
    const std::int32_t count = read.value();
    if (count < 0) break;  // end of the stream
    if (count > chunk) {
      failure = "read reported more bytes than asked";
      break;
    }
    if (count == 0) {
      if (++emptyReads >= kMaxEmptyReads) {
        failure = Runtime::Format("{0} reads in a row delivered nothing", emptyReads);
        break;
      }
      continue;
    }
    emptyReads = 0;
    // Checked before the bytes are copied, in 64 bits; a file of exactly kMaxFileBytes still
    // passes.
    if (static_cast<std::int64_t>(bytes.size()) + count > kMaxFileBytes) {
      failure = Runtime::Format("larger than {0} bytes", kMaxFileBytes);
      break;
    }
    auto filled = Runtime::Jni::Unbox(buffer.value());
    if (!filled) {
      failure = filled.error().message;
      break;
    }
    const auto& data = filled.value().AsBytes();
    if (static_cast<std::int64_t>(data.size()) < count) {
      failure = "the buffer came back short";
      break;
    }
    // Only the first count bytes come from this read; the rest of the buffer is not file content.
    bytes.append(reinterpret_cast<const char*>(data.data()), static_cast<std::size_t>(count));
  }
  stream.Call("close", names::kCloseSignature);
  if (!failure.empty())
    return {std::nullopt, Runtime::Format("cannot read packaged file \"{0}\": {1}", *asset, failure)};
  // Decoding waits for the whole file, so a character split between two chunks is joined again
  // first.
  return {
      TextUtil::DecodeTextFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
      {}};
}

const std::set<std::string>& AndroidPackagedFiles::GetFilesInDir(std::string_view dir) {
  // Map nodes do not move, so a returned reference stays valid while other folders are added.
  if (auto it = folderLookup_.find(dir); it != folderLookup_.end()) return it->second;
  std::set<std::string> entries;
  if (HasAssetManager()) {
    std::optional<std::string> asset = dir.empty() ? std::optional<std::string>("") : AssetPath(dir);
    if (asset) {
      auto listed =
          assetManager_.Call<std::vector<std::optional<std::string>>>("list", names::kListSignature, *asset);
      // A refused name or a failed listing leaves the set empty, and that empty set is cached like
      // a real one.
      if (listed)
        for (const auto& name : listed.value())
          if (name) entries.insert(*name);
    }
  }
  return folderLookup_.emplace(std::string(dir), std::move(entries)).first->second;
}

// "ui/a.txt" looks for "a.txt" in "ui", and "a.txt" looks in the root. Listings name subfolders
// too, so a folder's path also answers true.
bool AndroidPackagedFiles::Existed(std::string_view path) {
  const std::size_t cut = path.rfind('/');
  const std::string_view dir = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
  const std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return GetFilesInDir(dir).contains(std::string(name));
}

}  // namespace Platform
