// The disk cache of downloaded bundles in the persistent data folder, named
// "<bundle>_<md5><ext>" (Lua bundles under "LuaAssetBundle/"), valid while
// its length equals the manifest size (or its md5 matches, when the size is
// unknown). Also the packaged copies listed in
// "file_list.txt", the per-frame write budget for fresh downloads, and
// copies of fetched texts and bytes. Main thread only; all state is static.
//
// Files are only ever written whole (temporary file, then rename), and only
// after the scheduler has checked the download against the manifest's md5,
// so the length check of a read stays sound. A downloaded bundle is renamed
// into place without being forced to disk first: a file torn by a power cut
// fails the length check or the container's checksum and is downloaded again.
// Every name from a manifest or a script is confined to the cache folder.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "assets/load_types.h"
#include "assets/pools/string_keys.h"
#include "runtime/http/web_request.h"

namespace Runtime {
class AssetBundle;
}  // namespace Runtime

namespace SrpEngine::WebGL {

class WebGLLoadCache {
 public:
  // Receives the opened bundle (or null) and the result of one write.
  using WriteComplete = std::function<void(Runtime::AssetBundle* bundle, LoadResult result)>;
  // Opens a bundle file; the default hands out the bundle cache's open bundle
  // of that name when there is one, else reads the file.
  using OpenBundle =
      std::function<Runtime::AssetBundle*(const std::string& bundleName, const std::filesystem::path& path)>;

  static constexpr int kDefaultMaxWritingCount = 10;
  static constexpr std::int32_t kDefaultMaxWritingSize = 3145728;
  static constexpr std::int64_t kWriteBufferSize = 8388608;

  // Switches the cache on over the persistent and packaged folders, deletes
  // the temporaries that processes no longer running left in the cache
  // folder, and reads the packaged list.
  static void Initialize();
  static bool IsUseCache() { return isUseCache_; }
  static const std::filesystem::path& GetCacheRootDir() { return cacheRootDir_; }
  // The cache is on and "file_list.txt" lists the path.
  static bool IsInStreamingAssets(std::string_view path);
  // The packaged copy of "AssetBundle/<relativePath>", or "" when not listed.
  static std::string GetStreamingAssetPath(std::string_view relativePath);
  // "<bundle>_<md5><ext>", or "LuaAssetBundle/<bundle>_<md5><ext>".
  static std::string CacheFileName(std::string_view bundleName, std::string_view md5,
                                   std::string_view extension, bool isLua);

  // Sends the body of `www` straight into the cache folder: to a temporary file
  // beside the bundle's cache file, renamed into place by the write once the
  // scheduler has checked it (so an unchecked body never carries a cache name).
  // Leaves a name that would leave the folder to a body in memory.
  static void PrepareDownload(Runtime::WebRequest& www, std::string_view bundleName, std::string_view md5,
                              std::string_view extension, bool isLua);

  // Opens the cached file when its length equals `size` (a size of 0 is
  // unknown: the file's md5 must then equal `md5`); else (only when no such
  // file exists) the packaged copy. Null when neither opens.
  static Runtime::AssetBundle* TryReadCache(std::string_view bundleName, std::string_view md5,
                                            std::string_view extension, bool isLua, std::int32_t size);
  // Writes a verified download now (isSync) or in a later Update, then opens
  // it: a body in memory is written out, one kept by PrepareDownload is
  // renamed. writeComplete gets (bundle, Succ), or (null, ErrorFile) when the
  // length differs (any non-empty body has the right length when `size` is
  // 0, unknown), the write fails, or the written file does not open.
  static void TryWriteCache(std::string_view bundleName, std::string_view md5, std::string_view extension,
                            bool isLua, std::int32_t size, std::unique_ptr<Runtime::WebRequest> www,
                            WriteComplete writeComplete, bool isSync);
  // Writes queued downloads: at most maxWritingCount, stopping after the
  // write that brings the frame's bytes to maxWritingSize; at least one.
  static void Update();
  // Drops the packaged list and every queued write; each queued write is
  // answered (null, ErrorFile) so that no request is left waiting (a cleared
  // scheduler ignores the answer).
  static void Clear();

  // Copies of fetched texts and bytes below the cache folder; never over an
  // existing file nor under a bundle's name (".ab"); errors are logged only.
  static void TryCacheTextToFile(std::string_view relativePath, std::string_view data);
  static void TryCacheBytesToFile(std::string_view relativePath, std::span<const std::uint8_t> data);
  // The full path of that copy when it exists, else "".
  static std::string TryGetCacheFilePath(std::string_view relativePath);
  // Deletes that copy (one its reader refused); nothing when there is none.
  static void TryDeleteCacheFile(std::string_view relativePath);

  // Two md5 texts name the same digest (hex digits of either case).
  static bool SameMd5(std::string_view a, std::string_view b);

  static void SetMaxWritingCount(int count) { maxWritingCount_ = count; }
  static void SetMaxWritingSize(std::int32_t bytes) { maxWritingSize_ = bytes; }
  static void SetOpenBundle(OpenBundle open) { openBundle_ = std::move(open); }
  static int waitCacheCount() { return static_cast<int>(waitCacheQueue_.size()); }
  // The write buffer's size: 8 MiB from the first write, grown to the
  // largest response (no bytes are held; writes go straight to the file).
  static std::int64_t writeBufferSize() { return writeBufferSize_; }

 private:
  struct WriteCacheItem {
    std::string bundleName;
    std::filesystem::path path;
    std::unique_ptr<Runtime::WebRequest> www;
    WriteComplete writeComplete;
    std::int64_t size = 0;  // the manifest size, or the bytes received when that is unknown
  };
  static void Write(WriteCacheItem& item);
  static Runtime::AssetBundle* Open(const std::string& bundleName, const std::filesystem::path& path);
  // Open for the bytes of the file at `path`, which the scheduler checked
  // against the manifest's md5: taken over, not read back nor summed again.
  static Runtime::AssetBundle* OpenVerified(const std::string& bundleName, const std::filesystem::path& path,
                                            std::string& bytes);
  static bool CopyTarget(std::string_view relativePath, std::filesystem::path& path);

  static inline bool isUseCache_ = false;
  static inline std::filesystem::path cacheRootDir_;
  static inline std::filesystem::path streamingAssetsDir_;
  static inline StringSet streamingAssetsSet_;
  static inline std::deque<WriteCacheItem> waitCacheQueue_;
  static inline int maxWritingCount_ = kDefaultMaxWritingCount;
  static inline std::int32_t maxWritingSize_ = kDefaultMaxWritingSize;
  static inline std::int64_t writeBufferSize_ = 0;
  static inline OpenBundle openBundle_;
};

}  // namespace SrpEngine::WebGL
