// The gradient sky: a scene component that makes the engine's sky a sky
// material of its own shader and feeds it a one-pixel-wide gradient
// texture (bottom to top), an optional sun, moon and rotated space
// picture, and an optional cross-fade to a second gradient. How height
// maps to colour is the shader's. Main thread only.
#pragma once

#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/gradient.h"
#include "runtime/render/material.h"
#include "runtime/render/texture.h"
#include "runtime/scene/component.h"

class Sky final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(Sky, Runtime::MonoBehaviour)
 public:
  enum class EnumTextureSize : int { _32x1 = 32, _64x1 = 64, _128x1 = 128, _256x1 = 256, _512x1 = 512, _1024x1 = 1024 };

  Sky();
  // A copy makes its own material and textures.
  Sky(const Sky& other);
  ~Sky() override;

  Runtime::Ref<Runtime::Shader> SkyboxShader;
  Runtime::Gradient SkyGradient;
  EnumTextureSize TextureSize = EnumTextureSize::_32x1;
  Runtime::Color SunColor{0.51f, 0.32f, 0.03f, 1.0f};  // black: no sun
  float SunOffset = 0.0f;
  Runtime::Ref<Runtime::Texture2D> MoonTex;
  float MoonRotX = 45.0f;
  float MoonRotY = 0.0f;
  float MoonSize = 0.8f;
  float MoonAlpha = 0.0f;                  // 0: no moon
  Runtime::Ref<Runtime::Texture> SpaceTex;  // a cube map
  float SpaceRotX = 0.0f;
  float SpaceRotY = 0.0f;
  float SpaceRotZ = 0.0f;
  float SpaceAlpha = 0.0f;  // 0: no space
  float Stretch = 16.0f;
  float Exposure = 1.0f;
  bool isBlending = false;
  float _blendFactor = 0.0f;
  Runtime::Gradient _blendGradient;

  Runtime::Material* material() const { return _material.Get(); }
  Runtime::Texture2D* tex0() const { return _tex0.Get(); }
  Runtime::Texture2D* tex1() const { return _tex1.Get(); }
  bool tex0Dirty() const { return _tex0Dirty; }

  void SetGradient(const Runtime::Gradient& gradient);
  // Null: warns and changes nothing. Otherwise a cross-fade towards it
  // from factor 0 (a second start restarts it).
  void StartBlending(const Runtime::Gradient* gradient);
  void UpdateBlending(float factor);
  // The sky settles on the target gradient.
  void StopBlending();

  // Each frame: the material (made when missing) is set as the engine sky
  // and refreshed; without a shader the component warns and switches off.
  void Update() override;
  // The settings were edited while enabled.
  void OnValidate() { _tex0Dirty = true; }
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  bool initMaterial();
  void updateMaterial();
  // Makes or remakes the texture at the current size and fills it while dirty.
  void Refresh(Runtime::Ref<Runtime::Texture2D>& texture, bool& dirty, const Runtime::Gradient& gradient);
  void DropTextures();

  Runtime::Ref<Runtime::Material> _material;
  Runtime::Ref<Runtime::Texture2D> _tex0;
  Runtime::Ref<Runtime::Texture2D> _tex1;
  bool _tex0Dirty = true;
  bool _tex1Dirty = true;
  std::vector<Runtime::Color> rows_;  // reused by every rebuild
};
