// The trail renderer stand-in: headless there is no trail to draw, so it
// only counts Clear() calls, the one thing callers do to it.
#pragma once

#include "runtime/render/renderer.h"

namespace Runtime {

class TrailRenderer final : public Renderer {
  RUNTIME_OBJECT(TrailRenderer, Renderer)
 public:
  TrailRenderer() = default;
  TrailRenderer(const TrailRenderer& other) : Renderer(other), time(other.time) {}

  float time = 5.0f;  // seconds a trail point lives
  void Clear() { ++clearCount_; }
  int clearCount() const { return clearCount_; }

  void VisitFields(FieldVisitor& v) override {
    Renderer::VisitFields(v);
    Visit(v, "time", time);
  }

 private:
  int clearCount_ = 0;
};

}  // namespace Runtime
