// A UI graphic showing a whole texture (no atlas). Main thread only.
#pragma once

#include "runtime/math.h"
#include "runtime/texture.h"
#include "runtime/ui/graphic.h"

namespace Runtime::UI {

class RawImage final : public Graphic {
  RUNTIME_OBJECT(RawImage, Graphic)
 public:
  RawImage() = default;
  RawImage(const RawImage&) = default;

  Texture* texture() const { return texture_.Get(); }
  void SetTexture(Texture* texture) {
    if (texture == texture_.Get()) return;
    texture_.Reset(texture);
    SetMaterialDirty();
  }
  // The part of the texture shown, in texture coordinates.
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect rect) {
    uvRect_ = rect;
    SetVerticesDirty();
  }

  void VisitFields(FieldVisitor& v) override {
    Graphic::VisitFields(v);
    Visit(v, "texture", texture_);
  }

 private:
  Ref<Texture> texture_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace Runtime::UI
