// A UI graphic showing a whole texture (no atlas). Main thread only.
#pragma once

#include "runtime/scene/game_object.h"
#include "runtime/math.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/render/material.h"
#include "runtime/render/texture.h"
#include "runtime/ui/maskable_graphic.h"

namespace Runtime::UI {

class RawImage : public MaskableGraphic {
  RUNTIME_OBJECT(RawImage, MaskableGraphic)
 public:
  RawImage() = default;
  RawImage(const RawImage&) = default;

  Texture* texture() const { return texture_.Get(); }
  void SetTexture(Texture* texture) {
    if (texture == texture_.Get()) return;
    texture_.Reset(texture);
    SetMaterialDirty();
  }
  // Its own material; null draws with the UI default material.
  Material* material() const { return material_.Get(); }
  void SetMaterial(Material* material) {
    material_.Reset(material);
    SetMaterialDirty();
  }
  // Sizes the element to the texture's pixels; nothing without a texture.
  void SetNativeSize() {
    Texture* t = texture_.Get();
    auto* rect = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!t || !rect) return;
    rect->SetSizeDelta({static_cast<float>(t->width()), static_cast<float>(t->height())});
    SetVerticesDirty();
  }

  // The part of the texture shown, in texture coordinates.
  Rect uvRect() const { return uvRect_; }
  void SetUvRect(Rect rect) {
    uvRect_ = rect;
    SetVerticesDirty();
  }

  void VisitFields(FieldVisitor& v) override {
    MaskableGraphic::VisitFields(v);
    Visit(v, "texture", texture_);
    Visit(v, "material", material_);
  }

 protected:
  // One quad over the rectangle showing uvRect of the texture.
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Ref<Texture> texture_;
  Ref<Material> material_;
  Rect uvRect_{0, 0, 1, 1};
};

}  // namespace Runtime::UI
