/*
 * Draws selected renderers again with special shader passes, such as outlines and planar shadows.
 * The subclasses only pass data to the base constructor: shader tags, a rendering-layer mask and a
 * list of queue ranges with their sorting. The shared Execute turns each list entry into one
 * DrawRenderers call on the camera's culling results.
 */
#include "render/features/layer_draw_features.h"

#include "render/pipeline/pipeline_settings.h"

namespace Qel::Rendering::SRP {

using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;

LayerDrawFeature::LayerDrawFeature(const char* name, std::initializer_list<Runtime::ShaderTagId> tags,
                                   std::uint32_t renderingLayer, std::initializer_list<LayerDraw> draws)
    : shaderTagIdList(tags), name_(name), renderingLayer_(renderingLayer) {
  // The array has a fixed size, so entries past its end are dropped; drawCount_ marks how many
  // slots are filled.
  for (const LayerDraw& d : draws)
    if (drawCount_ < draws_.size()) draws_[drawCount_++] = d;
}

void LayerDrawFeature::Execute(PassEvent, PipelineContext& context) {
  if (!context.context) return;
  // Entries draw in the order listed, which is why the opaque range comes before the transparent
  // one where both are given.
  for (std::size_t i = 0; i < drawCount_; ++i) {
    const LayerDraw& d = draws_[i];
    // None of these bits is Default, so no quality-limit bits join them.
    const Runtime::FilteringSettings filtering =
        RenderPipelineUtil::CreateFilteringSettings(context, d.range, -1, renderingLayer_);
    Runtime::DrawingSettings drawing =
        RenderPipelineUtil::CreateDrawingSettings(context, shaderTagIdList, d.sorting, true);
    // Set after the settings are created so that it replaces their value: these passes ask for no
    // per-object data such as light probes or lightmaps.
    drawing.perObjectData = Runtime::PerObjectData::None;
    context.context->DrawRenderers(context.cullingResults, drawing, filtering, name_);
  }
}

Outline::Outline()
    : LayerDrawFeature("Outline", {ShaderTagIds::Outline, ShaderTagIds::SRPDefaultUnlit}, RenderingLayerMask::Outline,
                       {{RenderQueueRange::opaque(), SortingCriteria::CommonOpaque},
                        {RenderQueueRange::transparent(), SortingCriteria::CommonTransparent}}) {}

PlanarShadow::PlanarShadow()
    : LayerDrawFeature("PlanarShadow", {ShaderTagIds::PlanarShadow, ShaderTagIds::SRPDefaultUnlit},
                       RenderingLayerMask::PlanarShadow,
                       {{RenderQueueRange::transparent(), SortingCriteria::CommonTransparent}}) {}

// Covers both queues in a single draw, so opaque renderers are sorted by the transparent criteria
// here too. Unlike PlanarShadow it matches only the one shader tag.
ScenePlanarShadow::ScenePlanarShadow()
    : LayerDrawFeature("ScenePlanarShadow", {ShaderTagIds::PlanarShadow}, RenderingLayerMask::PlanarShadow,
                       {{RenderQueueRange::all(), SortingCriteria::CommonTransparent}}) {}

RoleOcclusion::RoleOcclusion()
    : LayerDrawFeature("RoleOcclusion", {ShaderTagIds::RoleOcclusion, ShaderTagIds::SRPDefaultUnlit},
                       RenderingLayerMask::RoleOcclusion,
                       {{RenderQueueRange::opaque(), SortingCriteria::CommonOpaque},
                        {RenderQueueRange::transparent(), SortingCriteria::CommonTransparent}}) {}

}  // namespace Qel::Rendering::SRP
