// The planar reflection: the scene seen in a mirror plane, drawn into a
// reflection texture before the camera's own drawing starts. The mirror
// plane is a scene object's transform (its position a point of the plane,
// its up axis the normal). RenderObjects is the base of features that draw
// the scene again with their own tags and filters. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_target.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP {

// Draws opaques, sky and transparents of the context's culling results, each
// through its own virtual slot.
class RenderObjects : public IFeature {
 public:
  using IFeature::Execute;
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  virtual void Render(PipelineContext& pipelineContext);
  virtual void DrawSkybox(PipelineContext& pipelineContext);
  virtual void DrawOpaque(PipelineContext& pipelineContext);
  virtual void DrawTransparent(PipelineContext& pipelineContext);
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext) override;
  std::string_view featureClassName() const override { return "RenderObjects"; }

  int cullingMask = 0;  // the layers the base draws take
  RenderPipelineUtil::TagList shaderTagIdList{ShaderTagIds::Forward, ShaderTagIds::SRPDefaultUnlit};

 protected:
  RenderObjects() = default;

 private:
  // The base draws: the tags widened, the feature's layers, the Default bit.
  void DrawQueue(PipelineContext& pipelineContext, Runtime::RenderQueueRange range, Runtime::SortingCriteria sorting);
};

class Reflection : public RenderObjects {
 public:
  using RenderObjects::Execute;
  Reflection();

  void SetPlane(Runtime::Transform* planeTransform, float planeClipOffset);
  void SetAttributeFlag(std::int32_t flag) { attributeFlag = flag; }
  void SetOverrideDestRt(const Runtime::TargetId& destRt) { overrideDestRt = destRt; }
  void SetRtDimensionSize(RtDimensionSize size) { rtDimensionSize = size; }
  // The cheap mode: only the pass `passName`, no transparents, no
  // per-object data, the simple cull.
  void ImprovePerformance(const Runtime::ShaderTagId& passName);

  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep processStep, PipelineContext& pipelineContext) override;
  void DrawOpaque(PipelineContext& pipelineContext) override;
  void DrawTransparent(PipelineContext& pipelineContext) override;
  std::int32_t GetAttributeFlag(PipelineContext&) override { return attributeFlag; }
  std::string_view featureClassName() const override { return "Reflection"; }

  // The reflection through the plane n·x = n·p (n of unit length).
  static Runtime::Matrix4x4 CaculateReflectMatrix(const Runtime::Vector3& normal, const Runtime::Vector3& point);
  // The camera's view reflected in the plane, and its projection with the
  // near plane on the clip plane (clipPlaneOffset above the mirror).
  void GetMatrixs(const Runtime::Camera* camera, Runtime::Matrix4x4& worldToCameraMatrix,
                  Runtime::Matrix4x4& projectionMatrix) const;

  RenderTargetHandle rtHandle;
  float clipPlaneOffset = 0.07f;
  std::int32_t attributeFlag = AttributeFlag::None;
  Runtime::Ref<Runtime::Transform> transform;
  RtDimensionSize rtDimensionSize = RtDimensionSize::Full;
  Runtime::TargetId overrideDestRt = Runtime::TargetId::None();
  bool isPerformance = false;

 private:
  Runtime::CullingResults saved_;  // the context's own results during the pass
};

}  // namespace Qel::Rendering::SRP

// A planar reflection for the camera on its object (plane: the enabled
// ReflectionHelper's, read at enabling), or, on an object without a camera,
// for every main or UI camera with the object's own transform as plane.
class ReflectionCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ReflectionCom, Runtime::MonoBehaviour)
 public:
  ReflectionCom() = default;
  // A copy holds no feature of its own until it is enabled.
  ReflectionCom(const ReflectionCom& other)
      : Runtime::MonoBehaviour(other), clipPlaneOffset(other.clipPlaneOffset), isUIReflection(other.isUIReflection) {}
  ~ReflectionCom() override;

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;
  Qel::Rendering::SRP::Reflection* reflection() const { return reflection_.get(); }

  float clipPlaneOffset = 0.07f;
  bool isUIReflection = false;

 private:
  void Drop();
  std::unique_ptr<Qel::Rendering::SRP::Reflection> reflection_;
};

// Names the mirror plane for camera-bound reflections: the last one enabled
// wins, and disabling any clears it.
class ReflectionHelper final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(ReflectionHelper, Runtime::MonoBehaviour)
 public:
  ReflectionHelper() = default;
  ReflectionHelper(const ReflectionHelper&) = default;
  void OnEnable() override;
  void OnDisable() override;
  static Runtime::Transform* reflectionPlane() { return s_reflectionPlane.Get(); }
  static void ResetForTests() { s_reflectionPlane = nullptr; }

 private:
  static inline Runtime::Ref<Runtime::Transform> s_reflectionPlane;
};
