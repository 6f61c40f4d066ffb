#include "render/features/projector_components.h"

#include <cmath>

#include "render/pipeline/feature_settings.h"
#include "runtime/clock.h"
#include "runtime/scene/game_object.h"

using namespace Qel::Rendering::SRP;

namespace {

const std::string kUnnamed;

// Frame times are floats: a call due at the frame's time counts as due.
constexpr double kDueSlack = 1e-5;

}  // namespace

ProjectorFlipBook::ProjectorFlipBook(const ProjectorFlipBook& other)
    : Runtime::MonoBehaviour(other),
      frameIndex(other.frameIndex),
      projector(other.projector),
      fps(other.fps),
      frames(other.frames),
      waterLevel(other.waterLevel),
      featureName_(other.featureName_) {}

ProjectorFlipBook::~ProjectorFlipBook() {
  if (!projectorEx) return;
  Features::Instance().RemoveFeature(projectorEx.get());
  Features::Instance().Retire(std::move(projectorEx));
}

void ProjectorFlipBook::NextFrame() {
  if (frames.empty()) return;
  const int count = static_cast<int>(frames.size());
  if (frameIndex < 0 || frameIndex >= count) frameIndex = 0;  // the list shrank
  Runtime::Projector* p = projector.Get();
  if (Runtime::Material* material = p ? p->material() : nullptr)
    material->SetTexture("_Texture", frames[static_cast<std::size_t>(frameIndex)].Get());
  frameIndex = (frameIndex + 1) % count;
}

void ProjectorFlipBook::OnEnable() {
  projector = gameObject()->GetComponent<Runtime::Projector>();
  // An existing feature keeps the projector it was built with.
  if (!projectorEx) projectorEx = std::make_unique<ProjectorEx>(projector.Get());
  Features::Instance().AddFeatureForMainCamera(projectorEx.get(), PassEvent::AfterRenderingOpaques, featureName_, false);
  NextFrame();
  timerOn_ = !frames.empty() && std::isfinite(fps) && fps > 0.0f;
  timerStart_ = Runtime::Time::time();
  ticks_ = 0;
}

void ProjectorFlipBook::OnDisable() {
  timerOn_ = false;
  if (projectorEx) Features::Instance().RemoveFeature(projectorEx.get());
}

void ProjectorFlipBook::Update() {
  if (!timerOn_ || frames.empty()) return;
  const double due = std::floor((Runtime::Time::time() - timerStart_) * static_cast<double>(fps) + kDueSlack);
  const double behind = due - ticks_;
  if (behind < 1.0) return;
  // Whole cycles of calls leave the index where it was: past two cycles
  // behind, only the calls after the last whole cycle are made.
  const auto count = static_cast<double>(frames.size());
  const double calls = behind > 2.0 * count ? std::fmod(behind, count) + count : behind;
  ticks_ = due;
  for (double i = 0; i < calls; ++i) NextFrame();
}

void ProjectorFlipBook::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "fps", fps);
  Runtime::Visit(v, "frames", frames);
  Runtime::Visit(v, "waterLevel", waterLevel);
}

ProjectorCom::ProjectorCom() : ProjectorFlipBook(FeaturesName::Projector) {}

ProjectorStartup::ProjectorStartup() : ProjectorFlipBook(kUnnamed) {}
