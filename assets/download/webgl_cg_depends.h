// The settings record "cgdepends.asset": for each cut-scene bundle, the
// bundles it needs per role index. The manifest turns it into its cut-scene
// dependency map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

class WebGLCgDepends final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLCgDepends, Runtime::ScriptableObject)
 public:
  WebGLCgDepends() = default;
  WebGLCgDepends(const WebGLCgDepends&) = default;

  struct AnimItem {
    std::string bundleName;               // a bundle the cut scene needs
    std::vector<std::int32_t> indexList;  // the role indices that need it
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "bundleName", bundleName);
      Runtime::Visit(v, "indexList", indexList);
    }
  };
  struct CGItem {
    std::string bundleName;  // the cut-scene bundle
    std::vector<AnimItem> list;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "bundleName", bundleName);
      Runtime::Visit(v, "list", list);
    }
  };

  std::vector<CGItem> assetList;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "assetList", assetList); }
};

}  // namespace SrpEngine::WebGL
