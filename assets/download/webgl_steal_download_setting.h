// The settings record "stealdownloadsetting.asset" of the settings bundle:
// the bundles to fetch in the background, each from a role level on. Only
// abList is read at run time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

class WebGLStealDownloadSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLStealDownloadSetting, Runtime::ScriptableObject)
 public:
  struct ABItem {
    std::string name;        // bundle name
    std::int32_t level = 0;  // the role level from which it is wanted
    bool use = false;        // the entry is enabled
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "name", name);
      Runtime::Visit(v, "level", level);
      Runtime::Visit(v, "use", use);
    }
  };

  WebGLStealDownloadSetting() = default;
  WebGLStealDownloadSetting(const WebGLStealDownloadSetting&) = default;

  bool isUseCollect = false;
  std::int32_t xinshouRoleLevel = 60;
  std::vector<ABItem> abList;
  // abDic (name to entry) is built by the collection tools only and stays empty here.

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "isUseCollect", isUseCollect);
    Runtime::Visit(v, "xinshouRoleLevel", xinshouRoleLevel);
    Runtime::Visit(v, "abList", abList);
  }
};

}  // namespace SrpEngine::WebGL
