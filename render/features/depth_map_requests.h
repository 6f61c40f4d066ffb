// Depth-map requests. The camera depth texture costs a pass, so the
// pipeline makes it only for cameras whose features ask for it.
// DepthMapFeature draws nothing and only asks; DepthMapCom asks for its
// camera while the camera stands inside one of a list of boxes, and
// DepthMapHelper asks for the main camera while the scripts have it open.
// Both register under the quality switch "DepthMap", also for the editor's
// scene camera. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/pipeline/features.h"
#include "runtime/field_visitor.h"
#include "runtime/render/camera.h"
#include "runtime/scene/component.h"

namespace Qel::Rendering::SRP {

class DepthMapFeature final : public IFeature {
 public:
  using IFeature::Execute;
  void Execute(PassEvent, PipelineContext&) override {}
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::DepthMap; }
  std::string_view featureClassName() const override { return "DepthMapFeature"; }
};

}  // namespace Qel::Rendering::SRP

// Asks for its camera's depth map while the camera is inside an area (box
// faces included); the first area that holds the camera decides.
class DepthMapCom final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(DepthMapCom, Runtime::MonoBehaviour)
 public:
  struct Area {
    Runtime::Vector3 center{0.0f};  // world position of the box centre
    Runtime::Vector3 extens{0.0f};  // the box's full size along x, y and z
    bool Contains(const Runtime::Vector3& p) const;
    void VisitFields(Runtime::FieldVisitor& v) {
      Runtime::Visit(v, "center", center);
      Runtime::Visit(v, "extens", extens);
    }
  };

  DepthMapCom() = default;
  // A copy holds no feature of its own until it is enabled.
  DepthMapCom(const DepthMapCom& other) : Runtime::MonoBehaviour(other), areas(other.areas), camera(other.camera) {}
  ~DepthMapCom() override;

  std::vector<Area> areas;
  std::unique_ptr<Qel::Rendering::SRP::DepthMapFeature> depthMapFeature;
  Runtime::Ref<Runtime::Camera> camera;
  bool isAddFeature = false;

  // Makes the feature; the camera on its own object, else the main camera.
  void OnEnable() override;
  // A registered feature is removed and let go; an unregistered one stays.
  void OnDisable() override;
  // Registers while the camera is inside an area, removes otherwise. When
  // the camera was destroyed, its registration is removed and the main
  // camera takes its place in the same step.
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "areas", areas); }

 private:
  void Remove();
};

// The scripts' switch of the main camera's depth map.
class DepthMapHelper final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(DepthMapHelper, Runtime::MonoBehaviour)
 public:
  DepthMapHelper() = default;
  DepthMapHelper(const DepthMapHelper& other) : Runtime::MonoBehaviour(other) {}
  ~DepthMapHelper() override;

  std::unique_ptr<Qel::Rendering::SRP::DepthMapFeature> depthMapFeature;
  bool isAddFeature = false;

  // true: ask for the main camera's depth map (once; with no main camera yet
  // the request is held until a frame has one); false: stop asking.
  void OpenDepthMap(bool open);

  void Awake() override;
  // Switches the depth map off and lets the feature go.
  void OnDisable() override;
};
