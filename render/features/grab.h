// The grab: copies the camera's current image into a texture later draws
// sample (refraction, heat haze, frosted panels), by default the temporary
// "_GrabTexture", which stays bound under its name for the rest of the
// camera's drawing. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_settings.h"
#include "render/pipeline/render_target.h"
#include "runtime/field_visitor.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP {

class Grab final : public IFeature {
 public:
  using IFeature::Execute;
  Grab();

  void SetOverrideDestRt(const Runtime::TargetId& destRt) { overrideDestRt = destRt; }
  void SetRtDimensionSize(RtDimensionSize size) { rtDimensionSize = size; }
  void SetColorRtFormat(ColorRtForamt format) { colorRtForamt = format; }

  void Execute(PassEvent passEvent, PipelineContext& pipelineContext) override;
  void Execute(ProcessStep, PipelineContext&) override {}
  // Of several default grabs at one pass event only the first runs.
  std::int32_t GetAttributeFlag(PipelineContext& pipelineContext) override;
  std::string_view featureClassName() const override { return "Grab"; }

  RenderTargetHandle rtHandle;
  Runtime::TargetId overrideDestRt = Runtime::TargetId::None();
  RtDimensionSize rtDimensionSize = RtDimensionSize::Full;
  // Unset: 0, the engine's 32-bit colour format.
  ColorRtForamt colorRtForamt = static_cast<ColorRtForamt>(0);
};

}  // namespace Qel::Rendering::SRP

// A grab for the main camera after the opaques, or for every UI camera
// after the transparents, under the "Grab" switch.
class GrabCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(GrabCom, Runtime::MonoBehaviour)
 public:
  GrabCom() = default;
  // A copy holds no feature of its own until it is enabled.
  GrabCom(const GrabCom& other)
      : Runtime::MonoBehaviour(other), isUICamera(other.isUICamera), colorRtForamt(other.colorRtForamt) {}
  ~GrabCom() override;

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Runtime::FieldVisitor& v) override;
  Qel::Rendering::SRP::Grab* grab() const { return grab_.get(); }

  bool isUICamera = false;
  Qel::Rendering::SRP::ColorRtForamt colorRtForamt = Qel::Rendering::SRP::ColorRtForamt::RGB565;

 private:
  void Drop();
  std::unique_ptr<Qel::Rendering::SRP::Grab> grab_;
};
