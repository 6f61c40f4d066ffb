/*
 * Chooses the effective pipeline asset, keeps the one pipeline made from it and drives it once per
 * frame. RenderFrame opens the device frame, lets the pipeline queue work in a shared
 * RenderContext, and closes both. Queued commands reach the RenderDevice only on Submit, while
 * Graphics::ExecuteCommandBuffer sends them straight there. Any change of asset or quality level
 * may dispose the pipeline, and the next frame creates its successor.
 */
#include "runtime/render/render_pipeline.h"

#include <algorithm>
#include <map>

#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/log.h"

namespace Runtime {

namespace {

struct PipelineState {
  Ref<RenderPipelineAsset> projectAsset;
  // Overrides by quality level; a level without a live asset falls back to projectAsset.
  std::map<int, Ref<RenderPipelineAsset>> levelAssets;
  int qualityLevel = 0;
  std::unique_ptr<RenderPipeline> pipeline;
  Ref<RenderPipelineAsset> pipelineAsset;  // the asset that made `pipeline`
  // Handed to each frame in turn; it is empty between frames and keeps its
  // storage, so steady frames queue without allocating.
  RenderContext context;
};

PipelineState& State() {
  static PipelineState state;
  return state;
}

void DisposePipeline() {
  PipelineState& s = State();
  if (!s.pipeline) return;
  // Moved out of the state first, so code run by Dispose already finds no current pipeline. The
  // object is destroyed on return.
  std::unique_ptr<RenderPipeline> old = std::move(s.pipeline);
  s.pipelineAsset.Reset();
  old->Dispose();
}

}  // namespace

// Hands out a slot that may still hold an old command, so callers must overwrite both command and
// buffer name. The reference is good only until the next Push.
RenderContext::Queued& RenderContext::Push() {
  if (queued_ == queue_.size()) queue_.emplace_back();
  return queue_[queued_++];
}

void RenderContext::SetupCameraProperties(Camera* camera) {
  Queued& q = Push();
  q.command.Reset(RenderCommand::Kind::SetupCameraProperties);
  q.command.camera = camera;
  q.buffer.clear();
}

void RenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
  for (const RenderCommand& c : buffer.commands()) {
    Queued& q = Push();
    // Commands are copied one by one, so the queue does not depend on the buffer's own list
    // afterwards.
    q.command = c;
    q.buffer.assign(buffer.name());
  }
  lastBuffer_.assign(buffer.name());
}

void RenderContext::DrawSkybox(Camera* camera) {
  Queued& q = Push();
  q.command.Reset(RenderCommand::Kind::DrawSkybox);
  q.command.camera = camera;
  q.buffer.clear();
}

void RenderContext::Submit() {
  // Work queued while executing (none today) waits for the next submit.
  const std::size_t count = queued_;
  for (std::size_t i = 0; i < count; ++i) RenderDevice::Execute(queue_[i].command, queue_[i].buffer);
  // Moves late work to the front and keeps the used slots behind it. With 3 executed and 2 added
  // meanwhile, those 2 become slots 0 and 1 and `queued_` drops from 5 to 2.
  std::rotate(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count),
              queue_.begin() + static_cast<std::ptrdiff_t>(queued_));
  queued_ -= count;
  RenderDevice::RecordSubmit(static_cast<int>(count));
}

std::vector<std::string> RenderContext::EndFrame() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < queued_; ++i) {
    const std::string& buffer = queue_[i].buffer;
    const std::string_view name = buffer.empty() ? std::string_view("<context>") : std::string_view(buffer);
    // Merges only neighbours: commands from A, A, B, A give A, B, A.
    if (names.empty() || names.back() != name) names.emplace_back(name);
  }
  if (queued_ != 0) Debug::LogWarning(Format("[RenderContext] {0} commands were never submitted", queued_));
  queued_ = 0;
  lastBuffer_.clear();
  return names;
}

std::vector<std::string> RenderPipelineAsset::prefixedRenderingLayerMaskNames() const {
  std::vector<std::string> names = renderingLayerMaskNames();
  // Entry 0 named "Default" becomes "Layer0: Default".
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = Format("Layer{0}: {1}", i, names[i]);
  return names;
}

void RenderPipeline::Dispose() {
  // Makes repeated calls harmless: the virtual-style cleanup with `true` runs once.
  if (disposed_) return;
  disposed_ = true;
  Dispose(true);
}

void RenderPipeline::BeginCameraRendering(RenderContext& context, Camera* camera) {
  // The device learns the camera before listeners run, so commands they execute are recorded under
  // it.
  RenderDevice::BeginCamera(camera);
  ++Graphics::camerasRendered_;
  Graphics::beginCameraRendering.Invoke(context, camera);
}

void RenderPipeline::EndCameraRendering(RenderContext& context, Camera* camera) {
  // Listeners run first, while the camera's temporaries are still held; EndCamera then releases
  // them.
  Graphics::endCameraRendering.Invoke(context, camera);
  RenderDevice::EndCamera(camera);
}

