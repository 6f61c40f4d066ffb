// Stand-ins for the assets of the 2D skeletal animation runtime, as far as
// the loading layer reads them: a skeleton data asset holds the skeleton's
// text and its atlas assets; an atlas asset holds the atlas text and the
// materials whose main texture is an atlas page. Nothing is animated here.
#pragma once

#include <vector>

#include "runtime/render/material.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/assets/text_asset.h"
#include "runtime/field_visitor.h"

namespace Skeleton2D {

class SkeletonAtlasAsset final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(SkeletonAtlasAsset, Runtime::ScriptableObject)
 public:
  SkeletonAtlasAsset() = default;
  SkeletonAtlasAsset(const SkeletonAtlasAsset&) = default;

  Runtime::Ref<Runtime::TextAsset> atlasText;
  std::vector<Runtime::Ref<Runtime::Material>> materials;

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "atlasText", atlasText);
    Runtime::Visit(v, "materials", materials);
  }
};

class SkeletonDataAsset final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(SkeletonDataAsset, Runtime::ScriptableObject)
 public:
  SkeletonDataAsset() = default;
  SkeletonDataAsset(const SkeletonDataAsset&) = default;

  Runtime::Ref<Runtime::TextAsset> skeletonText;
  std::vector<Runtime::Ref<SkeletonAtlasAsset>> atlasAssets;

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "skeletonText", skeletonText);
    Runtime::Visit(v, "atlasAssets", atlasAssets);
  }
};

}  // namespace Skeleton2D
