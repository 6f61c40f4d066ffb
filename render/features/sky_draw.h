// The sky of a feature that draws the scene again (the planar reflection,
// the configured layer draws). Unlike the camera's own sky, the registry's
// override is drawn whatever the camera clears with. Main thread only.
#pragma once

#include "render/pipeline/pipeline_context.h"

namespace Qel::Rendering::SRP {

// The registry's sky override (Features::GetOVerrideSkybox) when one is
// set, whatever the camera's clear flags; otherwise the engine sky, and only
// for a camera that clears with the sky. Does nothing without a camera or a
// render context.
void DrawObjectsSkybox(PipelineContext& pipelineContext);

}  // namespace Qel::Rendering::SRP
