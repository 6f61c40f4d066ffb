// A UI skeleton animation graphic, headless: it keeps its starting animation
// and records each (re-)initialisation, which restarts it on that animation.
#pragma once

#include <string>
#include <vector>

#include "runtime/field_visitor.h"
#include "runtime/ui/graphic.h"

namespace Runtime::UI {

class SkeletonGraphic final : public Graphic {
  RUNTIME_OBJECT(SkeletonGraphic, Graphic)
 public:
  SkeletonGraphic() = default;
  SkeletonGraphic(const SkeletonGraphic&) = default;

  // The animation the graphic starts on.
  std::string startingAnimation;
  bool startingLoop = true;

  // Rebuilds the skeleton state; with `overwrite` a built state is dropped
  // first, so the graphic starts again on startingAnimation.
  void Initialize(bool overwrite);
  bool valid() const { return valid_; }
  // The animation playing since the last initialisation ("" before one).
  const std::string& currentAnimation() const { return current_; }
  // One line per initialisation: "<animation>" plus " (overwrite)".
  const std::vector<std::string>& initializations() const { return initializations_; }

  void Awake() override;
  void VisitFields(FieldVisitor& v) override;

 private:
  bool valid_ = false;
  std::string current_;
  std::vector<std::string> initializations_;
};

}  // namespace Runtime::UI
