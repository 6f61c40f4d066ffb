#include "runtime/ui/skeleton_graphic.h"

namespace Runtime::UI {

void SkeletonGraphic::Initialize(bool overwrite) {
  // Without overwrite a built state stays as it is.
  if (valid_ && !overwrite) return;
  valid_ = true;
  current_ = startingAnimation;
  initializations_.push_back(startingAnimation + (overwrite ? " (overwrite)" : ""));
  SetVerticesDirty();
}

void SkeletonGraphic::Awake() { Initialize(false); }

void SkeletonGraphic::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  Visit(v, "startingAnimation", startingAnimation);
  Visit(v, "startingLoop", startingLoop);
}

}  // namespace Runtime::UI
