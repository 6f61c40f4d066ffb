/*
 * Stores downloaded bundles as files and opens them again, falling back to packaged copies.
 * PrepareDownload aims a request at its cache file, TryWriteCache checks the size and writes or
 * queues the result, and Update drains the queue within a budget. Write puts the file in place,
 * opens the bundle and answers the callback. Reads and writes meet through the shared file name,
 * so both sides must build it alike. Until Initialize runs, reads find nothing and requests are
 * left as they are.
 */
#include "assets/download/webgl_load_cache.h"

#include <algorithm>
#include <system_error>

#include "assets/download/webgl_bundle_cache.h"
#include "core/digest/md5_digest.h"
#include "core/scramble/encrypt_mgr.h"
#include "runtime/assets/asset_bundle.h"
#include "runtime/http/web_request.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace SrpEngine::WebGL {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileList = "file_list.txt";
constexpr std::string_view kPackagedBundleFolder = "AssetBundle/";
constexpr std::string_view kBundleExtension = ".ab";

// The length of a file, or -1 when it is missing or not a regular file.
std::int64_t FileLength(const fs::path& path) {
  // The error_code overloads turn a file system failure into -1 instead of an exception. An empty
  // file gives 0 and so stays distinct from a missing one.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return -1;
  const auto length = fs::file_size(path, ec);
  return ec ? -1 : static_cast<std::int64_t>(length);
}

// A cached file of unknown size is taken only when its bytes are the ones the md5 names.
bool FileHasMd5(const fs::path& path, std::string_view md5) {
  // The error text is dropped: a file that cannot be read counts as a mismatch.
  std::string error;
  const auto digest = Digest::Md5OfFile(path, error);
  return digest && WebGLLoadCache::SameMd5(Digest::ToHex(*digest, false), md5);
}

// Also true for a directory, for which FileLength gives -1; TryReadCache relies on that
// difference.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

void WebGLLoadCache::Initialize() {
  isUseCache_ = true;
  cacheRootDir_ = Runtime::Paths::PersistentDataPath();
  streamingAssetsDir_ = Runtime::Paths::PackagedFilesPath();
  // Emptied first, so that a second Initialize does not keep entries of the earlier list.
  streamingAssetsSet_.clear();
  // Downloads and copies of a process killed mid-write would otherwise stay for ever.
  if (!cacheRootDir_.empty()) Runtime::RemoveStaleTemporaries(cacheRootDir_);

  std::string list;
  // With encrypted assets the list lies under an alias name and is read through EncryptMgr. In
  // both modes an unreadable list becomes empty text, and then no packaged copy is offered.
  if (EncryptMgr::IsEncryptAsset()) {
    const fs::path alias = streamingAssetsDir_ / EncryptMgr::GetAliasResPath(kFileList);
    list = EncryptMgr::ReadEncryptFile(alias.string()).value_or(std::string());
  } else if (!streamingAssetsDir_.empty()) {
    list = Runtime::ReadAllText(streamingAssetsDir_ / kFileList).value_or(std::string());
  }
  std::size_t pos = 0;
  while (pos < list.size()) {
    // The last line needs no newline and empty lines are skipped: "a\nb" yields "a" from 0 to 1
    // and "b" from 2 to 3. Lookups compare whole entries, so other characters such as '\r' stay
    // part of the name.
    std::size_t eol = list.find('\n', pos);
    if (eol == std::string::npos) eol = list.size();
    if (eol > pos) streamingAssetsSet_.emplace(list.substr(pos, eol - pos));
    pos = eol + 1;
  }
}

bool WebGLLoadCache::IsInStreamingAssets(std::string_view path) {
  return isUseCache_ && streamingAssetsSet_.contains(path);
}

