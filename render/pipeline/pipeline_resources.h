// The resources the pipeline asset answers the engine's default questions
// with: the built-in set (shaders, materials, textures the pipeline itself
// uses) and the base the project's own resources derive from.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/render/compute.h"
#include "runtime/render/material.h"
#include "runtime/render/texture.h"

namespace Qel::Rendering::SRP {

// Every getter answers none here; the asset then asks the next resources.
class BasePipelineResources : public Runtime::ScriptableObject {
  RUNTIME_TYPE(BasePipelineResources, Runtime::ScriptableObject)
 public:
  virtual Runtime::Material* defaultMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultParticleMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultTerrainMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultUIMaterial() const { return nullptr; }
  virtual Runtime::Material* defaultHUDUIMaterial() const { return nullptr; }
  virtual Runtime::Shader* defaultShader() const { return nullptr; }
  virtual Runtime::Shader* terrainDetailGrassShader() const { return nullptr; }
  // Writes display names into the asset's shared 32-entry array.
  virtual void GetRenderingLayerMaskNames(std::array<std::string, 32>& names) const { (void)names; }

 protected:
  BasePipelineResources() = default;
  BasePipelineResources(const BasePipelineResources&) = default;
};

// The built-in set. It overrides no getter: the engine's defaults come
// from the project's resources only.
class PipelineResources final : public BasePipelineResources {
  RUNTIME_OBJECT(PipelineResources, BasePipelineResources)
 public:
  template <class T>
  using Ref = Runtime::Ref<T>;
  using Material = Runtime::Material;
  using Shader = Runtime::Shader;

  struct DefaultMaterials {  // nothing reads them
    Ref<Material> pbrLit, phongLit, particle, terrainPbrLit, uiDefault, uiHUDDefault;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct FeatureMaterials {  // the blur feature reads `blur`
    Ref<Material> blur, lensFlare, hightFog, ssao;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct PostShaders {
    Ref<Shader> bloom, depthOfField, colorLut, antiAliasing, uber, ambientOcclusion;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct PostTextures {
    Ref<Runtime::Texture> smaaAreaTex, smaaSearchTex;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct BuiltinShaders {
    Ref<Shader> pbrLit, phongLit, blit, blendBlit, finalBlit, copyDepth;
    Ref<Runtime::ComputeShader> copyDepthCS;
    void VisitFields(Runtime::FieldVisitor& v);
  };
  struct TerrainShaders {  // nothing reads them
    Ref<Shader> grass;
    void VisitFields(Runtime::FieldVisitor& v);
  };

  PipelineResources() = default;
  PipelineResources(const PipelineResources&) = default;

  DefaultMaterials defaultMaterials;
  FeatureMaterials featureMaterials;
  PostShaders postShaders;
  PostTextures postTextures;
  BuiltinShaders builtinShaders;
  TerrainShaders terrainShaders;
  std::vector<std::string> renderingLayerMaskNames;  // not read through this class
  std::string volumeProfilePath;                     // nothing reads it

  void VisitFields(Runtime::FieldVisitor& v) override;
};

}  // namespace Qel::Rendering::SRP
