// A UI graphic showing a sprite. Main thread only.
#pragma once

#include "runtime/assets/sprite.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/maskable_graphic.h"

namespace Runtime::UI {

class Image : public MaskableGraphic {
  RUNTIME_OBJECT(Image, MaskableGraphic)
 public:
  Image() = default;
  Image(const Image&) = default;

  enum class Type : int { Simple = 0, Sliced, Tiled, Filled };
  Type type() const { return type_; }
  void SetType(Type type) {
    type_ = type;
    SetVerticesDirty();
  }
  // The sprite's pixel size (0 without a sprite).
  float preferredWidth() const { return sprite_.Get() ? sprite_.Get()->rect().width : 0.0f; }
  float preferredHeight() const { return sprite_.Get() ? sprite_.Get()->rect().height : 0.0f; }

  Sprite* sprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite) {
    if (sprite == sprite_.Get()) return;
    sprite_.Reset(sprite);
    SetAllDirty();
  }
  // Sizes the element to the sprite's pixel rect; nothing without a sprite.
  void SetNativeSize() {
    Sprite* s = sprite_.Get();
    auto* rect = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!s || !rect) return;
    rect->SetSizeDelta({s->rect().width, s->rect().height});
    SetVerticesDirty();
  }

  void VisitFields(FieldVisitor& v) override {
    MaskableGraphic::VisitFields(v);
    Visit(v, "sprite", sprite_);
    Visit(v, "type", type_);
  }

 protected:
  // One quad over the rectangle showing the sprite's texture rectangle.
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  Type type_ = Type::Simple;
  Ref<Sprite> sprite_;
};

}  // namespace Runtime::UI
