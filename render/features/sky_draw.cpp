/*
 * Routes one sky draw: a registered override gets the whole pipeline context and ends the call, so
 * the engine sky is not drawn over it.
 */
#include "render/features/sky_draw.h"

#include "render/pipeline/features.h"

namespace Qel::Rendering::SRP {

void DrawObjectsSkybox(PipelineContext& pipelineContext) {
  if (ISkybox* skyOverride = Features::Instance().GetOVerrideSkybox()) {
    skyOverride->Draw(pipelineContext);
    return;
  }
  Runtime::Camera* camera = pipelineContext.camera.Get();
  if (!camera || !pipelineContext.context) return;
  if (camera->clearFlags() == Runtime::CameraClearFlags::Skybox) pipelineContext.context->DrawSkybox(camera);
}

}  // namespace Qel::Rendering::SRP
