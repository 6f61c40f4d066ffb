// The stripped render data an actor template or part data carries in place
// of its meshes and textures: which meshes each renderer draws and which
// textures each material slot takes, by string-pool id. Read-only at run
// time; the render attachment pool turns it back into a drawable object.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/render/renderer.h"

namespace SrpEngine::WebGL {

// Where a stripped texture goes; the property each value is written to is
// in TextureTypePropertyName.
enum class TextureType : std::int32_t {
  None = 0,
  MainTexture = 1,
  LightMapTexture = 2,
  MaskTexture = 3,
  FlowMaskTexture = 4,
  FlowTexture = 5,
  DissolveTexture = 6,
  GlowTexture = 7,
  UVNoiseTexture = 8,
  DecalTexture = 9,
  DissloveTexture = 10,
  Splat0Texture = 11,
  Splat1Texture = 12,
  Splat2Texture = 13,
  Splat3Texture = 14,
  ControlTexture = 15,
  ChannelMaskTexture = 16,
};
// "" for None and for values outside the enumeration.
const char* TextureTypePropertyName(TextureType type);

struct MeshGuid {
  std::int32_t guidStrId = -1;
  std::int32_t guidStrIdLod1 = -1;
  void VisitFields(Runtime::FieldVisitor& v) {
    Runtime::Visit(v, "guidStrId", guidStrId);
    Runtime::Visit(v, "guidStrIdLod1", guidStrIdLod1);
  }
};

struct TextureGuid {
  TextureType textureType = TextureType::None;
  std::int32_t guidStrId = -1;
  std::int32_t guidStrIdLod1 = -1;
  void VisitFields(Runtime::FieldVisitor& v) {
    Runtime::Visit(v, "textureType", textureType);
    Runtime::Visit(v, "guidStrId", guidStrId);
    Runtime::Visit(v, "guidStrIdLod1", guidStrIdLod1);
  }
};

struct RenderItem {
  // Slot-major: slot k, quality variant v is element k * qualityMaterialKindCount + v.
  std::vector<Runtime::Ref<Runtime::Material>> materials;
  std::int32_t qualityMaterialKindCount = 1;
  // The first is the renderer's mesh; all of them are a mesh-mode particle
  // system's mesh list.
  std::vector<MeshGuid> meshGuids;
  std::vector<TextureGuid> texGuids;
  // Per slot, the index in texGuids of the slot's last texture.
  std::vector<std::int32_t> materialTextureIndices;
  bool invalidInWebWhenSceneUse = false;

  int slotCount() const { return static_cast<int>(materialTextureIndices.size()); }
  void VisitFields(Runtime::FieldVisitor& v) {
    Runtime::Visit(v, "materials", materials);
    Runtime::Visit(v, "qualityMaterialKindCount", qualityMaterialKindCount);
    Runtime::Visit(v, "meshGuids", meshGuids);
    Runtime::Visit(v, "texGuids", texGuids);
    Runtime::Visit(v, "materialTextureIndices", materialTextureIndices);
    Runtime::Visit(v, "invalidInWebWhenSceneUse", invalidInWebWhenSceneUse);
  }
};

struct RenderAttach {
  std::int32_t guidIndex = -1;
  // One renderer per render item, in the same order.
  std::vector<Runtime::Ref<Runtime::Renderer>> renderers;
  std::vector<RenderItem> renderItems;
  void VisitFields(Runtime::FieldVisitor& v) {
    Runtime::Visit(v, "guidIndex", guidIndex);
    Runtime::Visit(v, "renderers", renderers);
    Runtime::Visit(v, "renderItems", renderItems);
  }
};

// Puts a restored mesh where the renderer's kind draws it from: a skinned
// renderer's own mesh, a mesh renderer's filter and collider, a particle
// system's mesh. False for any other kind.
bool PutMeshOnRenderer(Runtime::Renderer* renderer, Runtime::Mesh* mesh);

// The render-data state the actor hub keeps per actor.
enum class RenderAttachLoadState : std::int32_t { None = 0, Loading = 1, Loaded = 2 };

}  // namespace SrpEngine::WebGL
