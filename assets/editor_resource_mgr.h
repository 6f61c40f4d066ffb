// The loaders of the editor run mode. In the app every operation answers a
// fixed value: bundles are always used there. The scripts see
// EditorResourceMgr's LoadObject, IsExistsAsset, LoadLevelAsync,
// CacheOrginalInstanceMapping, LoadLevelSync, SweepOriginalInstanceIdMap,
// GetAssetPath and IsCanLoadAssetInGameObj.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/scene/game_object.h"
#include "runtime/scene/object.h"
#include "runtime/scene/scene.h"

class EditorResourceMgr {
 public:
  static bool IsExistsAsset(std::string_view, std::string_view) { return true; }
  static Runtime::GameObject* LoadGameObject(std::string_view, std::string_view) { return nullptr; }
  static Runtime::Object* LoadObject(std::string_view, std::string_view, const Runtime::Type&) {
    return nullptr;
  }
  // The editor's scene-loading operation; none here.
  static Runtime::Object* LoadLevelAsync(std::string_view, std::string_view, Runtime::LoadSceneMode) {
    return nullptr;
  }
  static bool LoadLevelSync(std::string_view, std::string_view, Runtime::LoadSceneMode) { return false; }
  static bool IsCanLoadAssetInGameObj(const Runtime::GameObject*, std::string_view, std::string_view) {
    return true;
  }
  static std::int32_t GetOriginalInstanceId(const Runtime::GameObject*) { return 0; }
  static std::string GetAssetPath(const Runtime::Object*) { return {}; }
  static void CacheOrginalInstanceMapping(const Runtime::GameObject*, const Runtime::GameObject*) {}
  static void SweepOriginalInstanceIdMap() {}
  static void OutputAssetPathMap() {}
};

namespace SrpEngine::WebGL {

class WebGLEditorResourceMgr {
 public:
  static bool IsExistsAsset(std::string_view, std::string_view) { return false; }
  static Runtime::GameObject* LoadGameObject(std::string_view, std::string_view) { return nullptr; }
  static Runtime::Object* LoadObject(std::string_view, std::string_view, const Runtime::Type&, bool) {
    return nullptr;
  }
  template <class T>
  static T* LoadAssetByGuid(std::string_view) {
    return nullptr;
  }
};

}  // namespace SrpEngine::WebGL
