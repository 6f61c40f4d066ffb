/*
 * Holds preloaded assets for a set time and then gives their references back. LoadAsset puts an
 * item in preloadingItems and asks the loader; OnLoadAsset takes it out, moves it to
 * waitReleaseList if an asset came or back to the pool if not, then answers the caller. Update has
 * to be called repeatedly, as it releases the items whose time is up. An item has one owner at a
 * time (map, list, pool or a local variable), while the loader is handed just a raw pointer to it.
 */
#include "assets/pools/webgl_preload.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "assets/webgl_time.h"
#include "core/cached_linked_list.h"
#include "core/failure_text.h"
#include "core/object_pool.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {
namespace {

using Item = WebGLPreLoad::PreloadItem;
using Runtime::LogType;

struct State {
  // Spare items are kept for the whole process, so a stale item pointer in a
  // late completion still points at an item (cleared or reused) and its ids
  // tell the two apart.
  SrpEngine::ObjectPool<Item> pool;
  std::unordered_map<std::uint64_t, std::unique_ptr<Item>> preloadingItems;
  CachedLinkedList<std::unique_ptr<Item>> waitReleaseList;
  // Where the next Update starts; null means the head of the list.
  CachedLinkedList<std::unique_ptr<Item>>::Node* releaseIter = nullptr;
  LoadAssetCallback loadAssetCallback;
  IPreloadAssetLoader* loader = nullptr;
};

State& S() {
  // Never deleted, so the state outlives static destructors and calls made during exit still find
  // it.
  static auto* state = new State();
  return *state;
}

void Return(std::unique_ptr<Item> item) {
  item->Clear();
  S().pool.Release(std::move(item));
}

void Answer(const PreloadCallback& callback, std::uint64_t serialId, const std::any& userData) {
  if (!callback) return;
  try {
    // An exception from the callback is logged and stops here, so it does not reach the loader or
    // the caller of LoadAsset.
    callback(serialId, userData);
  } catch (...) {
    Core::LogCurrentFailure();
  }
}

// Gives back what the item holds or withdraws its request, then pools it.
void ReleaseOrCancel(std::unique_ptr<Item> item) {
  // An id of 0 means that no load was requested. The call goes to the loader set now, so run
  // OnGameStop before SetAssetLoader changes or clears it.
  if (item->assetSerialId != 0) {
    if (IPreloadAssetLoader* loader = S().loader) {
      if (item->assetLoaded) {
        loader->ReleaseAsset(item->assetSerialId);
      } else {
        loader->CancleLoadAsset(item->assetSerialId);
      }
    }
  }
  Return(std::move(item));
}

void OnLoadAsset(std::uint64_t loadSerialId, const std::string& bundleName, const std::string& assetName,
                 Runtime::Object* asset, const std::any& userData) {
  State& s = S();
  Item* const* holder = std::any_cast<Item*>(&userData);
  Item* item = holder ? *holder : nullptr;
  std::unique_ptr<Item> owned;
  // The pointer alone proves nothing, since the item may have been reused for another request. The
  // load id must match and the map entry must hold this very item.
  if (item && item->serialId != 0 && item->assetSerialId == loadSerialId) {
    auto it = s.preloadingItems.find(item->serialId);
    if (it != s.preloadingItems.end() && it->second.get() == item) {
      owned = std::move(it->second);
      s.preloadingItems.erase(it);
    }
  }
  if (!owned) {
    if (asset && s.loader) s.loader->ReleaseAsset(loadSerialId);
    if (item && item->serialId != 0 && item->assetSerialId != loadSerialId) {
      Runtime::Debug::LogFormat(
          LogType::Error,
          "[WebGLPreLoad]OnLoadAssetCallback, loading serial id can not match asset serial "
          "id {0}, {1}, {2}, {3}",
          bundleName, assetName, item->assetSerialId, loadSerialId);
    } else if (item && item->serialId == 0) {
      Runtime::Debug::LogFormat(
          LogType::Error, "[WebGLPreLoad]OnLoadAssetCallback, preload item serial is zero, {0}, {1}, {2}",
          bundleName, assetName, loadSerialId);
    } else {
      Runtime::Debug::LogFormat(
          LogType::Error,
          "[WebGLPreLoad]OnLoadAssetCallback, user data is not preload item or had been "
          "destroyed {0}, {1}, {2}",
          bundleName, assetName, loadSerialId);
    }
    return;
  }

  // These are taken out first because Return clears the item, and an item that is just being held
  // has no more use for them.
  const std::uint64_t serialId = owned->serialId;
  PreloadCallback callback = std::move(owned->callback);
  std::any callerData = std::move(owned->userData);
  owned->callback = nullptr;
  owned->userData.reset();
  if (asset) {
    owned->asset = asset;
    owned->assetLoaded = true;
    // With keepAliveTime 30 and a frame time of 12.5, the item is due at 42.5.
    owned->releaseTime = WebGLFrameTime() + static_cast<float>(owned->keepAliveTime);
    s.waitReleaseList.AddLast(std::move(owned));
  } else {
    Runtime::Debug::LogFormat(LogType::Error, "[AssetLoadPools]OnLoadAssetCallback asset is null {0}, {1}",
                              bundleName, assetName);
    Return(std::move(owned));
  }
  // Comes last, when the id has left the map and the item has its new owner, so the callback may
  // start a new preload under the same id.
  Answer(callback, serialId, callerData);
}

}  // namespace

