// Two asset lists of the settings bundle that are kept with the game data
// but read by nothing at run time.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

// A stored list of guids, each with its references. VisitFields hands over assetList alone, which
// is why assetDic is never filled through it.
class WebGLSkillEffectAssets final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLSkillEffectAssets, Runtime::ScriptableObject)
 public:
  // Must be spelled out: the copy constructor declared below suppresses the implicit default
  // constructor.
  WebGLSkillEffectAssets() = default;
  WebGLSkillEffectAssets(const WebGLSkillEffectAssets&) = default;

  struct AssetItem {
    std::string guid;
    std::vector<std::string> referenceList;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "guid", guid);
      Runtime::Visit(v, "referenceList", referenceList);
    }
  };
  std::vector<AssetItem> assetList;
  std::unordered_map<std::string, AssetItem> assetDic;  // not stored; stays empty
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "assetList", assetList); }
};

// Has the same layout idea as the class above, with a level per guid instead of references, plus
// two settings visited ahead of the list.
class WebGLXinshouAssets final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLXinshouAssets, Runtime::ScriptableObject)
 public:
  WebGLXinshouAssets() = default;
  WebGLXinshouAssets(const WebGLXinshouAssets&) = default;

  struct AssetItem {
    std::string guid;
    std::int32_t level = 0;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "guid", guid);
      Runtime::Visit(v, "level", level);
    }
  };
  bool isUseCollect = false;
  // The starting value of a new object; visiting the fields may replace it.
  std::int32_t xinshouRoleLevel = 150;
  std::vector<AssetItem> assetList;
  std::unordered_map<std::string, AssetItem> assetDic;  // not stored; stays empty
  // The names are passed as literals, so renaming a member does not change the name the visitor
  // sees. A new member needs its own line here to be visited.
  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "isUseCollect", isUseCollect);
    Runtime::Visit(v, "xinshouRoleLevel", xinshouRoleLevel);
    Runtime::Visit(v, "assetList", assetList);
  }
};

}  // namespace SrpEngine::WebGL
