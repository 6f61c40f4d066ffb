// How a canvas scales with the screen. Headless the scale is not applied; the
// settings are kept for the layout code that reads them.
#pragma once

#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/scene/component.h"

namespace Runtime::UI {

class CanvasScaler final : public Behaviour {
  RUNTIME_OBJECT(CanvasScaler, Behaviour)
 public:
  enum class ScaleMode : int { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode : int { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  CanvasScaler() = default;
  CanvasScaler(const CanvasScaler&) = default;

  ScaleMode uiScaleMode() const { return scaleMode_; }
  void SetUiScaleMode(ScaleMode mode) { scaleMode_ = mode; }
  Vector2 referenceResolution() const { return referenceResolution_; }
  void SetReferenceResolution(Vector2 resolution) { referenceResolution_ = resolution; }
  ScreenMatchMode screenMatchMode() const { return matchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode) { matchMode_ = mode; }
  // 0 matches the width, 1 the height, between blends them.
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float match) { match_ = match; }
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor) { scaleFactor_ = factor; }

  void VisitFields(FieldVisitor& v) override {
    Visit(v, "uiScaleMode", scaleMode_);
    Visit(v, "referenceResolution", referenceResolution_);
    Visit(v, "screenMatchMode", matchMode_);
    Visit(v, "matchWidthOrHeight", match_);
    Visit(v, "scaleFactor", scaleFactor_);
  }

 private:
  ScaleMode scaleMode_ = ScaleMode::ConstantPixelSize;
  Vector2 referenceResolution_{800, 600};
  ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float match_ = 0.0f;
  float scaleFactor_ = 1.0f;
};

}  // namespace Runtime::UI
