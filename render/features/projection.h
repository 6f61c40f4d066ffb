// Projector features: the projector's frustum becomes a culling volume, the
// scene is culled with it through the frame's render context, and every
// renderer inside is drawn again with the projector's material as an
// override. Projection is the general form (orthographic or perspective
// frustum, the texture-projection matrix written into the material, drawing
// optional, opaque or transparent queue) and the base of the projected
// shadow; ProjectorEx is the simpler sibling the flip-book components
// register (orthographic volume only, always draws). Corners and matrix
// change only through SetProjector (or construction). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_util.h"
#include "runtime/render/culling.h"
#include "runtime/render/projector.h"

namespace Qel::Rendering::SRP {

// What both projector features hold and how they cull.
class ProjectorFeature : public IFeature {
 public:
  using IFeature::Execute;
  void Execute(ProcessStep, PipelineContext&) override {}

  Runtime::Ref<Runtime::Projector> projector;
  // "Forward", "SRPDefaultUnlit"; widened at the first draw.
  RenderPipelineUtil::TagList shaderTagIdList;
  bool isTransparent = false;
  // The projector's transform of the last culling (identity before it).
  Runtime::Matrix4x4 localToWorldMatrix{1.0f};
  // Projector space (+Z forward): 0 (-w,-h,n), 1 (-w,+h,n), 2 (+w,-h,n),
  // 3 (+w,+h,n), then 4..7 the same at the far distance.
  std::array<Runtime::Vector3, 8> verticesVS{};
  std::array<Runtime::Vector3, 8> verticesWS{};
  // Inward normals: left, right, bottom, top, near, far.
  std::array<Runtime::Plane, 6> clipPlanes{};

  // The current camera's culling parameters with no options and the six
  // planes of the projector's volume where it now stands (the projector's
  // orthographic flag; mask, LOD and shadow settings stay the camera's).
  // False without a projector or a camera that can cull.
  bool GetCullingParameters(PipelineContext& pipelineContext, Runtime::CullingParameters& cullingParameters);
  // The point through localToWorldMatrix.
  Runtime::Vector3 LocalToWorld(const Runtime::Vector3& localPos) const;

  // The corners of a projector's volume, orthographic or not.
  static void FrustumCorners(const Runtime::Projector& projector, bool orthographic,
                             std::array<Runtime::Vector3, 8>& corners);
  // The plane through a, b and c facing normalize((b - a) x (c - a)).
  static Runtime::Plane PlaneThrough(const Runtime::Vector3& a, const Runtime::Vector3& b, const Runtime::Vector3& c);

 protected:
  ProjectorFeature();
  // Draws the culled renderers on the projector's layers again with its
  // material (pass 0), opaque or transparent, under `name` in the trace.
  void DrawWithProjectorMaterial(PipelineContext& pipelineContext, const Runtime::CullingResults& cullingResults,
                                 const char* name);
};

class Projection : public ProjectorFeature {
 public:
  Projection();

  Runtime::Matrix4x4 projectionMatrix{1.0f};
  std::int32_t projectionMatrixID;
  bool isDraw = true;

  // Stores the projector and computes corners and matrix from its current
  // settings; a null projector is kept as none and computes nothing.
  void SetProjector(Runtime::Projector* projector);
  void UpdateFrustum();
  void UpdateProjectionMatrix();
  void SetIsDraw(bool draw) { isDraw = draw; }
  void SetIsInTransparent(bool transparent) { isTransparent = transparent; }

  using ProjectorFeature::Execute;
  // Culls with the volume and draws the results; nothing without a
  // projector or without its material.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "Projection"; }
  // "_ProjectionMatrix" of the projector's material = projectionMatrix x
  // world-to-projector; then, when isDraw, the redraw.
  void RenderInCullingResults(PipelineContext& pipelineContext, Runtime::CullingResults& cullingResults);

 protected:
  // The trace name of the redraw.
  const char* drawName_ = "Projection";
};

class ProjectorEx final : public ProjectorFeature {
 public:
  // Computes the corners once, in the orthographic form whatever the
  // projector's mode; a null projector computes nothing.
  explicit ProjectorEx(Runtime::Projector* projector);

  Runtime::Matrix4x4 projectionMatrix{1.0f};  // not used
  bool isDraw = true;                         // not consulted

  using ProjectorFeature::Execute;
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "ProjectorEx"; }
};

}  // namespace Qel::Rendering::SRP
