// What a component that holds a feature does when it lets it go.
#pragma once

#include <memory>

#include "render/pipeline/features.h"

namespace Qel::Rendering::SRP {

// Removes every registration of the held feature and hands it to the
// registry, which destroys it once no dispatch refers to it; null is ignored.
template <class F>
void RemoveAndRetire(std::unique_ptr<F>& feature) {
  if (!feature) return;
  Features::Instance().RemoveFeature(feature.get());
  Features::Instance().Retire(std::move(feature));
}

}  // namespace Qel::Rendering::SRP