void WebGLPreLoad::PreloadItem::Clear() {
  serialId = 0;
  assetSerialId = 0;
  assetLoaded = false;
  asset = nullptr;
  loadPriority = LoadPriority::Normal;
  keepAliveTime = 0;
  releaseTime = 0.0f;
  callback = nullptr;
  userData.reset();
}

void WebGLPreLoad::LoadAsset(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                             const Runtime::Type& type, LoadPriority loadPriority, std::int32_t keepAliveTime,
                             PreloadCallback callback, std::any userData) {
  State& s = S();
  if (!callback) {
    Runtime::Debug::LogFormat(LogType::Error, "[WebGLPreLoad]LoadAsset, callback can not be null {0}, {1}",
                              bundleName, assetName);
    return;
  }
  if (s.preloadingItems.contains(serialId)) {
    // The scripts choose their ids; one mistake must not take the earlier request down.
    Runtime::Debug::LogFormat(LogType::Error,
                              "[WebGLPreLoad]LoadAsset, serial id is loading already {0}, {1}, {2}", serialId,
                              bundleName, assetName);
    Answer(callback, serialId, userData);
    return;
  }
  if (!s.loadAssetCallback) s.loadAssetCallback = &OnLoadAsset;

  std::unique_ptr<Item> item = s.pool.Get();
  item->serialId = serialId;
  item->assetSerialId = WebGLRes::ApplyForSerialId();
  item->loadPriority = loadPriority;
  item->keepAliveTime = keepAliveTime;
  item->callback = std::move(callback);
  item->userData = std::move(userData);
  // Moving the unique_ptr into the map leaves the item in place, so raw still points at it. The
  // entry must exist before the loader is called, as the answer may come inside that call and
  // OnLoadAsset looks the entry up.
  Item* raw = item.get();
  const std::uint64_t assetSerialId = raw->assetSerialId;
  s.preloadingItems.emplace(serialId, std::move(item));

  const std::string bundle(bundleName);
  const std::string asset(assetName);
  if (s.loader) {
    s.loader->LoadAsset(assetSerialId, bundle, asset, type, loadPriority, s.loadAssetCallback, std::any(raw));
  } else {
    // Takes the normal failure path: the item is pooled and the caller answered before LoadAsset
    // returns.
    OnLoadAsset(assetSerialId, bundle, asset, nullptr, std::any(raw));
  }
}

void WebGLPreLoad::Update() {
  State& s = S();
  int budget = kReleaseBudget;
  auto* node = s.releaseIter ? s.releaseIter : s.waitReleaseList.First();
  const float now = WebGLFrameTime();
  while (node && budget > 0) {
    auto* current = node;
    node = node->Next();
    // Saved before current is removed, so the stored position does not point at a removed node.
    s.releaseIter = node;
    if (now >= current->Value()->releaseTime) {
      std::unique_ptr<Item> item = std::move(current->Value());
      s.waitReleaseList.Remove(current);
      ReleaseOrCancel(std::move(item));
      // Five due items, or ten that are not yet due, use up the budget of 10.
      budget -= 2;
    } else {
      budget -= 1;
    }
  }
  if (!node) s.releaseIter = nullptr;
}

void WebGLPreLoad::OnGameStop() {
  State& s = S();
  s.releaseIter = nullptr;
  // With the map moved out first, a completion that arrives during the cancels finds no entry and
  // answers nobody.
  auto preloading = std::move(s.preloadingItems);
  s.preloadingItems.clear();
  for (auto& [serialId, item] : preloading) ReleaseOrCancel(std::move(item));
  std::vector<std::unique_ptr<Item>> held;
  for (auto* node = s.waitReleaseList.First(); node; node = node->Next())
    held.push_back(std::move(node->Value()));
  s.waitReleaseList.Clear();
  for (auto& item : held) ReleaseOrCancel(std::move(item));
}

void WebGLPreLoad::SetAssetLoader(IPreloadAssetLoader* loader) {
  S().loader = loader;
}

IPreloadAssetLoader* WebGLPreLoad::GetAssetLoader() {
  return S().loader;
}

int WebGLPreLoad::PreloadingCount() {
  return static_cast<int>(S().preloadingItems.size());
}

int WebGLPreLoad::WaitReleaseCount() {
  return S().waitReleaseList.Count();
}

bool WebGLPreLoad::IsPreloading(std::uint64_t serialId) {
  return S().preloadingItems.contains(serialId);
}

}  // namespace SrpEngine::WebGL
