// The shared vocabulary of every bundle and asset request: priorities (also
// the index of every per-priority queue), requester bits, bundle results,
// the asset completion and the process-wide serial ids.
//
// WebGLLoadUtility (the download scheduler) re-exports these types under its
// own name, so both SrpEngine::WebGL::LoadPriority and
// WebGLLoadUtility::LoadPriority work.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>

namespace Runtime {
class Object;
}

namespace SrpEngine::WebGL {

// Queues are served from WxSync (15) down to Steal (0).
enum class LoadPriority : std::int32_t {
  Steal = 0,
  AttachEffect = 1,
  SceneLow = 2,
  Low = 3,
  SceneActorLow = 4,
  SceneActorNormal = 5,
  Normal = 6,
  ActorAnimationClip = 7,
  SceneActorHigh = 8,
  UISprite = 9,
  UIRawImage = 10,
  High = 11,
  RenderSync = 12,
  UIRenderSync = 13,
  Sync = 14,
  WxSync = 15,
  MaxPriorityCount = 16,
};
inline constexpr int kMaxPriorityCount = static_cast<int>(LoadPriority::MaxPriorityCount);

// One bit per requesting module; a request carries the OR of its askers.
enum class LoadRequester : std::int32_t {
  Unknown = 1,
  SpritePool = 2,
  SpriteAtlasPool = 4,
  TexturePool = 8,
  MaterialPool = 16,
  MeshPool = 32,
  AvatarPool = 64,
  AnimationPool = 128,
  SkeletonPool = 256,
  PrefabPool = 512,
  Scene = 1024,
  Steal = 2048,
  SceneMeshLoader = 4096,
  SceneMeshHighLoader = 8192,
  Dependence = 16384,
  SceneMeshPools = 32768,
  ActorPartDataAssetPools = 65536,
};

// How a bundle request ended.
enum class LoadResult : std::int32_t {
  Succ = 0,           // the bundle, with one reference for the receiver
  NotExists = 1,      // not in the manifest
  ErrorFile = 2,      // repeated wrong size or digest, refused or failed cache write, or unopenable file
  BadError = 3,       // transfer failed: network, nothing received, wrong size or digest
  ExceptionFile = 4,  // right size but the engine could not open it (web path)
  Cancel = 5,         // no requester left
};

// Enumerator names for logs ("Normal", "TexturePool", "Succ"); the number
// as text for a value outside the enumeration (requester flag sets).
std::string LoadPriorityName(LoadPriority priority);
std::string LoadRequesterName(LoadRequester requester);
std::string LoadResultName(LoadResult result);

// Orders priorities highest first: negative when a is the higher one.
struct ResourcePriorityComparer {
  int Compare(LoadPriority a, LoadPriority b) const { return static_cast<int>(b) - static_cast<int>(a); }
  // For std::sort: true when a goes before b.
  bool operator()(LoadPriority a, LoadPriority b) const { return Compare(a, b) < 0; }
};

// Delivers one loaded asset: (serial id, bundle, asset, the asset or null on
// failure, the caller's user data). Called once per request.
using LoadAssetCallback =
    std::function<void(std::uint64_t serialId, const std::string& bundleName, const std::string& assetName,
                       Runtime::Object* asset, const std::any& userData)>;

class WebGLRes {
 public:
  // First id of a process: 2^32; ids below it belong to the scripts.
  static constexpr std::uint64_t kFirstSerialId = std::uint64_t{1} << 32;
  // Returns the counter and moves it on; never reset, not even by a restart.
  static std::uint64_t ApplyForSerialId() { return nextSerialId_++; }
  // The next id that will be handed out, for inspection.
  static std::uint64_t PeekNextSerialId() { return nextSerialId_; }

 private:
  static inline std::uint64_t nextSerialId_ = kFirstSerialId;
};

}  // namespace SrpEngine::WebGL
