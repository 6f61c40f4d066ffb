// The settings record "baseressetting.asset": the keep list, the names with
// unload and destroy policies, the download lists and the icon settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

// Carries configured name lists and icon settings as plain public fields, with VisitFields as the
// one place that exposes them to a visitor. Nothing here checks, sorts or removes duplicates, so
// entries reach the readers exactly as they were stored. A record no visitor has written to has
// empty lists and the two icon defaults.
class WebGLBaseResSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLBaseResSetting, Runtime::ScriptableObject)
 public:
  // Needed because declaring the copy constructor below suppresses the implicit default one.
  WebGLBaseResSetting() = default;
  // Copies the vectors and strings by value, so changing a list in the copy leaves the source
  // alone.
  WebGLBaseResSetting(const WebGLBaseResSetting&) = default;

  std::vector<std::string> cacheAbNames;                // bundles kept for the whole run
  std::vector<std::string> unloadInMemWarmNames;        // AssetUnloadPolicy::UnloadInMemWarm
  std::vector<std::string> unloadInMemDangerousNames;   // AssetUnloadPolicy::UnloadInMemDangerous
  std::vector<std::string> notUnloadNames;              // AssetUnloadPolicy::NotUnload
  std::vector<std::string> destoryInMemWarmNames;       // GoDestroyPolicy::DestroyInMemWarm
  std::vector<std::string> destoryInMemDangerousNames;  // GoDestroyPolicy::DestroyInMemDangerous
  std::vector<std::string> notDestoryNames;             // GoDestroyPolicy::NotDestroy
  std::vector<std::string> preDownloadNames;
  std::vector<std::string> enterGameSceneDownloadNames;
  std::vector<std::string> enterBornSceneDownloadNames;
  std::vector<std::string> enterBornScenePreloadAsset;  // "bundle,asset" or "prof_sex,bundle,asset"
  // Ends partway through a name, so it serves as a prefix to append to, not as a complete folder
  // path.
  std::string iconDir = "uis/uires/res/k9ve/item_";
  std::int32_t iconCacheCount = 200;

  // The keys repeat the member names letter for letter, "destory" included. Changing a key breaks
  // the match with data stored under the old one, and a new field stays invisible to visitors
  // until it gets its own line here.
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "cacheAbNames", cacheAbNames);
    Runtime::Visit(v, "unloadInMemWarmNames", unloadInMemWarmNames);
    Runtime::Visit(v, "unloadInMemDangerousNames", unloadInMemDangerousNames);
    Runtime::Visit(v, "notUnloadNames", notUnloadNames);
    Runtime::Visit(v, "destoryInMemWarmNames", destoryInMemWarmNames);
    Runtime::Visit(v, "destoryInMemDangerousNames", destoryInMemDangerousNames);
    Runtime::Visit(v, "notDestoryNames", notDestoryNames);
    Runtime::Visit(v, "preDownloadNames", preDownloadNames);
    Runtime::Visit(v, "enterGameSceneDownloadNames", enterGameSceneDownloadNames);
    Runtime::Visit(v, "enterBornSceneDownloadNames", enterBornSceneDownloadNames);
    Runtime::Visit(v, "enterBornScenePreloadAsset", enterBornScenePreloadAsset);
    Runtime::Visit(v, "iconDir", iconDir);
    Runtime::Visit(v, "iconCacheCount", iconCacheCount);
  }
};

}  // namespace SrpEngine::WebGL
