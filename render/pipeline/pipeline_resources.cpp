/*
 * Names the built-in resource set's fields to a field visitor, so that settings data can fill the
 * references by name. A walk starts at the outer PipelineResources method, which hands over each
 * group as a whole; the group's own VisitFields then lists its members. The quoted names are the
 * keys the data is matched by, so renaming one without changing the data leaves that reference
 * unfilled.
 */
#include "render/pipeline/pipeline_resources.h"

namespace Qel::Rendering::SRP {

using Runtime::Visit;

void PipelineResources::DefaultMaterials::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "pbrLit", pbrLit);
  Visit(v, "phongLit", phongLit);
  Visit(v, "particle", particle);
  Visit(v, "terrainPbrLit", terrainPbrLit);
  Visit(v, "uiDefault", uiDefault);
  Visit(v, "uiHUDDefault", uiHUDDefault);
}

void PipelineResources::FeatureMaterials::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "blur", blur);
  Visit(v, "lensFlare", lensFlare);
  Visit(v, "hightFog", hightFog);
  Visit(v, "ssao", ssao);
}

void PipelineResources::PostShaders::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "bloom", bloom);
  Visit(v, "depthOfField", depthOfField);
  Visit(v, "colorLut", colorLut);
  Visit(v, "antiAliasing", antiAliasing);
  Visit(v, "uber", uber);
  Visit(v, "ambientOcclusion", ambientOcclusion);
}

void PipelineResources::PostTextures::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "smaaAreaTex", smaaAreaTex);
  Visit(v, "smaaSearchTex", smaaSearchTex);
}

void PipelineResources::BuiltinShaders::VisitFields(Runtime::FieldVisitor& v) {
  // The keys pbrLit and phongLit also occur among the default materials; there they name
  // materials, here shaders, and the enclosing group's key keeps them apart.
  Visit(v, "pbrLit", pbrLit);
  Visit(v, "phongLit", phongLit);
  Visit(v, "blit", blit);
  Visit(v, "blendBlit", blendBlit);
  Visit(v, "finalBlit", finalBlit);
  Visit(v, "copyDepth", copyDepth);
  Visit(v, "copyDepthCS", copyDepthCS);
}

void PipelineResources::TerrainShaders::VisitFields(Runtime::FieldVisitor& v) { Visit(v, "grass", grass); }

void PipelineResources::VisitFields(Runtime::FieldVisitor& v) {
  Visit(v, "defaultMaterials", defaultMaterials);
  Visit(v, "featureMaterials", featureMaterials);
  Visit(v, "postShaders", postShaders);
  Visit(v, "postTextures", postTextures);
  Visit(v, "builtinShaders", builtinShaders);
  Visit(v, "terrainShaders", terrainShaders);
  Visit(v, "renderingLayerMaskNames", renderingLayerMaskNames);
  Visit(v, "volumeProfilePath", volumeProfilePath);
}

}  // namespace Qel::Rendering::SRP
