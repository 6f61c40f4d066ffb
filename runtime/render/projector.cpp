/*
 * Passes the projector's settings to a field visitor under fixed names, which differ from the
 * members for the two clip planes.
 */
#include "runtime/render/projector.h"

namespace Runtime {

void Projector::VisitFields(FieldVisitor& v) {
  Visit(v, "orthographic", orthographic_);
  Visit(v, "orthographicSize", orthographicSize_);
  Visit(v, "aspectRatio", aspectRatio_);
  Visit(v, "fieldOfView", fieldOfView_);
  Visit(v, "nearClipPlane", near_);
  Visit(v, "farClipPlane", far_);
  Visit(v, "material", material_);
  Visit(v, "ignoreLayers", ignoreLayers_);
}

}  // namespace Runtime
