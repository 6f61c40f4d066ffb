// Maps the guid of a stripped asset reference to the bundle and asset that
// hold it. Its records ("database.asset") are indices into the string
// table, so StringPool must be initialised first. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assets/pools/string_keys.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

class WebGLAssetDatabase final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLAssetDatabase, Runtime::ScriptableObject)
 public:
  WebGLAssetDatabase() = default;
  WebGLAssetDatabase(const WebGLAssetDatabase&) = default;

  struct AssetItem {
    std::int32_t guidStrId = 0;
    std::int32_t bundleNameId = 0;
    std::int32_t assetNameId = 0;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "guidStrId", guidStrId);
      Runtime::Visit(v, "bundleNameId", bundleNameId);
      Runtime::Visit(v, "assetNameId", assetNameId);
    }
  };

  // Stored: the records (dropped by Initialize) and an unused material list.
  std::vector<AssetItem> assetList;
  std::vector<std::string> materialList;

  // Builds the guid map from the records (in asset-bundle mode only; outside
  // it the map stays empty), then drops the records. A repeated guid stops
  // with an error line and false; the records before it stay mapped.
  bool Initialize();
  // Found: the two names and true; else two empty texts and false.
  bool GuidToPath(std::string_view guid, std::string& abName, std::string& assetName) const;
  std::size_t Count() const { return assetDic_.size(); }

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "assetList", assetList);
    Runtime::Visit(v, "materialList", materialList);
  }

 private:
  StringMap<AssetItem> assetDic_;
};

}  // namespace SrpEngine::WebGL
