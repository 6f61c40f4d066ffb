/*
 * One blit carries the camera's picture from the current intermediate texture to the next, with
 * all checks made before a command buffer leaves the pool, so no early return keeps one.
 */
#include "render/features/full_screen_pass.h"

#include "runtime/render/render_pipeline.h"

namespace Qel::Rendering::SRP {

void FullScreenPass(PipelineContext& context, Runtime::Material* material, int pass, std::string_view bufferName,
                    const RenderBufferAction& colorAction, bool revert) {
  RenderTarget* target = RenderTarget::Instance();
  if (!target || !context.context) return;
  // Read before the next call advances the target; afterwards the current texture would be the
  // destination.
  Runtime::RenderTexture* source = target->GetIntermediateColorRT();
  if (!source) return;
  Runtime::RenderTexture* destination = target->NextIntermediateColorRT(context, colorAction);
  if (!destination) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get(bufferName);
  cmd->Blit(TargetId::Texture(source), TargetId::Texture(destination), material, pass);
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
  if (revert) target->RevertRenderTarget(context);
}

}  // namespace Qel::Rendering::SRP
