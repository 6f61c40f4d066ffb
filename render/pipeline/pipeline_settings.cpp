#include "render/pipeline/pipeline_settings.h"

namespace Qel::Rendering::SRP {

bool IsRtDimensionSize(int value) {
  return value >= 10 && value <= 100 && value % 10 == 0;
}

bool IsColorRtForamt(int value) {
  switch (static_cast<ColorRtForamt>(value)) {
    case ColorRtForamt::DefaultHDR:
    case ColorRtForamt::RGB111110Float:
    case ColorRtForamt::ARGBHalf:
    case ColorRtForamt::Default:
    case ColorRtForamt::RGB565: return true;
  }
  return false;
}

}  // namespace Qel::Rendering::SRP
