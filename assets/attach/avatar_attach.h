// Attach components a template carries in place of stripped references. The
// avatar attach lists the animators of the template and the avatar each one
// gets back when the template has been loaded (the template pool applies
// them). Main thread only.
#pragma once

#include <vector>

#include "assets/load_types.h"
#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/render/renderer.h"

namespace SrpEngine::WebGL {

class AvatarAttach final : public Runtime::Component {
  RUNTIME_OBJECT(AvatarAttach, Runtime::Component)
 public:
  struct AvatarItem {
    Runtime::Ref<Runtime::Animator> animator;
    Runtime::Ref<Runtime::Avatar> avatar;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "animator", animator);
      Runtime::Visit(v, "avatar", avatar);
    }
  };

  AvatarAttach() = default;
  AvatarAttach(const AvatarAttach& other) : Runtime::Component(other), avatars(other.avatars) {}

  // Every item whose animator exists gets its avatar.
  void ApplyAvatars();

  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "avatars", avatars); }

  std::vector<AvatarItem> avatars;
};

// A component that loads animation clips on demand and takes the priority of
// the request that made its object.
class IAnimControllerAttach {
 public:
  virtual ~IAnimControllerAttach() = default;
  virtual void SetLoadPriority(LoadPriority loadPriority) = 0;
};

// Makes the attach components nameable by templates; safe to call again.
void RegisterAttachComponents();

}  // namespace SrpEngine::WebGL
