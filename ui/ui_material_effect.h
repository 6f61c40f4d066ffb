// Greying and restyling of UI graphics. UIMaterialEffect swaps a graphic's
// material for one of the shader "UI/Effect" configured by a key; materials
// are shared per distinct key and counted (UIEffectMaterials). UIGrayscale
// is the scripts' switch for the key's greyscale amount. UIGrey hands every
// graphic below it a grey material given by the caller, leaving particle
// effects alone. Main thread only.
#pragma once

#include <cstdint>

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/texture.h"
#include "runtime/scene/component.h"
#include "runtime/ui/mesh_modifier.h"

namespace Runtime {
class Material;
namespace UI {
class Graphic;
}
}  // namespace Runtime

namespace Vantor {

enum class ColorModeEnum : int { Blend = 0, Additive = 1, Screen = 2 };

struct UIEffectMaterialKey {
  float BlurDistance = 0;
  Runtime::Ref<Runtime::Texture2D> OverlayTexture;
  ColorModeEnum OverlayColorMode = ColorModeEnum::Blend;
  float OverlaySpeed = 0;
  bool EnableInnerBevel = false;
  Runtime::Color HighlightColor{1, 1, 1, 1};
  ColorModeEnum HighlightColorMode = ColorModeEnum::Blend;
  Runtime::Color ShadowColor{0, 0, 0, 1};
  ColorModeEnum ShadowColorMode = ColorModeEnum::Blend;
  Runtime::Vector2 HighlightOffset{0, 0};
  std::uint8_t GrayScale = 0;

  // The colours and the offset compare within the engine's vector tolerance.
  bool Equals(const UIEffectMaterialKey& other) const;
  bool operator==(const UIEffectMaterialKey& other) const { return Equals(other); }
  // Leaves out the tolerant fields, so that keys equal within the tolerance
  // hash alike.
  std::size_t GetHashCode() const;
  // Null when every option is off, or without the shader.
  Runtime::Material* CreateMaterial() const;
};

struct UIEffectMaterialKeyHash {
  std::size_t operator()(const UIEffectMaterialKey& key) const { return key.GetHashCode(); }
};

class UIEffectMaterials {
 public:
  struct MaterialRef {
    Runtime::Ref<Runtime::Material> Material;
    std::int32_t RefCount = 0;
  };
  // The shared material of the key (one more user), or null when none is made.
  static Runtime::Material* Get(const UIEffectMaterialKey& key);
  // One user fewer; the last one destroys the material.
  static void Free(Runtime::Material* material);
  // Shared materials alive.
  static int count();
  static int RefCountOf(const Runtime::Material* material);
};

class UIMaterialEffect final : public Runtime::MonoBehaviour, public Runtime::UI::IMaterialModifier {
  RUNTIME_OBJECT(UIMaterialEffect, Runtime::MonoBehaviour)
 public:
  UIMaterialEffect() = default;
  UIMaterialEffect(const UIMaterialEffect& other) : MonoBehaviour(other), materialKey_(other.materialKey_) {}

  const UIEffectMaterialKey& MaterialKey() const { return materialKey_; }
  void SetMaterialKey(const UIEffectMaterialKey& key);
  // Asks the graphic to rebuild its material.
  void MarkDirty();
  Runtime::Material* material() const { return material_.Get(); }

  Runtime::Material* GetModifiedMaterial(Runtime::Material* baseMaterial) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ReleaseMaterial();
  Runtime::Ref<Runtime::UI::Graphic> graphic_;
  UIEffectMaterialKey materialKey_;
  Runtime::Ref<Runtime::Material> material_;
};

class UIGrayscale final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UIGrayscale, Runtime::MonoBehaviour)
 public:
  UIGrayscale() = default;
  UIGrayscale(const UIGrayscale&) = default;

  std::int32_t GrayScale() const { return grayscale_; }
  // Stores the value; the key takes its low 8 bits.
  void SetGrayScale(std::int32_t value);

  void Awake() override { Refresh(); }
  void OnDestroy() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Visit(v, "grayscale", grayscale_); }

 private:
  void Refresh();
  std::int32_t grayscale_ = 0;
};

}  // namespace Vantor

class UIGrey final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(UIGrey, Runtime::MonoBehaviour)
 public:
  UIGrey() = default;
  UIGrey(const UIGrey&) = default;
  // Greying needs a material; ungreying gives the graphics their default one.
  void SetIsGrey(bool isGrey, Runtime::Material* greyMaterial);
  bool GetIsGrey() const { return isGrey_; }

 private:
  bool isGrey_ = false;
};
