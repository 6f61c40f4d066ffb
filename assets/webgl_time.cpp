/*
 * Forwards to SRPTime, so callers need not include its header.
 */
#include "assets/webgl_time.h"

#include "core/srp_time.h"

namespace SrpEngine::WebGL {

float WebGLFrameTime() {
  return SrpEngine::Modules::SRPTime::GetFrameTime();
}

}  // namespace SrpEngine::WebGL
