// The early loading the base resources drive: pre-download, background
// fetching of the enter-scene bundles and the born-scene preloads.
#include <algorithm>
#include <charconv>
#include <memory>

#include "assets/webgl_base_res.h"
#include "assets/download/webgl_bundle_cache.h"
#include "assets/download/webgl_load_utility.h"
#include "assets/pools/webgl_preload.h"
#include "core/device/system_infos.h"
#include "core/failure_text.h"
#include "runtime/scene/game_object.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {
namespace {

// An exception from the callback is logged and goes no further, so in PreDownload a throwing
// progress callback does not keep the completion from running.
template <class F, class... Args>
void Call(const F& callback, Args&&... args) {
  if (!callback) return;
  try {
    callback(std::forward<Args>(args)...);
  } catch (...) {
    Core::LogCurrentFailure();
  }
}

// Gives at least one part, even for empty text, and keeps empty ones: "a,,b" has three. The parts
// are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A decimal 32-bit integer, blanks around it allowed, as the settings write it.
bool ParseInt32(std::string_view text, std::int32_t& value) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars takes a minus sign but no plus, so the plus is removed first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Requiring the end to be reached refuses trailing characters such as "12x".
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// completeCallback may run more than once: with 5 names and 2 failures it gets false twice and
// never true, as done stops at 3. With 4 names the third success reports progress 0.75.
void WebGLBaseRes::PreDownload(ProgressCallback progressCallback, CompleteCallback completeCallback) {
  if (preDownloadNames.empty()) {
    Call(completeCallback, true);
    return;
  }
  struct Run {
    int done = 0;
    int total = 0;
    ProgressCallback progress;
    CompleteCallback complete;
  };
  // Shared by all completions, since they can run after this function has returned. The total is
  // set before the first request, so that even a completion inside the call divides by the full
  // number.
  auto run = std::make_shared<Run>();
  run->total = static_cast<int>(preDownloadNames.size());
  run->progress = std::move(progressCallback);
  run->complete = std::move(completeCallback);
  const std::weak_ptr<int> alive = life_.alive;
  // A copy: a completion inside the call must not see the list change under it.
  const std::vector<std::string> names = preDownloadNames;
  for (const std::string& name : names) {
    WebGLLoadUtility::DownloadAssetBundle(
        name,
        [this, alive, run, name](Runtime::AssetBundle* bundle, LoadResult result) {
          // The expired test must come first: isInitialized is read through this, which may be
          // gone. A delivered bundle is released here because nobody will use it.
          if (alive.expired() || !isInitialized) {
            if (bundle && result == LoadResult::Succ) WebGLBundleCache::ReleaseAssetBundle(name);
            return;
          }
          // A success without a bundle is a failure: nothing was delivered.
          if (result != LoadResult::Succ || !bundle) {
            Runtime::Debug::LogFormat(Runtime::LogType::Error,
                                      "[WebGLBaseRes] DownloadAssetBundle 加载失败：{0}", name);
            Call(run->complete, false);
            return;
          }
          ++run->done;
          Call(run->progress, static_cast<float>(run->done) / static_cast<float>(run->total));
          if (run->done == run->total) Call(run->complete, true);
        },
        LoadPriority::Sync);
  }
}

void WebGLBaseRes::TryAddBornSceneDownload() {
  auto& names = enterGameSceneResNames;
  // The position of the first name not yet requested, clamped so the iterator arithmetic below
  // stays inside the list.
  const auto fetched = static_cast<std::size_t>(
      std::clamp<std::int64_t>(curLoadingEnterSceneResIndex, 0, static_cast<std::int64_t>(names.size())));
  // With names a, b, c, d, one of them requested, and born-scene names d, e, the list becomes a,
  // d, b, c and then a, e, d, b, c. Changes happen at or behind the fetched position, so
  // curLoadingEnterSceneResIndex still points at the next name to request.
  for (const std::string& name : enterBornSceneDownloadNames) {
    auto it = std::find(names.begin(), names.end(), name);
    if (it != names.end()) {
      if (static_cast<std::size_t>(it - names.begin()) < fetched) continue;
      names.erase(it);
    }
    names.insert(names.begin() + static_cast<std::ptrdiff_t>(fetched), name);
  }
}

void WebGLBaseRes::TryAddBornScenePreloadAsset(std::int32_t roleProf, std::int32_t roleSex) {
  // When no line matched, the list is still empty and a later call chooses again.
  if (!enterScenePreloadAssets.empty()) return;
  for (const std::string& line : enterBornScenePreloadAsset) {
    const std::vector<std::string_view> fields = Split(line, ',');
    // Two forms are read: "2_1,x.ab,Hero" is for profession 2 and sex 1, and "x.ab,Hero" is for
    // any role. Lines with another number of fields are passed over without a message.
    if (fields.size() == 3) {
      const std::vector<std::string_view> role = Split(fields[0], '_');
      if (role.size() != 2) continue;
      std::int32_t prof = 0;
      std::int32_t sex = 0;
      if (!ParseInt32(role[0], prof) || !ParseInt32(role[1], sex)) {
        // A data error: the lines after it are not read.
        Runtime::Debug::LogFormat(Runtime::LogType::Error,
                                  "[WebGLBaseRes] TryAddBornScenePreloadAsset, bad profession or sex: {0}",
                                  line);
        // Entries added from earlier lines stay, and if there are any, the next call returns at
        // its first line.
        return;
      }
      // The role is filtered here; Update loads whatever is in the list without looking at prof or
      // sex.
      if (prof == roleProf && sex == roleSex)
        enterScenePreloadAssets.push_back({prof, sex, std::string(fields[1]), std::string(fields[2])});
    } else if (fields.size() == 2) {
      enterScenePreloadAssets.push_back({-1, -1, std::string(fields[0]), std::string(fields[1])});
    }
  }
}

void WebGLBaseRes::StartLoadEnterGameSceneRes() {
  if (SystemInfos::GetIsAssetBundle()) isLoadingEnterGameSceneRes = true;
}

void WebGLBaseRes::Update() {
  const std::weak_ptr<int> alive = life_.alive;
  // The conditions are read again for each name, because a completion inside the call can free a
  // place and a callback can switch the fetching off.
  while (isLoadingEnterGameSceneRes && curLoadingEnterSceneResIndex >= 0 &&
         curLoadingEnterSceneResIndex < static_cast<std::int32_t>(enterGameSceneResNames.size()) &&
         curLoadingEnterSceneResCount < kMaxEnterSceneDownloads) {
    // A copy, since the list may change during the call.
    const std::string name = enterGameSceneResNames[static_cast<std::size_t>(curLoadingEnterSceneResIndex)];
    // Count and index move before the request: a completion running inside it then lowers a count
    // that includes it, and a nested Update takes the next name instead of this one.
    ++curLoadingEnterSceneResCount;
    ++curLoadingEnterSceneResIndex;
    WebGLLoadUtility::StealDownload(
        name, true,
        [this, alive](const std::string&, bool) {
          // Success and failure both free the place. A failed name is not requested again, as the
          // index has already passed it.
          if (!alive.expired() && isInitialized) --curLoadingEnterSceneResCount;
        },
        kEnterSceneCacheTime);
    // The call may have led to this object's destruction; the loop condition would then read
    // members that are gone.
    if (alive.expired()) return;
  }

  // A count above 0 holds back the next template until the running one reports. If it reports
  // inside the call, the loop goes straight on to the following entry.
  while (isLoadingEnterGameSceneRes && curLoadingEnterScenePreloadAssetIndex >= 0 &&
         curLoadingEnterScenePreloadAssetIndex < static_cast<std::int32_t>(enterScenePreloadAssets.size()) &&
         curLoadingEnterScenePreloadAssetCount <= 0) {
    const PreloadAssetItem item =
        enterScenePreloadAssets[static_cast<std::size_t>(curLoadingEnterScenePreloadAssetIndex)];
    ++curLoadingEnterScenePreloadAssetCount;
    ++curLoadingEnterScenePreloadAssetIndex;
    WebGLPreLoad::LoadAsset(WebGLRes::ApplyForSerialId(), item.bundleName, item.assetName,
                            Runtime::GameObject::StaticType(), LoadPriority::Normal,
                            static_cast<std::int32_t>(kEnterSceneCacheTime),
                            [this, alive](std::uint64_t, const std::any&) {
                              if (!alive.expired() && isInitialized) --curLoadingEnterScenePreloadAssetCount;
                            });
    if (alive.expired()) return;
  }
}

}  // namespace SrpEngine::WebGL
