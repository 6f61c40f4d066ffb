// The settings asset that describes one actor part: its root bone and the
// part's stripped render data. The render data field and its registration
// come with the render attachment pool; until then the part-data pool hands
// the whole asset to an installed registry (ActorPartDataAssetPools).
#pragma once

#include <string>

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

  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "rootBoneName", rootBoneName); }
};

}  // namespace SrpEngine::WebGL