std::string WebGLLoadCache::GetStreamingAssetPath(std::string_view relativePath) {
  if (!isUseCache_) return {};
  std::string p(kPackagedBundleFolder);
  p += relativePath;
  if (!streamingAssetsSet_.contains(p)) return {};
  // The list is packaged with the app, but the names in it still come from the manifest.
  const auto path = Runtime::ConfinePath(streamingAssetsDir_, p);
  if (!path) return {};
  // The alias is derived from the listed name, and callers get the path that DecryptAgentAssets
  // returns, not the alias itself. Without a result the string is empty, which callers read as no
  // packaged copy.
  if (EncryptMgr::IsEncryptAsset()) {
    const fs::path alias = streamingAssetsDir_ / EncryptMgr::GetAliasResPath(p);
    return EncryptMgr::DecryptAgentAssets(alias.string()).value_or(std::string());
  }
  return path->string();
}

// The md5 is part of the name, so a bundle with new content gets a new file and is not confused
// with its older one. Bundle "hero" with md5 "ab12" and ".ab" becomes "hero_ab12.ab".
std::string WebGLLoadCache::CacheFileName(std::string_view bundleName, std::string_view md5,
                                          std::string_view extension, bool isLua) {
  std::string name;
  if (isLua) name = "LuaAssetBundle/";
  name += bundleName;
  name += '_';
  name += md5;
  name += extension;
  return name;
}

void WebGLLoadCache::PrepareDownload(Runtime::WebRequest& www, std::string_view bundleName,
                                     std::string_view md5, std::string_view extension, bool isLua) {
  if (!isUseCache_) return;
  // Has to be the same path that TryWriteCache builds: Write commits the temporary file only when
  // the two are equal.
  const auto path = Runtime::ConfinePath(cacheRootDir_, CacheFileName(bundleName, md5, extension, isLua));
  if (!path) return;
  www.SetDownloadFile(path->string());
  // The body keeps its temporary name until Write calls CommitDownload.
  www.DeferDownloadCommit();
}

// A function set through SetOpenBundle replaces both the lookup of an open bundle and the read
// from disk.
Runtime::AssetBundle* WebGLLoadCache::Open(const std::string& bundleName, const fs::path& path) {
  if (openBundle_) return openBundle_(bundleName, path);
  // The engine refuses a second open of a bundle; hand out the open one instead.
  if (Runtime::AssetBundle* open = WebGLBundleCache::PeekAssetBundle(bundleName)) return open;
  return Runtime::AssetBundle::LoadFromFile(path);
}

// The bytes are moved from only on the last path; in the other two cases they stay with the
// caller, which frees them.
Runtime::AssetBundle* WebGLLoadCache::OpenVerified(const std::string& bundleName, const fs::path& path,
                                                   std::string& bytes) {
  if (openBundle_) return openBundle_(bundleName, path);
  if (Runtime::AssetBundle* open = WebGLBundleCache::PeekAssetBundle(bundleName)) return open;
  return Runtime::AssetBundle::LoadFromVerifiedBytes(std::move(bytes));
}

Runtime::AssetBundle* WebGLLoadCache::TryReadCache(std::string_view bundleName, std::string_view md5,
                                                   std::string_view extension, bool isLua,
                                                   std::int32_t size) {
  if (!isUseCache_) return nullptr;
  const std::string name = CacheFileName(bundleName, md5, extension, isLua);
  const auto path = Runtime::ConfinePath(cacheRootDir_, name);
  if (!path) return nullptr;
  const std::int64_t length = FileLength(*path);
  if (length >= 0) {
    // A file of another length hides the packaged copy: the bundle is downloaded again.
    if (size == 0 ? !FileHasMd5(*path, md5) : length != size) return nullptr;
    return Open(std::string(bundleName), *path);
  }
  // Reached when there is no regular file of readable length. Anything else at that path, such as
  // a directory, hides the packaged copy too.
  if (Exists(*path)) return nullptr;
  const std::string packaged = GetStreamingAssetPath(name);
  if (packaged.empty()) return nullptr;
  return Open(std::string(bundleName), packaged);
}

