// The snapshot copies a camera's finished scene image into a texture given
// from outside, optionally blurred in two passes on the way; the blur
// feature is a general two-pass blur with the pipeline's blur material.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/pipeline/features.h"
#include "render/pipeline/render_target.h"
#include "runtime/field_visitor.h"
#include "runtime/render/material.h"
#include "runtime/render/render_texture.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP {

class Snapshot final : public IFeature {
 public:
  using IFeature::Execute;
  explicit Snapshot(Runtime::RenderTexture* blurTexture);
  ~Snapshot() override;
  Snapshot(const Snapshot&) = delete;
  Snapshot& operator=(const Snapshot&) = delete;

  void SetIsBlur(bool blur) { isBlur = blur; }
  // With blur: the current intermediate, blurred vertically into the
  // texture, then horizontally back into the intermediate. Without: a plain
  // copy into the texture.
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "Snapshot"; }

  // The vertical pass's "_Offsets" and the horizontal one's for that aspect.
  static Runtime::Vector4 VerticalOffsets();
  static Runtime::Vector4 HorizontalOffsets(float aspect);

  int offsetsID = 0;
  Runtime::Ref<Runtime::Material> material;  // the shared one: the vertical pass
  Runtime::Ref<Runtime::Shader> shader;
  Runtime::Ref<Runtime::RenderTexture> blurTexture;
  bool isBlur = true;

 private:
  // Material values are read when the blit runs, so the horizontal pass
  // draws with a copy holding its own offsets.
  Runtime::Ref<Runtime::Material> horizontal_;
};

class Blur final : public IFeature {
 public:
  using IFeature::Execute;
  Blur();
  void SetOverrideDestRt(const Runtime::TargetId& destRt) { overrideDestRt = destRt; }
  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext) override;
  std::string_view featureClassName() const override { return "Blur"; }

  float blurFactor = 3.0f;
  RenderTargetHandle rtHandle;
  int offsetsID = 0;
  Runtime::TargetId overrideDestRt = Runtime::TargetId::None();
};

}  // namespace Qel::Rendering::SRP

// The camera snapshot's feature on its camera after the transparents, under
// the "Snapshot" switch. The camera-snapshot service hands over the
// texture before enabling it and switches the blur.
class SnapshotCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(SnapshotCom, Runtime::MonoBehaviour)
 public:
  SnapshotCom() = default;
  // A copy holds no feature of its own until it is enabled.
  SnapshotCom(const SnapshotCom& other)
      : Runtime::MonoBehaviour(other), renderTexture(other.renderTexture), isBlur(other.isBlur) {}
  ~SnapshotCom() override;

  // For the next feature made.
  void SetRenderTexture(Runtime::RenderTexture* texture) { renderTexture = texture; }
  // Passed on at once to a feature that exists.
  void SetIsBlur(bool blur);
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;
  Qel::Rendering::SRP::Snapshot* snapshot() const { return snapshot_.get(); }

  Runtime::Ref<Runtime::RenderTexture> renderTexture;
  bool isBlur = true;

 private:
  void Drop();
  std::unique_ptr<Qel::Rendering::SRP::Snapshot> snapshot_;
};
