// The components that register a ProjectorEx for the main camera and play
// a flip-book of textures through the projector's material. ProjectorCom
// registers under the quality switch "Projector", ProjectorStartup
// unnamed (always on). With no main camera at enabling the registration is
// held until a frame has one. The flip-book: frame 0 at enabling, then one
// timer per component, due at n / fps after the enabling, cancelled at
// disabling; an empty list sets no texture and starts no timer, and an fps
// not above 0 (or not finite) starts no timer. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "render/features/projection.h"
#include "runtime/field_visitor.h"
#include "runtime/render/texture.h"
#include "runtime/scene/component.h"

class ProjectorFlipBook : public Runtime::MonoBehaviour {
  RUNTIME_TYPE(ProjectorFlipBook, Runtime::MonoBehaviour)
 public:
  std::unique_ptr<Qel::Rendering::SRP::ProjectorEx> projectorEx;
  int frameIndex = 0;
  Runtime::Ref<Runtime::Projector> projector;
  float fps = 0.0f;
  std::vector<Runtime::Ref<Runtime::Texture>> frames;
  float waterLevel = 0.0f;  // stored only

  // "_Texture" of the projector's material = frames[frameIndex], then the
  // next index (wrapping).
  void NextFrame();
  bool flipBookRunning() const { return timerOn_; }

  void OnEnable() override;
  void OnDisable() override;
  // Runs the flip-book's due frames.
  void Update() override;
  void VisitFields(Runtime::FieldVisitor& v) override;

 protected:
  explicit ProjectorFlipBook(const std::string& featureName) : featureName_(featureName) {}
  // A copy holds no feature of its own until it is enabled.
  ProjectorFlipBook(const ProjectorFlipBook& other);
  ~ProjectorFlipBook() override;

 private:
  const std::string& featureName_;
  bool timerOn_ = false;
  double timerStart_ = 0.0;
  double ticks_ = 0;  // timer calls due so far since the enabling
};

class ProjectorCom final : public ProjectorFlipBook {
  RUNTIME_OBJECT(ProjectorCom, ProjectorFlipBook)
 public:
  ProjectorCom();
  ProjectorCom(const ProjectorCom&) = default;
};

class ProjectorStartup final : public ProjectorFlipBook {
  RUNTIME_OBJECT(ProjectorStartup, ProjectorFlipBook)
 public:
  ProjectorStartup();
  ProjectorStartup(const ProjectorStartup&) = default;
};
