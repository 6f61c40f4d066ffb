// The settings asset that describes one actor part: its root bone and the
// part's stripped render data, which the part-data pool registers with the
// render attachment pool while the asset is loaded.
#pragma once

#include <string>

#include "assets/attach/render_attach.h"
#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

class ActorPartDataAsset final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(ActorPartDataAsset, Runtime::ScriptableObject)
 public:
  ActorPartDataAsset() = default;
  ActorPartDataAsset(const ActorPartDataAsset&) = default;

  // Read by the actor assembly.
  std::string rootBoneName;
  // The part's stripped render data; a part without any keeps guid index -1.
  RenderAttach renderAttach;
  bool hasRenderAttach() const { return renderAttach.guidIndex != -1 || !renderAttach.renderItems.empty(); }

  void VisitFields(Runtime::FieldVisitor& v) override {
    Runtime::Visit(v, "rootBoneName", rootBoneName);
    Runtime::Visit(v, "renderAttach", renderAttach);
  }
};

}  // namespace SrpEngine::WebGL
