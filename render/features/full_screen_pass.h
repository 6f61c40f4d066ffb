// The ping-pong pass every full-screen material feature runs: the camera
// image is blitted through a material into the other intermediate colour
// texture, which then holds the camera's picture. Main thread only.
#pragma once

#include <string_view>

#include "render/pipeline/pipeline_context.h"
#include "render/pipeline/render_target.h"
#include "runtime/render/material.h"

namespace Qel::Rendering::SRP {

// Binds the next intermediate colour texture with `colorAction`, blits the
// current one into it on a pooled buffer named `bufferName` with
// `material` and `pass`, and, with `revert`, binds the camera's target
// state again so the drawing that follows keeps its depth. Does nothing
// without a render target or an intermediate (a camera that asked for
// none).
void FullScreenPass(PipelineContext& pipelineContext, Runtime::Material* material, int pass, std::string_view bufferName,
                    const RenderBufferAction& colorAction, bool revert);

}  // namespace Qel::Rendering::SRP
