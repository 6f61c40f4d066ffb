// Masking of UI graphics. Rectangular clip masks (RectMask2D) clip the
// clippables registered with them to their rectangle in canvas space and
// cull those wholly outside; stencil masks (Mask) give the graphic on their
// object a stencil-writing material and the maskable graphics below a
// stencil-testing one, shared through the stencil-material cache. The
// clipping runs in the canvas update. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"
#include "runtime/ui/mesh_modifier.h"

namespace Runtime {
class GameObject;
class Material;
class RectTransform;
}

namespace Runtime::UI {

class Canvas;
class Graphic;
class RectMask2D;

// What a rectangular clip mask drives; operations in the contract's order.
class IClippable {
 public:
  virtual ~IClippable() = default;
  virtual GameObject* clippableObject() const = 0;
  virtual void RecalculateClipping() = 0;
  virtual RectTransform* clippableRectTransform() const = 0;
  virtual void Cull(const Rect& clipRect, bool validRect) = 0;
  virtual void SetClipRect(const Rect& clipRect, bool validRect) = 0;
  virtual void SetClipSoftness(Vector2 softness) = 0;
  // This system's addition: the softness of each edge (left, bottom, right, top).
  virtual void SetClipSoftnessMask(Vector4 mask) = 0;
};

enum class StencilOp : int { Keep = 0, Zero = 1, Replace = 2, IncrementSaturate = 3, DecrementSaturate = 4,
                             Invert = 5, IncrementWrap = 6, DecrementWrap = 7 };
enum class CompareFunction : int { Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5,
                                   NotEqual = 6, GreaterEqual = 7, Always = 8 };
namespace ColorWriteMask {
constexpr int None = 0;
constexpr int All = 15;
}

// Copies of a base material with stencil settings, shared by their settings
// and counted; the last Remove destroys the copy.
class StencilMaterial {
 public:
  static Material* Add(Material* baseMaterial, int stencilId, StencilOp operation, CompareFunction compare,
                       int colorWriteMask, int readMask = 255, int writeMask = 255);
  // Null and unknown materials are ignored.
  static void Remove(Material* material);
  static void ClearAll();
  // Copies alive in the cache.
  static int count();
};

class RectMask2D final : public MonoBehaviour {
  RUNTIME_OBJECT(RectMask2D, MonoBehaviour)
 public:
  RectMask2D() = default;
  RectMask2D(const RectMask2D& other)
      : MonoBehaviour(other), softness_(other.softness_), softnessMask_(other.softnessMask_) {}

  void AddClippable(IClippable* clippable);
  void RemoveClippable(IClippable* clippable);
  bool HasClippable(const IClippable* clippable) const;
  int clippableCount() const { return static_cast<int>(clippables_.size()); }

  // The mask's rectangle in the space of the canvas that draws it.
  Rect canvasRect() const;
  Vector2 softness() const { return softness_; }
  void SetSoftness(Vector2 softness) { softness_ = softness; }
  Vector4 softnessMask() const { return softnessMask_; }
  void SetSoftnessMask(Vector4 mask) { softnessMask_ = mask; }

  // Hands every clippable the clip rectangle (intersected with the clip
  // masks further out) and culls those wholly outside it.
  void PerformClipping();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnTransformParentChanged() override;
  void VisitFields(FieldVisitor& v) override {
    Visit(v, "softness", softness_);
    Visit(v, "softnessMask", softnessMask_);
  }

 private:
  void Reclip();
  std::vector<IClippable*> clippables_;
  Vector2 softness_{0, 0};
  Vector4 softnessMask_{0, 0, 0, 0};
};

class Mask final : public MonoBehaviour, public IMaterialModifier {
  RUNTIME_OBJECT(Mask, MonoBehaviour)
 public:
  Mask() = default;
  Mask(const Mask& other) : MonoBehaviour(other), showMaskGraphic_(other.showMaskGraphic_) {}

  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool value);
  // The graphic on the mask's object (it draws the mask's shape).
  Graphic* graphic() const;
  bool MaskEnabled() const;

  Material* GetModifiedMaterial(Material* baseMaterial) override;
  // The un-mask material drawn after the children, or null.
  Material* unmaskMaterial() const { return unmaskMaterial_.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override { Visit(v, "showMaskGraphic", showMaskGraphic_); }

 private:
  void ReleaseMaterials();
  bool showMaskGraphic_ = true;
  Ref<Material> maskMaterial_;
  Ref<Material> unmaskMaterial_;
};

namespace MaskUtilities {
// The nearest canvas above that overrides sorting, else the outermost one.
Canvas* FindRootSortOverrideCanvas(const Transform* start);
// How many enabled stencil masks lie between `transform` and `stopAfter`.
int GetStencilDepth(const Transform* transform, const Transform* stopAfter);
// The clip mask a clippable registers with: the nearest active and enabled
// one above its own object, unless a sorting-override canvas lies between.
RectMask2D* GetRectMaskForClippable(const IClippable* clippable);
// Re-clips or re-masks everything below a mask that changed.
void Notify2DMaskStateChanged(const Component* mask);
void NotifyStencilStateChanged(const Component* mask);
// `rect`'s world corners in `space`'s local coordinates, as a bounding rectangle.
Rect RectInSpace(const RectTransform* rect, const Transform* space);
}  // namespace MaskUtilities

}  // namespace Runtime::UI
