// Components that reshape or recolour the mesh of the UI graphic on their
// object (gradients, stretched and spaced text, flips) and the material
// modifier that switches the UI clip keyword on. The stream-based ones
// share one spare vertex list. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/math.h"
#include "runtime/render/material.h"
#include "runtime/ui/mesh_modifier.h"
#include "runtime/ui/vertex_helper.h"

namespace Runtime::UI {
class Image;
class Text;
}

namespace Vantor {

// One spare vertex list: Get hands it out (or a new one), Release keeps a
// list as the spare when the slot is free. Neither clears the list.
class UIVertexListPool {
 public:
  static std::unique_ptr<std::vector<Runtime::UI::UIVertex>> Get();
  static void Release(std::unique_ptr<std::vector<Runtime::UI::UIVertex>> list);
  static bool hasSpare();
};

// A float colour as bytes: each channel clamped to [0, 1], times 255,
// rounded to nearest with halves to even.
Runtime::Color32 ToColor32(const Runtime::Color& c);

class UIGradient final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(UIGradient, Runtime::UI::BaseMeshModifier)
 public:
  enum class GradientModeEnum : std::int32_t { GlobalFullRect = 0, Local = 1, GlobalTextArea = 2 };
  enum class GradientDirectionEnum : std::int32_t { Vertical = 0, Horizontal = 1 };
  enum class ColorModeEnum : std::int32_t { Override = 0, Additive = 1, Multiply = 2 };

  UIGradient() = default;
  UIGradient(const UIGradient&) = default;

  GradientModeEnum GradientMode() const { return gradientMode; }
  void SetGradientMode(GradientModeEnum value);
  GradientDirectionEnum GradientDirection() const { return gradientDirection; }
  void SetGradientDirection(GradientDirectionEnum value);
  ColorModeEnum ColorMode() const { return colorMode; }
  void SetColorMode(ColorModeEnum value);
  Runtime::Color Color1() const { return vertex1; }
  void SetColor1(Runtime::Color value);
  Runtime::Color Color2() const { return vertex2; }
  void SetColor2(Runtime::Color value);
  bool UseGraphicAlpha() const { return useGraphicAlpha; }
  void SetUseGraphicAlpha(bool value);

  static Runtime::Color CalculateColor(Runtime::Color initial, Runtime::Color gradient, ColorModeEnum mode);
  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  void VisitFields(Runtime::FieldVisitor& v) override;

  GradientModeEnum gradientMode = GradientModeEnum::Local;
  GradientDirectionEnum gradientDirection = GradientDirectionEnum::Vertical;
  ColorModeEnum colorMode = ColorModeEnum::Override;
  Runtime::Color vertex1{1, 1, 1, 1};
  Runtime::Color vertex2{0, 0, 0, 1};
  bool useGraphicAlpha = true;

 private:
  // The colour written over `vertex` for a gradient colour.
  Runtime::Color32 Blend(Runtime::Color32 vertex, Runtime::Color gradient) const;
};

// Text helpers shared by the spacing modifiers.
namespace TextModifier {
// The alignment factor of the text's anchor: left 0, centre 0.5, right 1.
float AlignmentFactor(const Runtime::UI::Text& text);
}  // namespace TextModifier

// Adds spacing x font size between a text's letters, keeping its alignment.
class UILetterSpacing final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(UILetterSpacing, Runtime::UI::BaseMeshModifier)
 public:
  static constexpr int N = 6;
  static constexpr const char* RegexTags =
      "<b>|</b>|<i>|</i>|<size=.*?>|</size>|<color=.*?>|</color>|<material=.*?>|</material>";
  UILetterSpacing() = default;
  UILetterSpacing(const UILetterSpacing&) = default;

  float Spacing() const { return spacing; }
  void SetSpacing(float value);
  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    BaseMeshModifier::VisitFields(v);
    Runtime::Visit(v, "spacing", spacing);
  }

  float spacing = 0;

 private:
  std::vector<std::pair<int, int>> tags_;  // scratch
};

// Spreads a text's characters so that the text fills a width.
class UITextExpand final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(UITextExpand, Runtime::UI::BaseMeshModifier)
 public:
  static constexpr int N = 6;
  UITextExpand() = default;
  UITextExpand(const UITextExpand&) = default;

  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  // Gap j of a line of length L gets no extra space.
  bool IsSkip(int j, int length) const;
  void VisitFields(Runtime::FieldVisitor& v) override {
    BaseMeshModifier::VisitFields(v);
    Runtime::Visit(v, "fitWidth", fitWidth);
    Runtime::Visit(v, "skips", skips);
  }

  float fitWidth = -1;
  std::vector<std::int32_t> skips;
};