void WebGLLoadCache::TryWriteCache(std::string_view bundleName, std::string_view md5,
                                   std::string_view extension, bool isLua, std::int32_t size,
                                   std::unique_ptr<Runtime::WebRequest> www, WriteComplete writeComplete,
                                   bool isSync) {
  const std::uint64_t received = www ? www->DownloadedBytes() : 0;
  // A missing request counts as 0 bytes and fails both cases, and so does a negative size.
  const bool rightSize = size == 0 ? received > 0 : size > 0 && received == static_cast<std::uint64_t>(size);
  std::optional<fs::path> path;
  if (rightSize && www) {
    path = Runtime::ConfinePath(cacheRootDir_, CacheFileName(bundleName, md5, extension, isLua));
  } else {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLLoadCache] TryWriteCache 失败, 大小不一致, {0} {1} {2} {3}", bundleName,
                              md5, received, size);
  }
  // Wrong size or a name outside the cache folder: the callback is answered within this call, even
  // when a queued write was asked for.
  if (!path) {
    www.reset();
    if (writeComplete) writeComplete(nullptr, LoadResult::ErrorFile);
    return;
  }
  // Carries the received byte count, which equals the manifest size when that is known. Write can
  // therefore check the file's length even for an unknown size.
  WriteCacheItem item{std::string(bundleName), std::move(*path), std::move(www), std::move(writeComplete),
                      static_cast<std::int64_t>(received)};
  if (isSync) {
    Write(item);
  } else {
    waitCacheQueue_.push_back(std::move(item));
  }
}

void WebGLLoadCache::Write(WriteCacheItem& item) {
  // A file already there is only logged; the write goes on.
  if (Exists(item.path)) {
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLLoadCache] WriteCache BigBugg!!! Write File Repeat {0}",
                              item.path.string());
  }
  Runtime::WebRequest& www = *item.www;
  // A pending download means the body lies in a temporary file. Otherwise it is in memory and has
  // to be written out.
  const bool kept = !www.PendingDownload().empty();
  const auto data = www.Data();
  // For a body on disk the length comes from the request's counter, since the data in memory need
  // not be complete.
  const std::uint64_t length = kept ? www.DownloadedBytes() : data.size();
  if (writeBufferSize_ == 0) writeBufferSize_ = kWriteBufferSize;
  if (static_cast<std::int64_t>(length) > writeBufferSize_) {
    writeBufferSize_ = static_cast<std::int64_t>(length);
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLLOadCache] WriteCache, file over big!!!! {0}  {1}", item.path.string(),
                              length);
  }
  bool written = false;
  if (!kept) {
    written = Runtime::AtomicWriteFile(item.path, data);
  } else if (fs::path(www.DownloadPath()) == item.path) {
    // Already on disk beside its cache file; the rename makes it one, atomically.
    written = www.CommitDownload();
  } else {
    // A temporary file meant for another path is not committed; written stays false and the
    // callback gets ErrorFile.
    Runtime::Debug::LogFormat(Runtime::LogType::Error,
                              "[WebGLLoadCache] WriteCache: {0} was downloaded to {1}", item.path.string(),
                              www.DownloadPath());
  }
  // Checks what is really on disk, so a short write is not reported as success.
  written = written && FileLength(item.path) == item.size;
  // A body the scheduler checked and kept in memory opens from there; the
  // file on disk is only for later runs.
  std::string verified;
  // The copy in memory is used only when it has the full length; otherwise the string stays empty
  // and the bundle is opened from the file. The bytes must be taken before the request is released
  // below.
  if (kept && written && www.Data().size() == length) verified = www.TakeData();
  item.www.reset();
  WriteComplete complete = std::move(item.writeComplete);
  if (!written) {
    if (complete) complete(nullptr, LoadResult::ErrorFile);
    return;
  }
  Runtime::AssetBundle* bundle =
      verified.empty() ? Open(item.bundleName, item.path) : OpenVerified(item.bundleName, item.path, verified);
  if (!bundle) {
    // Verified bytes that still do not open: drop the file so it is not served again.
    std::error_code ec;
    fs::remove(item.path, ec);
    if (complete) complete(nullptr, LoadResult::ErrorFile);
    return;
  }
  if (complete) complete(bundle, LoadResult::Succ);
}

