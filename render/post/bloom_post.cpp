/*
 * Makes the bloom picture by shrinking the intermediate colour target down a chain of temporaries
 * and combining the levels on the way back up. IsOpening fetches the volume settings that Render
 * needs, so it has to run first. Render takes the chain's size from ComputeLevels, then records
 * and submits the passes. ApplyToUber finally hands the result's property id, the intensity and
 * the tint to the shared uber data; the source picture itself is not written here.
 */
#include "render/post/bloom_post.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "render/pipeline/cameras.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "runtime/engine.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/light.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/system_info.h"
#include "runtime/render/volume.h"

namespace Qel::Rendering::SRP {

using Runtime::CommandBufferPool;
using Runtime::TargetId;

namespace {

enum BloomPass : int { kPrefilter = 0, kDownFirst = 1, kDownSecond = 2, kUpsample = 3, kDownSingle = 4 };

// The percentage in single precision and truncated, as every render size is.
int Percent(RtDimensionSize size, int pixels) {
  // A size worth 50 turns 1080 pixels into 540; a fraction of a pixel is cut off.
  const float scale = static_cast<float>(static_cast<int>(size)) * 0.01f;
  return static_cast<int>(scale * static_cast<float>(pixels));
}

Runtime::Shader* BloomShader(const PipelineContext& context) {
  const PipelineResources* resources = context.resources.Get();
  return resources ? resources->postShaders.bloom.Get() : nullptr;
}

}  // namespace

void BloomConstantBuffer::Initialize() {
  bloomParams = Runtime::ShaderPropertyIds::PropertyToID("_Params");
  mainTexLowMip = Runtime::ShaderPropertyIds::PropertyToID("_MainTexLowMip");
  // One pair of ids for each level a pyramid can have. ComputeLevels clamps to the same maximum,
  // so Render's indices stay in range.
  for (int i = 0; i < MAX_PYRAMID_SIZE; ++i) {
    bloomMipUp[static_cast<std::size_t>(i)] = Runtime::ShaderPropertyIds::PropertyToID("_BloomMipUp" + std::to_string(i));
    bloomMipDown[static_cast<std::size_t>(i)] =
        Runtime::ShaderPropertyIds::PropertyToID("_BloomMipDown" + std::to_string(i));
  }
}

// ApplyToUber writes through uberData, so it must be valid for as long as this object renders.
BloomPost::BloomPost(UberData* uberData) : uberData_(uberData) { BloomConstantBuffer::Initialize(); }

bool BloomPost::IsOpening(PipelineContext& context) {
  if (!(PostMask(context) & PostProcessingFlag::Bloom)) return false;
  bloom_ = Runtime::VolumeManager::instance().stack.Get<Bloom>();
  return bloom_ && bloom_->intensity.value() > 0.0f;
}

void BloomPost::Execute(ProcessStep step, PipelineContext& context) {
  if (step == ProcessStep::CamerRender) Render(context);
}

// With a 1920 x 1080 camera and a prefilter size of 50, W and H are 960 and 540 and level 0 is 480
// x 270. log2(480) is about 8.91; less 1 and floored that gives 7 levels, unless the pyramid
// setting allows fewer. The fixed size counts only while playing.
BloomLevels BloomPost::ComputeLevels(const PipelinePostProcessingSetting& setting, int cameraWidth, int cameraHeight,
                                     bool isPlaying) {
  int W = 0, H = 0;
  if (setting.fixInitSize && isPlaying) {
    W = setting.initSize.x;
    H = setting.initSize.y;
  } else {
    W = Percent(setting.bloomPrefilterSize, cameraWidth);
    H = Percent(setting.bloomPrefilterSize, cameraHeight);
  }
  // Level 0 is never empty, whatever the settings say.
  W = std::max(W, 2);
  H = std::max(H, 2);
  const int most = std::clamp(setting.bloomPyramidSize, 0, BloomConstantBuffer::MAX_PYRAMID_SIZE);
  BloomLevels out;
  // Halving the minimum of 2 leaves 1, which also keeps the logarithm's input above zero.
  out.width = W >> 1;
  out.height = H >> 1;
  // The logarithm in double, then single precision before the subtraction.
  const float log = static_cast<float>(std::log2(static_cast<double>(std::max(out.width, out.height))));
  const int t = static_cast<int>(std::floor(log - 1.0f));
  // No pyramid is tested on its own: gcc 12 at -O1 and above folds
  // `t < 1 ? 1 : std::min(t, most)` into max(min(t, most), 1), which turns a
  // pyramid of 0 into one level.
  if (most == 0)
    out.levels = t < 1 ? 1 : 0;
  else
    out.levels = t < 1 ? 1 : std::min(t, most);
  return out;
}

// Scatter is mapped from 0..1 to 0.05..0.95: 0.5 gives 0.05 + 0.45 = 0.5, and values outside are
// held at the ends. The threshold is converted to linear, and w is half of that linear value.
Runtime::Vector4 BloomPost::Params(const Bloom& bloom) {
  const float scatter = bloom.scatter.value();
  const float threshold = Runtime::GammaToLinearSpace(bloom.threshold.value());
  return {scatter >= 0.0f ? 0.05f + 0.9f * std::min(scatter, 1.0f) : 0.05f, bloom.clamp.value(), threshold,
          threshold * 0.5f};
}

// True means one blit per level on the way down instead of two. The setting can ask for it on any
// platform; Android and iPhone use it regardless.
bool BloomPost::SinglePass(const PipelineContext& context) {
  const Runtime::RuntimePlatform platform = Runtime::SystemInfo::platform();
  return context.postProcessing.optimizeBloom || platform == Runtime::RuntimePlatform::Android ||
         platform == Runtime::RuntimePlatform::IPhonePlayer;
}

void BloomPost::Render(PipelineContext& context) {
  RenderTarget* target = RenderTarget::Instance();
  Runtime::RenderTexture* source = target ? target->GetIntermediateColorRT() : nullptr;
  Runtime::Material* material = context.TryGetSharedMaterial(BloomShader(context));
  // No temporary has been taken yet, so leaving here needs no clean-up, and the uber data is not
  // touched.
  if (!bloom_ || !source || !material || !context.context) return;

  const BloomLevels size = ComputeLevels(context.postProcessing, Cameras::cameraWidth(), Cameras::cameraHeight(),
                                         Runtime::Application::isPlaying());
  int w = size.width, h = size.height;
  // ComputeLevels can answer 0 for a pyramid of 0, but the prefilter still needs level 0, so the
  // count is raised to 1.
  const int levels = std::max(size.levels, 1);
  material->SetVector(BloomConstantBuffer::bloomParams, Params(*bloom_));

  Runtime::RenderTextureDesc desc;
  desc.colorFormat = RenderTextures::GetRenderTextureFormat(Runtime::RenderTextureFormat::RGB111110Float, false);
  desc.depthBufferBits = 0;
  const auto& up = BloomConstantBuffer::bloomMipUp;
  const auto& down = BloomConstantBuffer::bloomMipDown;
  // Reads w and h at the moment of the call, so they have to be halved before a level's textures
  // are taken.
  auto take = [&](Runtime::CommandBuffer& cmd, int id) {
    desc.width = w;
    desc.height = h;
    cmd.GetTemporaryRT(id, desc, Runtime::FilterMode::Bilinear);
  };

  Runtime::CommandBuffer* cmd = CommandBufferPool::Get("PostPosing Bloom");
  take(*cmd, down[0]);
  take(*cmd, up[0]);
  cmd->Blit(TargetId::Texture(source), TargetId::Property(down[0]), material, kPrefilter);

  const bool singlePass = SinglePass(context);
  int last = down[0];
  for (int i = 1; i < levels; ++i) {
    const auto k = static_cast<std::size_t>(i);
    w = std::max(1, w >> 1);
    h = std::max(1, h >> 1);
    if (singlePass) {
      take(*cmd, up[k]);
      take(*cmd, down[k]);
      cmd->Blit(TargetId::Property(last), TargetId::Property(down[k]), material, kDownSingle);
    } else {
      take(*cmd, down[k]);
      take(*cmd, up[k]);
      // up[k] carries the picture between the two blits. Upsampling may draw over it later,
      // because only down[k] is read from here on.
      cmd->Blit(TargetId::Property(last), TargetId::Property(up[k]), material, kDownFirst);
      cmd->Blit(TargetId::Property(up[k]), TargetId::Property(down[k]), material, kDownSecond);
    }
    last = down[k];
  }

  // The deepest level has no upsampled picture, so the first step reads its down texture. With 3
  // levels, up[1] is made from down[1] and down[2], then up[0] from down[0] and up[1]. With one
  // level the loop does not run.
  for (int i = levels - 2; i >= 0; --i) {
    const auto k = static_cast<std::size_t>(i);
    const int low = i == levels - 2 ? down[static_cast<std::size_t>(levels - 1)] : up[k + 1];
    cmd->SetGlobalTexture(BloomConstantBuffer::mainTexLowMip, TargetId::Property(low));
    const TargetId dst =
        RenderTarget::WrapperTarget(*cmd, TargetId::Property(up[k]), RenderBufferAction::ColorOnlyStore());
    cmd->Blit(TargetId::Property(down[k]), dst, material, kUpsample);
  }

  // Up level 0 holds the result and stays taken; the camera's end gives it
  // back. With the prefilter alone up level 0 was never drawn, so the
  // prefilter's own level is handed over instead.
  resultId_ = levels > 1 ? up[0] : down[0];
  for (int i = 0; i < levels; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (down[k] != resultId_) cmd->ReleaseTemporaryRT(down[k]);
    if (up[k] != resultId_) cmd->ReleaseTemporaryRT(up[k]);
  }
  context.context->ExecuteCommandBuffer(*cmd);
  CommandBufferPool::Release(cmd);
  ApplyToUber(context);
}

void BloomPost::ApplyToUber(PipelineContext&) {
  if (!bloom_) return;
  const Runtime::Color tint = bloom_->tint.value();
  uberData_->bloomIsActed = true;
  uberData_->bloomParams = {bloom_->intensity.value(), Runtime::GammaToLinearSpace(tint.r),
                            Runtime::GammaToLinearSpace(tint.g), Runtime::GammaToLinearSpace(tint.b)};
  // A property id, not a texture: it names the result only while that temporary stays taken, which
  // is why Render leaves it out of its releases.
  uberData_->bloomTexture = resultId_;
}

}  // namespace Qel::Rendering::SRP
