// The engine's projector component: a frustum (orthographic or perspective)
// that throws its material onto whatever lies inside it. Nothing draws it
// on its own here; render features read its settings and redraw the
// renderers inside it. Main thread only.
#pragma once

#include "runtime/field_visitor.h"
#include "runtime/render/material.h"
#include "runtime/scene/component.h"

namespace Runtime {

class Projector final : public Behaviour {
  RUNTIME_OBJECT(Projector, Behaviour)
 public:
  Projector() = default;
  Projector(const Projector&) = default;

  bool orthographic() const { return orthographic_; }
  void SetOrthographic(bool value) { orthographic_ = value; }
  // Half the height of the orthographic volume.
  float orthographicSize() const { return orthographicSize_; }
  void SetOrthographicSize(float size) { orthographicSize_ = size; }
  // Width over height of the volume.
  float aspectRatio() const { return aspectRatio_; }
  void SetAspectRatio(float aspect) { aspectRatio_ = aspect; }
  // Vertical angle in degrees (perspective only).
  float fieldOfView() const { return fieldOfView_; }
  void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void SetNearClipPlane(float distance) { near_ = distance; }
  float farClipPlane() const { return far_; }
  void SetFarClipPlane(float distance) { far_ = distance; }
  // Null once the material is gone.
  Material* material() const { return material_.Get(); }
  void SetMaterial(Material* material) { material_ = material; }
  // Layers the projection leaves out, one bit per layer.
  int ignoreLayers() const { return ignoreLayers_; }
  void SetIgnoreLayers(int mask) { ignoreLayers_ = mask; }

  void VisitFields(FieldVisitor& v) override;

 private:
  bool orthographic_ = false;
  float orthographicSize_ = 10.0f;
  float aspectRatio_ = 1.0f;
  float fieldOfView_ = 60.0f;
  float near_ = 0.1f;
  float far_ = 100.0f;
  Ref<Material> material_;
  int ignoreLayers_ = 0;
};

}  // namespace Runtime