// Shows a simple image twice or four times, mirrored, over its rectangle;
// as a layout element its preferred size doubles along the mirrored axes.
class UIImageMirror final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(UIImageMirror, Runtime::UI::BaseMeshModifier)
 public:
  enum class MirrorModeType : std::int32_t { Horizontal = 0, Vertical = 1, Quad = 2 };
  UIImageMirror() = default;
  UIImageMirror(const UIImageMirror& other) : BaseMeshModifier(other), mirrorMode(other.mirrorMode) {}

  MirrorModeType MirrorMode() const { return mirrorMode; }
  void SetMirrorMode(MirrorModeType value);
  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  void OnEnable() override;
  static void ApplyMirrorDouble(std::vector<Runtime::UI::UIVertex>& verts, int start, int end, float x1, float y1,
                                float x2, float y2, bool self);

  float minWidth() const { return 0; }
  float minHeight() const { return 0; }
  float preferredWidth();
  float preferredHeight();
  float flexibleWidth() const { return -1; }
  float flexibleHeight() const { return -1; }
  int layoutPriority() const { return 0; }
  void CalculateLayoutInputHorizontal() {}
  void CalculateLayoutInputVertical() {}
  void VisitFields(Runtime::FieldVisitor& v) override {
    BaseMeshModifier::VisitFields(v);
    Runtime::Visit(v, "mirrorMode", mirrorMode);
  }

  MirrorModeType mirrorMode = MirrorModeType::Horizontal;
  Runtime::Vector2 xy{0, 0};

 private:
  Runtime::UI::Image* Image_();
  Runtime::Ref<Runtime::UI::Image> image_;
};

// Mirrors a graphic's vertices about its rectangle's centre.
class UIFlippable final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(UIFlippable, Runtime::UI::BaseMeshModifier)
 public:
  UIFlippable() = default;
  UIFlippable(const UIFlippable&) = default;
  bool Horizontal() const { return horizontal; }
  void SetHorizontal(bool value) { horizontal = value; }
  bool Vertical() const { return veritical; }
  void SetVertical(bool value) { veritical = value; }
  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    BaseMeshModifier::VisitFields(v);
    Runtime::Visit(v, "horizontal", horizontal);
    Runtime::Visit(v, "veritical", veritical);
  }

  bool horizontal = false;
  bool veritical = false;
};

// Draws its graphic with a copy of the material with the UI clip keyword
// on. One copy is kept while the base stays the same; a new base replaces
// (and destroys) it, and it goes with the component.
class UIClipModifier final : public Runtime::MonoBehaviour, public Runtime::UI::IMaterialModifier {
  RUNTIME_OBJECT(UIClipModifier, Runtime::MonoBehaviour)
 public:
  UIClipModifier() = default;
  UIClipModifier(const UIClipModifier& other) : MonoBehaviour(other) {}
  Runtime::Material* GetModifiedMaterial(Runtime::Material* baseMaterial) override;
  void OnDestroy() override;
  Runtime::Material* clipMaterial() const { return material_.Get(); }

 private:
  Runtime::Ref<Runtime::Material> material_;
  Runtime::Ref<Runtime::Material> base_;
};

void RegisterMeshModifierComponents();

}  // namespace Vantor

// Sets a text's characters top to bottom in columns.
class VirticalText final : public Runtime::UI::BaseMeshModifier {
  RUNTIME_OBJECT(VirticalText, Runtime::UI::BaseMeshModifier)
 public:
  enum class PosType : std::int32_t { leftToRight = 0, righTotLeft = 1 };
  VirticalText() = default;
  VirticalText(const VirticalText& other)
      : BaseMeshModifier(other), spacing(other.spacing), orientation(other.orientation) {}

  void ModifyMesh(Runtime::UI::VertexHelper& vh) override;
  void VisitFields(Runtime::FieldVisitor& v) override {
    BaseMeshModifier::VisitFields(v);
    Runtime::Visit(v, "spacing", spacing);
    Runtime::Visit(v, "orientation", orientation);
  }

  float spacing = 1;
  PosType orientation = PosType::leftToRight;
  float lineSpacing = 0, textSpacing = 0, xOffset = 0, yOffset = 0;

 private:
  // Moves quad `q` so that the centre of its first and third vertices is at (x, y).
  static void ModifyText(Runtime::UI::VertexHelper& vh, int q, float y, float x);
  std::vector<std::pair<int, int>> tags_;  // scratch
};
