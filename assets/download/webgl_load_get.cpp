// The text and bytes GETs of the load utility: each try its own transfer,
// a failed try repeated while tries are left, answers kept as local copies
// and served from them when asked.
#include <exception>
#include <memory>
#include <unordered_map>

#include "assets/download/webgl_load_cache.h"
#include "assets/download/webgl_load_shared.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/download/webgl_update_url.h"
#include "runtime/http/web_request.h"
#include "runtime/log.h"
#include "runtime/paths.h"

namespace SrpEngine::WebGL {

namespace {

using Runtime::LogType;
using Runtime::WebRequest;

// One try of a GET. RequestGet fills text and RequestGetBytes fills bytes, so one of the two
// callbacks is empty and the filled one decides how the answer is stored and handed over.
struct TextRequest {
  std::string url;
  // The update URL as it stood when the try began. It may be switched while the transfer runs, and
  // the copy's name is worked out only at the end.
  std::string rememberedUpdateUrl;
  int triesLeft = 0;
  int timeout = 0;
  bool fromCopy = false;
  WebGLLoadUtility::GetComplete text;
  WebGLLoadUtility::GetBytesComplete bytes;
  std::unique_ptr<WebRequest> www;
};

// The map owns each running try. Completions carry the id and not a pointer, so one whose entry is
// gone simply finds nothing.
struct GetState {
  std::unordered_map<std::uint64_t, std::unique_ptr<TextRequest>> textRequests;
  std::uint64_t nextTextId = 1;
  std::string lastGetError;
};

// Never destroyed: transfers may still be torn down while the process exits.
GetState& S() {
  static GetState* const state = new GetState();
  return *state;
}

// The URL without the update URL and its slash, and without its query and
// fragment: where the one copy of the answer lives. A cache-buster in the
// query ("version.txt?version=N") must not leave a copy per number.
std::string RelativePath(const std::string& url, const std::string& updateUrl) {
  // With update URL "U", "U/cfg/a.txt?version=7" is cut to "U/cfg/a.txt" here and becomes
  // "cfg/a.txt" below. Without an update URL the cut path is the name.
  std::string path = url.substr(0, url.find_first_of("?#"));
  if (updateUrl.empty()) return path;
  const std::string prefix = updateUrl + "/";
  for (std::size_t pos = path.find(prefix); pos != std::string::npos; pos = path.find(prefix, pos)) {
    path.erase(pos, prefix.size());
  }
  return path;
}

void StartGet(std::string url, int tryCount, int timeout, bool useCache, WebGLLoadUtility::GetComplete text,
              WebGLLoadUtility::GetBytesComplete bytes);

void OnGetDone(std::uint64_t id) {
  GetState& s = S();
  const auto it = s.textRequests.find(id);
  if (it == s.textRequests.end()) return;
  // Taken out of the map before a callback runs, so a callback may start another GET, and this
  // request lives until the function returns.
  std::unique_ptr<TextRequest> request = std::move(it->second);
  s.textRequests.erase(it);
  WebRequest& www = *request->www;
  const bool ok = www.Result() == Runtime::WebRequestResult::Success;
  try {
    if (ok) {
      // An answer that was read from a local copy is not written back over it.
      if (!request->fromCopy) {
        const std::string relative = RelativePath(request->url, request->rememberedUpdateUrl);
        if (request->text) {
          WebGLLoadCache::TryCacheTextToFile(relative, www.Text());
        } else {
          WebGLLoadCache::TryCacheBytesToFile(relative, www.Data());
        }
      }
      if (request->text) request->text(true, std::string(www.Text()));
      if (request->bytes) request->bytes(true, www.Data());
    } else if (request->triesLeft > 0) {
      // The repeat passes false for useCache, so a copy that could not be read is followed by a
      // real transfer of the original URL, whose answer is then stored.
      StartGet(request->url, request->triesLeft, request->timeout, false, std::move(request->text),
               std::move(request->bytes));
    } else {
      s.lastGetError = LoadShared::ErrorCode(www);
      if (request->text) request->text(false, std::string(www.Text()));
      if (request->bytes) request->bytes(false, www.Data());
    }
  } catch (const std::exception& e) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLLoadUtility] RequestGet completion failed: {0}",
                              e.what());
  }
}

