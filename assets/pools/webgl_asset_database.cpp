/*
 * Builds a guid map from the stored records and answers lookups from it. The guid text is resolved
 * once, while the map is built; the bundle and asset names stay string indices and are turned into
 * text by StringPool at each lookup.
 */
#include "assets/pools/webgl_asset_database.h"

#include "assets/pools/string_pool.h"
#include "core/device/system_infos.h"
#include "runtime/log.h"

namespace SrpEngine::WebGL {

bool WebGLAssetDatabase::Initialize() {
  bool ok = true;
  assetDic_.reserve(assetList.size());
  if (SrpEngine::SystemInfos::GetIsAssetBundle()) {
    for (const AssetItem& item : assetList) {
      std::string guid(StringPool::StringAt(item.guidStrId));
      if (assetDic_.contains(guid)) {
        Runtime::Debug::LogFormat(Runtime::LogType::Error,
                                  "[WebGLAssetDatabase] Initialize failed: repeated guid {0}", guid);
        ok = false;
        break;
      }
      assetDic_.emplace(std::move(guid), item);
    }
  }
  // Runs after a repeated guid too. A second Initialize finds no records and leaves the map as it
  // is.
  assetList.clear();
  assetList.shrink_to_fit();
  return ok;
}

bool WebGLAssetDatabase::GuidToPath(std::string_view guid, std::string& abName,
                                    std::string& assetName) const {
  const auto it = assetDic_.find(guid);
  if (it == assetDic_.end()) {
    abName.clear();
    assetName.clear();
    return false;
  }
  abName = StringPool::StringAt(it->second.bundleNameId);
  assetName = StringPool::StringAt(it->second.assetNameId);
  return true;
}

}  // namespace SrpEngine::WebGL
