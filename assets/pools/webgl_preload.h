// Preloads: keeps assets alive for a while without a user. An asset is
// loaded through the any-type loader, the caller is told when the load has
// ended, and one reference is held for keepAliveTime seconds of frame time
// after it came in, then given back by a bounded release sweep. Main thread
// only; all state is static.
//
// Every LoadAsset is answered exactly once (also when the asset does not
// come, and at once for a refused request); OnGameStop releases or cancels
// everything without answering.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "assets/load_types.h"
#include "runtime/scene/object.h"

namespace SrpEngine::WebGL {

// Completion of a preload: (the caller's serial id, the caller's user data).
// It does not say whether the asset came.
using PreloadCallback = std::function<void(std::uint64_t serialId, const std::any& userData)>;

// The scripts' loader by (bundle, asset, type), which preloads go through.
class IPreloadAssetLoader {
 public:
  virtual ~IPreloadAssetLoader() = default;
  // Answers `callback` once, possibly inside the call, unless cancelled; a
  // delivered asset carries one reference under `serialId`.
  virtual void LoadAsset(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                         const Runtime::Type& type, LoadPriority loadPriority, LoadAssetCallback callback,
                         std::any userData) = 0;
  // Gives the reference of a delivered request back.
  virtual void ReleaseAsset(std::uint64_t serialId) = 0;
  // Withdraws a request still loading; its callback never comes.
  virtual void CancleLoadAsset(std::uint64_t serialId) = 0;
};

class WebGLPreLoad {
 public:
  // Pooled; cleared when it goes back.
  struct PreloadItem {
    std::uint64_t serialId = 0;       // the caller's
    std::uint64_t assetSerialId = 0;  // the load request's
    bool assetLoaded = false;
    Runtime::Ref<Runtime::Object> asset;
    LoadPriority loadPriority = LoadPriority::Normal;
    std::int32_t keepAliveTime = 0;  // seconds
    float releaseTime = 0.0f;        // frame time
    PreloadCallback callback;
    std::any userData;
    void Clear();
  };

  // Units of one release sweep: 1 to look at an item, 2 to release it.
  static constexpr int kReleaseBudget = 10;

  // Loads the asset under a fresh serial id and holds it for keepAliveTime
  // seconds once it is in. Without a callback: an error line and nothing
  // else. A serial id that is loading already is refused with an error line
  // and answered at once.
  static void LoadAsset(std::uint64_t serialId, std::string_view bundleName, std::string_view assetName,
                        const Runtime::Type& type, LoadPriority loadPriority, std::int32_t keepAliveTime,
                        PreloadCallback callback, std::any userData = {});
  // One release sweep of at most kReleaseBudget units, resuming where the last one stopped.
  static void Update();
  // Releases what is held and cancels what is loading; answers nothing.
  static void OnGameStop();

  // The loader to go through (not owned; null: every load fails at once).
  static void SetAssetLoader(IPreloadAssetLoader* loader);
  static IPreloadAssetLoader* GetAssetLoader();

  // For inspection.
  static int PreloadingCount();
  static int WaitReleaseCount();
  static bool IsPreloading(std::uint64_t serialId);
};

}  // namespace SrpEngine::WebGL
