// Features that draw again, at one pass event of a camera, the renderers of
// the camera's culling results whose materials carry a dedicated pass and
// whose rendering-layer mask holds a dedicated bit: outlines, planar
// shadows (actors' and the scene's) and the character-occlusion pass. Each
// draw list is named after its feature in the trace. The ghost-shadow
// drawer lets an actor's ghost-shadow effect draw at a pass event through
// a one-operation interface. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_util.h"

namespace Qel::Rendering::SRP {

// One draw of a layer-draw feature: a queue range and its sorting.
struct LayerDraw {
  Runtime::RenderQueueRange range;
  Runtime::SortingCriteria sorting;
};

// The shared form: the tag list is filled once at construction; every draw
// takes every layer, the feature's rendering-layer bit, the tag list
// widened, and no per-object data. No render target is changed.
class LayerDrawFeature : public IFeature {
 public:
  using IFeature::Execute;
  // The pass event given is not consulted.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return name_; }

  RenderPipelineUtil::TagList shaderTagIdList;

 protected:
  LayerDrawFeature(const char* name, std::initializer_list<Runtime::ShaderTagId> tags, std::uint32_t renderingLayer,
                   std::initializer_list<LayerDraw> draws);

 private:
  const char* name_;
  std::uint32_t renderingLayer_;
  std::array<LayerDraw, 2> draws_{};
  std::size_t drawCount_ = 0;
};

// "Outline", "SRPDefaultUnlit"; opaques then transparents; bit Outline.
class Outline final : public LayerDrawFeature {
 public:
  Outline();
};

// "PlanarShadow", "SRPDefaultUnlit"; transparents only; bit PlanarShadow.
class PlanarShadow final : public LayerDrawFeature {
 public:
  PlanarShadow();
};

// "PlanarShadow"; every queue, sorted as transparents; bit PlanarShadow.
class ScenePlanarShadow final : public LayerDrawFeature {
 public:
  ScenePlanarShadow();
};

// "RoleOcclusion", "SRPDefaultUnlit"; opaques then transparents; bit RoleOcclusion.
class RoleOcclusion final : public LayerDrawFeature {
 public:
  RoleOcclusion();
};

// What an actor's ghost-shadow effect offers the drawer: drawing its stored
// after-images for the current camera.
class IGhostShadowEffect {
 public:
  virtual ~IGhostShadowEffect() = default;
  virtual void Execute(PipelineContext& pipelineContext) = 0;
};

// Registered by its effect (camera tag MainCamera, AfterRenderingOpaques,
// no name, not for edit mode); hands each pass event to the effect.
class GhostShadowDrawer final : public IFeature {
 public:
  using IFeature::Execute;
  explicit GhostShadowDrawer(IGhostShadowEffect* effect) : effect(effect) {}
  void Execute(PassEvent, PipelineContext& pipelineContext) override {
    if (effect) effect->Execute(pipelineContext);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "GhostShadowDrawer"; }

  IGhostShadowEffect* effect;  // not owned; the effect outlives its drawer
};

}  // namespace Qel::Rendering::SRP