void StartGet(std::string url, int tryCount, int timeout, bool useCache, WebGLLoadUtility::GetComplete text,
              WebGLLoadUtility::GetBytesComplete bytes) {
  GetState& s = S();
  auto request = std::make_unique<TextRequest>();
  request->rememberedUpdateUrl = WebGLUpdateUrl::GetUpdateUrl();
  // With tryCount 3 the tries leave 2, 1 and 0, and the third failure is reported. A tryCount of 0
  // or less still makes one try.
  request->triesLeft = tryCount - 1;
  request->timeout = timeout;
  request->url = std::move(url);

  IWebGLLoad* wxCache = text && useCache ? LoadShared::SyncWxCache() : nullptr;
  if (wxCache) {
    constexpr std::string_view kSplit = "/StreamingAssets/";
    const std::size_t at = request->url.find(kSplit);
    // The part after the marker is the key: "x/StreamingAssets/a/b.txt" asks for "a/b.txt". A URL
    // with no marker, or with more than one, goes on to the ordinary path, as does an empty
    // answer.
    const bool twoParts = at != std::string::npos && request->url.find(kSplit, at + 1) == std::string::npos;
    if (twoParts && at + kSplit.size() < request->url.size()) {
      const std::string cached = wxCache->TryLoadBytesInWxCache(request->url.substr(at + kSplit.size()));
      if (!cached.empty()) {
        Runtime::Debug::LogFormat(
            LogType::Error, "[WebGLLoadUtility] RequestGet, 缓存中已存在，从缓存中读取：{0}", request->url);
        text(true, cached);
        return;
      }
    }
  }

  // Only the fetched address changes when a copy exists; request->url keeps the original for the
  // repeat and for naming the copy. The streaming asset is preferred to the cache file.
  std::string fetchUrl = request->url;
  if (useCache && WebGLLoadCache::IsUseCache()) {
    const std::string relative = RelativePath(request->url, request->rememberedUpdateUrl);
    std::string path = WebGLLoadCache::GetStreamingAssetPath(relative);
    if (path.empty()) path = WebGLLoadCache::TryGetCacheFilePath(relative);
    if (!path.empty()) {
      fetchUrl = Runtime::FileUrl(path);
      request->fromCopy = true;
    }
  }
  request->text = std::move(text);
  request->bytes = std::move(bytes);
  request->www = WebRequest::Get(fetchUrl);
  if (LoadShared::UseTimeouts()) request->www->SetTimeout(timeout);
  const std::uint64_t id = s.nextTextId++;
  request->www->SetCompleted([id](WebRequest&) { OnGetDone(id); });
  // The request is moved into the map before Send, so a completion that comes at once finds its
  // entry. The reference is taken first because the pointer is empty after the move.
  WebRequest& www = *request->www;
  s.textRequests.emplace(id, std::move(request));
  www.Send();
}

}  // namespace

void WebGLLoadUtility::RequestGet(std::string url, GetComplete complete, int tryCount, int timeout,
                                  bool useCache) {
  StartGet(std::move(url), tryCount, timeout, useCache, std::move(complete), nullptr);
}

void WebGLLoadUtility::RequestGetBytes(std::string url, GetBytesComplete complete, int tryCount, int timeout,
                                       bool useCache) {
  StartGet(std::move(url), tryCount, timeout, useCache, nullptr, std::move(complete));
}

// Set only when the last try of a GET fails. A later success does not clear it.
const std::string& WebGLLoadUtility::LastGetError() {
  return S().lastGetError;
}

void WebGLLoadUtility::DeleteLocalCopy(std::string_view url) {
  const std::string text(url);
  // The name of a copy depends on the update URL in force when it was stored, so the name is
  // derived from each URL that may have been in use.
  for (const std::string& updateUrl :
       {WebGLUpdateUrl::GetUpdateUrl(), WebGLUpdateUrl::UpdateUrl1(), WebGLUpdateUrl::UpdateUrl2()}) {
    WebGLLoadCache::TryDeleteCacheFile(RelativePath(text, updateUrl));
  }
}
// A request whose callback is running is no longer counted.
int WebGLLoadUtility::textRequestCount() {
  return static_cast<int>(S().textRequests.size());
}

}  // namespace SrpEngine::WebGL
