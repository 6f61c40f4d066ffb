// Discs and pie sectors: an image and a raw image whose mesh is a fan of
// triangles centred on the pivot, instead of the rectangle's quad. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/ui/image.h"
#include "runtime/ui/raw_image.h"
#include "runtime/ui/vertex_helper.h"

namespace Vantor {

namespace CircleMesh {
// Maps a point of the fan to its texture coordinate.
struct UvMap {
  float cx = 0, cy = 0, sx = 0, sy = 0;
};
// Fills `vh` with segmentCount + 1 quads (the first of zero area) fanning
// from the local origin; an empty mesh for a count below 0. `scratch` is
// reused between builds.
void Build(Runtime::UI::VertexHelper& vh, const Runtime::Rect& rect, float pivotX, std::int32_t segmentCount,
           std::int32_t fillPercent, const UvMap& uv, Runtime::Color32 color);
}  // namespace CircleMesh

// The fan's settings, shared by the image and the raw image.
template <class Graphic>
class CircleFan : public Graphic {
 public:
  std::int32_t SegmentCount() const { return segmentCount; }
  void SetSegmentCount(std::int32_t value) {
    if (value == segmentCount) return;
    segmentCount = value;
    this->SetVerticesDirty();
  }

  std::int32_t segmentCount = 36;
  std::int32_t fillPercent = 100;

  void VisitFields(Runtime::FieldVisitor& v) override {
    Graphic::VisitFields(v);
    Runtime::Visit(v, "segmentCount", segmentCount);
    Runtime::Visit(v, "fillPercent", fillPercent);
  }
};

class CircleImage final : public CircleFan<Runtime::UI::Image> {
  RUNTIME_OBJECT(CircleImage, Runtime::UI::Image)
 public:
  CircleImage() = default;
  CircleImage(const CircleImage&) = default;

 protected:
  void OnPopulateMesh(Runtime::UI::VertexHelper& vh) override;
};

class CircleRawImage final : public CircleFan<Runtime::UI::RawImage> {
  RUNTIME_OBJECT(CircleRawImage, Runtime::UI::RawImage)
 public:
  CircleRawImage() = default;
  CircleRawImage(const CircleRawImage&) = default;

 protected:
  void OnPopulateMesh(Runtime::UI::VertexHelper& vh) override;
};

}  // namespace Vantor
