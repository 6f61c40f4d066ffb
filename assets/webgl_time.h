// The loading layer's clock: the module engine's frame time in seconds (real
// time since start-up, read once per module-engine frame).
#pragma once

namespace SrpEngine::WebGL {

float WebGLFrameTime();

}  // namespace SrpEngine::WebGL