int CameraRenderingEvent::Add(Listener listener) {
  const int id = nextId_++;
  listeners_.emplace_back(id, std::move(listener));
  return id;
}

void CameraRenderingEvent::Remove(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void CameraRenderingEvent::Invoke(RenderContext& context, Camera* camera) {
  if (listeners_.empty()) return;
  // Iterates over a copy because listeners may add or remove entries. Added ones wait for the next
  // Invoke, and the presence check skips ones removed during this call.
  const auto snapshot = listeners_;
  for (const auto& entry : snapshot) {
    const int id = entry.first;
    const bool present = std::any_of(listeners_.begin(), listeners_.end(), [id](const auto& l) { return l.first == id; });
    if (present) entry.second(context, camera);
  }
}

CameraRenderingEvent Graphics::beginCameraRendering;
CameraRenderingEvent Graphics::endCameraRendering;

RenderPipelineAsset* Graphics::renderPipelineAsset() {
  return State().projectAsset.Get();
}

void Graphics::SetRenderPipelineAsset(RenderPipelineAsset* asset) {
  QualitySettings::NoteWrite("renderPipelineAsset", asset ? static_cast<double>(asset->GetInstanceID()) : 0.0);
  State().projectAsset = asset;
  CheckEffectiveAsset();
}

RenderPipelineAsset* Graphics::currentRenderPipelineAsset() {
  PipelineState& s = State();
  auto it = s.levelAssets.find(s.qualityLevel);
  // An entry that is null or whose asset was destroyed counts as absent.
  if (it != s.levelAssets.end() && it->second) return it->second.Get();
  return s.projectAsset.Get();
}

RenderPipeline* Graphics::currentPipeline() {
  return State().pipeline.get();
}

void Graphics::CheckEffectiveAsset() {
  PipelineState& s = State();
  // Only disposes; the replacement is created lazily in RenderFrame.
  if (s.pipeline && s.pipelineAsset.Get() != currentRenderPipelineAsset()) DisposePipeline();
}

void Graphics::ExecuteCommandBuffer(const CommandBuffer& buffer) {
  for (const RenderCommand& c : buffer.commands()) RenderDevice::Execute(c, buffer.name());
}

void Graphics::RenderFrame(std::span<Camera* const> cameras) {
  CheckEffectiveAsset();
  PipelineState& s = State();
  RenderPipelineAsset* asset = currentRenderPipelineAsset();
  if (asset && !s.pipeline) {
    s.pipeline = asset->CreatePipeline();
    s.pipelineAsset = asset;
  }
  // Also taken when CreatePipeline returned null; creation is then tried again next frame.
  if (!asset || !s.pipeline) {
    // Nothing renders: this frame's transient renderers go, and nothing is visible.
    Culling::BeginFrame();
    Culling::EndFrame();
    return;
  }
  const int frame = Time::frameCount();
  RenderDevice::BeginFrame(frame);
  s.pipeline->Render(s.context, cameras);
  Culling::EndFrame();
  // The context is closed first, since the names of its unsubmitted buffers go into the trace.
  RenderDevice::EndFrame(s.context.EndFrame());
  ++framesRendered_;
  RenderTexture::CollectUnusedTemporaries(frame);
}

void Graphics::Install(Engine& engine) {
  engine.SetRenderHook([](std::span<Camera* const> cameras) { RenderFrame(cameras); });
}

void Graphics::Reset() {
  // Goes first, while the assets and settings the pipeline was made with are still in place.
  DisposePipeline();
  Culling::Reset();
  PipelineState& s = State();
  s.projectAsset.Reset();
  s.levelAssets.clear();
  s.qualityLevel = 0;
  beginCameraRendering.Clear();
  endCameraRendering.Clear();
  framesRendered_ = camerasRendered_ = 0;
  useScriptableRenderPipelineBatching = false;
  lightsUseLinearIntensity = false;
  colorSpace = ColorSpace::Linear;
  QualitySettings::ResetSettings();
}

void QualitySettings::SetRenderPipeline(int level, RenderPipelineAsset* asset) {
  NoteWrite("renderPipeline", asset ? static_cast<double>(asset->GetInstanceID()) : 0.0);
  State().levelAssets[level] = asset;
  Graphics::CheckEffectiveAsset();
}

RenderPipelineAsset* QualitySettings::GetRenderPipelineAssetAt(int level) {
  auto& assets = State().levelAssets;
  auto it = assets.find(level);
  return it == assets.end() ? nullptr : it->second.Get();
}

int QualitySettings::GetQualityLevel() {
  return State().qualityLevel;
}

void QualitySettings::SetQualityLevel(int level) {
  State().qualityLevel = level;
  Graphics::CheckEffectiveAsset();
}

}  // namespace Runtime
