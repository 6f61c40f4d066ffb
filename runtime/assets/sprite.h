// Sprites (a rectangle of a texture) and sprite atlases (sprites by name).
#pragma once

#include <string_view>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/object.h"
#include "runtime/render/texture.h"

namespace Runtime {

class Sprite final : public Object {
  RUNTIME_OBJECT(Sprite, Object)
 public:
  Sprite() = default;
  Sprite(const Sprite&) = default;
  // A sprite over `rect` (pixels) of the texture; pivot is normalised (0.5 is the centre).
  static Sprite* Create(Texture2D* texture, const Rect& rect, Vector2 pivot = {0.5f, 0.5f},
                        float pixelsPerUnit = 100.0f, Vector4 border = {0, 0, 0, 0});

  Texture2D* texture() const { return texture_.Get(); }
  Rect rect() const { return {rect_.x, rect_.y, rect_.z, rect_.w}; }
  // The rectangle in the (packed) texture; the same as rect here.
  Rect textureRect() const { return rect(); }
  // The texture rectangle in texture coordinates: left, bottom, right, top
  // (all zero without a texture).
  Vector4 outerUV() const {
    const Texture2D* t = texture_.Get();
    if (!t || t->width() <= 0 || t->height() <= 0) return {0, 0, 0, 0};
    const auto w = static_cast<float>(t->width()), h = static_cast<float>(t->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.z) / w, (rect_.y + rect_.w) / h};
  }
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Left, bottom, right, top, in pixels.
  Vector4 border() const { return border_; }
  bool packed() const { return packed_; }

  // Missing rect: the whole texture.
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "texture", texture_);
    Visit(v, "rect", rect_);
    Visit(v, "pivot", pivot_);
    Visit(v, "pixelsPerUnit", pixelsPerUnit_);
    Visit(v, "border", border_);
    Visit(v, "packed", packed_);
  }
  // Gives a sprite without a rectangle the texture's full size.
  void FillDefaultRect();

 private:
  Ref<Texture2D> texture_;
  glm::vec4 rect_{0, 0, 0, 0};
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100.0f;
  Vector4 border_{0, 0, 0, 0};
  bool packed_ = false;
};

class SpriteAtlas final : public Object {
  RUNTIME_OBJECT(SpriteAtlas, Object)
 public:
  SpriteAtlas() = default;
  SpriteAtlas(const SpriteAtlas&) = default;

  // The atlas's own sprite of that name (not a copy), or null.
  Sprite* GetSprite(std::string_view name) const;
  int spriteCount() const { return static_cast<int>(sprites_.size()); }
  // The live sprites, in atlas order.
  std::vector<Sprite*> GetSprites() const;

  void VisitFields(FieldVisitor& v) override { Visit(v, "sprites", sprites_); }

 private:
  std::vector<Ref<Sprite>> sprites_;
};

}  // namespace Runtime
