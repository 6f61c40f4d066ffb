// The draw lists RenderContext::DrawRenderers builds and the device records
// at submit. Internal to runtime/render.
#pragma once

#include <string>
#include <vector>

#include "runtime/render/culling.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"

namespace Runtime::detail {

struct DrawItem {
  // Not counted: the renderer of instance `id`, if ObjectRegistry::Find(id)
  // still finds one (ids are never reused).
  Renderer* renderer = nullptr;
  Ref<Material> material;
  int slot = 0;
  int pass = 0;
  ShaderTagId tag;
  int queue = 0;
  int sortingOrder = 0;
  float distance = 0.0f;  // squared, from the culling origin
  InstanceId id = 0;

  // The renderer while it lives, else null.
  Renderer* liveRenderer() const;
};

struct DrawList {
  std::string name;
  RenderQueueRange range;
  SortingCriteria criteria = SortingCriteria::None;
  int layerMask = -1;
  std::uint32_t renderingLayerMask = 0xffffffffu;
  Ref<Material> overrideMaterial;
  int overridePass = 0;
  std::vector<DrawItem> items;
};

// The world box around a local box under a transform (the corners' hull).
Bounds TransformBounds(const Bounds& local, const Matrix4x4& matrix);

// The list in a slot handed out this frame; null for an unknown slot.
const DrawList* FindDrawList(int slot);

}  // namespace Runtime::detail