void WebGLLoadCache::Update() {
  if (waitCacheQueue_.empty()) return;
  // The number is fixed before the loop, so writes queued by a callback do not lengthen this
  // frame. The emptiness test in the loop covers a callback that calls Clear.
  const int n = std::min(static_cast<int>(waitCacheQueue_.size()), maxWritingCount_);
  std::int64_t sum = 0;
  for (int i = 0; i < n && !waitCacheQueue_.empty(); ++i) {
    // Moved out and popped before Write, because the callback may change the queue and a reference
    // into it could dangle.
    WriteCacheItem item = std::move(waitCacheQueue_.front());
    waitCacheQueue_.pop_front();
    Write(item);
    sum += item.size;
    // Tested after the write, so one large file still gets through. With the default limit of
    // 3145728, queued files of 2, 2 and 1 MiB give 2097152, then 4194304, and the third waits for
    // the next Update.
    if (sum >= maxWritingSize_) break;
  }
}

void WebGLLoadCache::Clear() {
  std::deque<WriteCacheItem> dropped;
  // Swapped out first, so that a callback which queues a new write neither disturbs the loop below
  // nor has that write dropped.
  dropped.swap(waitCacheQueue_);
  streamingAssetsSet_.clear();
  for (WriteCacheItem& item : dropped) {
    item.www.reset();
    if (item.writeComplete) item.writeComplete(nullptr, LoadResult::ErrorFile);
  }
}

// Decides whether a fetched text or byte block may be copied, and sets path only when it returns
// true.
bool WebGLLoadCache::CopyTarget(std::string_view relativePath, fs::path& path) {
  if (!isUseCache_) return false;
  // A URL that does not lie below the update URL keeps its scheme; it has no place in the cache.
  if (relativePath.find("://") != std::string_view::npos) return false;
  // A bundle file is only ever written once its md5 matched; a copy of the
  // same bytes fetched as text or bytes was never checked.
  if (relativePath.ends_with(kBundleExtension)) return false;
  const auto confined = Runtime::ConfinePath(cacheRootDir_, relativePath);
  // The first copy stays: an existing file is not replaced until it has been deleted, for example
  // through TryDeleteCacheFile.
  if (!confined || Exists(*confined)) return false;
  path = *confined;
  return true;
}

void WebGLLoadCache::TryCacheTextToFile(std::string_view relativePath, std::string_view data) {
  fs::path path;
  if (!CopyTarget(relativePath, path)) return;
  if (!Runtime::AtomicWriteFile(path, data)) {
    Runtime::Debug::LogError("数据写入本地失败,path:" + path.string() + "   error:" + "write failed");
  }
}

void WebGLLoadCache::TryCacheBytesToFile(std::string_view relativePath, std::span<const std::uint8_t> data) {
  fs::path path;
  if (!CopyTarget(relativePath, path)) return;
  if (!Runtime::AtomicWriteFile(path, data)) {
    Runtime::Debug::LogError("数据写入本地失败,path:" + path.string() + " error:" + "write failed");
  }
}

void WebGLLoadCache::TryDeleteCacheFile(std::string_view relativePath) {
  // The lookup returns only an existing regular file below the cache folder, so nothing outside it
  // is removed. A failed removal is ignored.
  const std::string path = TryGetCacheFilePath(relativePath);
  std::error_code ec;
  if (!path.empty()) fs::remove(path, ec);
}

bool WebGLLoadCache::SameMd5(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // Folds only A to Z, so "AB12" equals "ab12"; texts of different length are unequal.
  return std::ranges::equal(a, b, {}, lower, lower);
}

std::string WebGLLoadCache::TryGetCacheFilePath(std::string_view relativePath) {
  // Full URLs are turned away as in CopyTarget, which never stores a copy under such a name.
  if (!isUseCache_ || relativePath.find("://") != std::string_view::npos) return {};
  const auto path = Runtime::ConfinePath(cacheRootDir_, relativePath);
  if (!path || FileLength(*path) < 0) return {};
  return path->string();
}

}  // namespace SrpEngine::WebGL
