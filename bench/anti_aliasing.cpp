// One 1920 x 1080 main camera's anti-aliasing (FXAA, SMAA, TAA once its
// history exists) and its motion-vector pass, recorded and executed by the
// device at trace level Off, against the same commands, temporaries and
// draw list issued by a plain loop on one command buffer. The frame holds
// neither piece, so a feature runs ours (or the plain loop) at the camera's
// post step, between two features that start and stop the timer; the rest
// of the frame is paused. Counter: the device records in that span (equal
// in both). `--check`: a steady camera allocates nothing with each of the
// four (steady: once the materials' write logs have filled).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/render_host.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_resources.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/srp_engine.h"
#include "render/post/anti_aliasing_post.h"
#include "render/post/motion_vectors.h"
#include "render/post/post_processing.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/log.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/frame_trace.h"
#include "runtime/render/material.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/render_texture.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/render/texture.h"
#include "runtime/render/volume.h"
#include "runtime/scene/game_object.h"
#include "runtime/screen.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::CommandBuffer;
using Runtime::TargetId;

// The camera, the colour descriptor behind the temporaries and history, and the SMAA metrics all
// take their size from these two constants, so both versions work on targets of one size.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A scene measures exactly one of these. MotionVectors is not an anti-aliasing type of the volume,
// so Scene asks for FXAA there and the feature itself picks the motion pass.
enum class Kind { FXAA, SMAA, TAA, MotionVectors };

// Starts (first instance) or stops (second) the timer at the post step,
// submitting what was queued before each, and counts the records between.
class Span final : public IFeature {
 public:
  // Both spans get pointers to the same two counters in Scene: the start span writes startAt, and
  // the stop span subtracts it to give records.
  Span(bool start, long* records, long* startAt) : start_(start), records_(records), startAt_(startAt) {}
  // Null during warm-up and in Check. The span then leaves the timer alone but still counts
  // records.
  benchmark::State* state = nullptr;
  void Execute(PassEvent, PipelineContext& context) override {
    // In the start span this flushes earlier work before the clock runs; in the stop span it makes
    // the measured feature's queued work execute while the clock still runs. Without it, commands
    // would be charged to the wrong side.
    context.context->Submit();
    if (start_) {
      *startAt_ = Bench::DeviceRecords();
      if (state) state->ResumeTiming();
    } else {
      // The clock stops before the subtraction, just as the start span reads its count before
      // resuming, so the bookkeeping stays outside the measured time.
      if (state) state->PauseTiming();
      *records_ = Bench::DeviceRecords() - *startAt_;
    }
  }
  // The measured work hangs on the PassEvent overload alone; this one does nothing in all three
  // features.
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return start_ ? "SpanStart" : "SpanStop"; }

 private:
  bool start_;
  long* records_;
  long* startAt_;
};

// Ours, run the way an owner would: asked whether it opens, then run.
class Ours final : public IFeature {
 public:
  // Set for every kind, although motion_ only runs when the kind is MotionVectors.
  explicit Ours(Kind kind) : kind_(kind) { motion_.SetDrawMode(MotionVectorsMapDrawMode::On); }
  ~Ours() override { post_.Dispose(); }
  void Execute(PassEvent, PipelineContext& context) override {
    // The motion pass runs without being asked, while the anti-aliasing passes run only if
    // IsOpening agrees. If it declines, nothing is recorded, which Check catches through the
    // record count.
    if (kind_ == Kind::MotionVectors) {
      motion_.Execute(ProcessStep::CamerRender, context);
    } else if (post_.IsOpening(context)) {
      post_.Execute(ProcessStep::CamerRender, context);
    }
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "Ours"; }
  const AntiAliasingPost& post() const { return post_; }

 private:
  Kind kind_;
  AntiAliasingPost post_;
  MotionVectors motion_;
};

// The same commands by hand on one buffer, with every value that does not
// change worked out beforehand.
class Plain final : public IFeature {
 public:
  // Stores the kind and nothing else. Prepare must run before the first Execute, because material_
  // stays null until then and the anti-aliasing paths dereference it.
  explicit Plain(Kind kind) : kind_(kind) {}
  ~Plain() override {
    // The entries are null when Prepare never ran, which is the case whenever Scene measures ours,
    // since it constructs both features regardless.
    for (Runtime::RenderTexture* t : history_)
      if (t) {
        t->Release();
        Runtime::Object::DestroyImmediate(t);
      }
    if (material_) Runtime::Object::DestroyImmediate(material_);
  }
  // Copies the volume's settings once and builds everything that lasts longer than a frame. A
  // later change to the volume is not picked up. It needs the context's resources, hence the frame
  // Scene runs first.
  void Prepare(PipelineContext& context, const AntiAliasing& aa) {
    using CB = AntiAliasingConstantBuffer;
    CB::Initialize();
    material_ = Runtime::New<Runtime::Material>(context.resources->postShaders.antiAliasing.Get());
    fxaaParams_ = {aa.fixedThreshold.value(), aa.relativeThreshold.value(), aa.subpixelBlending.value(), 0.0f};
    // Texel size first, then size in pixels: about 0.000521, 0.000926, 1920 and 1080.
    metrics_ = {1.0f / kWidth, 1.0f / kHeight, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    // Three entries come from the volume; the third is fixed.
    taaParams_ = {aa.stationaryBlending.value(), aa.motionBlending.value(), 6000.0f, aa.sharpness.value()};
    jitterSpread_ = aa.jitterSpread.value();
    // Both lookup textures are borrowed from the pipeline's resources, so the destructor leaves
    // them alone, unlike material_ and the history.
    area_ = context.resources->postTextures.smaaAreaTex.Get();
    search_ = context.resources->postTextures.smaaSearchTex.Get();
    colorDesc_ = RenderTextures::GetColorRtDescriptor(context, kWidth, kHeight, false);
    for (std::size_t i = 0; i < history_.size(); ++i) {
      // Both history textures are made for every kind, but only Taa uses them. Creating them here
      // keeps that cost out of the measured span.
      history_[i] = Runtime::New<Runtime::RenderTexture>(colorDesc_, i == 0 ? "_TAAHistoryTex0" : "_TAAHistoryTex1");
      history_[i]->SetFilterMode(Runtime::FilterMode::Bilinear);
      history_[i]->Create();
    }
    // Same size as the colour target, but with two half-float channels for the motion and no depth
    // buffer.
    motionDesc_ = colorDesc_;
    motionDesc_.colorFormat = Runtime::RenderTextureFormat::RGHalf;
    motionDesc_.depthBufferBits = 0;
    motionHandle_.Init("_CameraMotionVectorsTexture");
    std::vector<Runtime::ShaderTagId> tags{Runtime::ShaderTagId("MotionVectors"),
                                           Runtime::ShaderTagId("SRPDefaultUnlit")};
    // The drawing and filtering settings are built once here and reused by Motion each frame.
    drawing_ = RenderPipelineUtil::CreateDrawingSettings(context, tags, Runtime::SortingCriteria::CommonOpaque, false);
    drawing_.perObjectData = Runtime::PerObjectData::MotionVectors;
    filtering_ = RenderPipelineUtil::CreateFilteringSettings(context, Runtime::RenderQueueRange::opaque(), -1,
                                                             RenderingLayerMask::Default);
    // Tabulates the whole jitter cycle, so that Motion only indexes it with sample_.
    for (int i = 0; i < MotionVectors::k_SampleCount; ++i)
      jitters_[static_cast<std::size_t>(i)] = MotionVectors::Jitter(i);
  }

  void Execute(PassEvent, PipelineContext& context) override {
    RenderTarget* target = RenderTarget::Instance();
    // Fetched before any path calls NextIntermediateColorRT, so src is still the image to read
    // once the target has moved on to the other intermediate.
    Runtime::RenderTexture* src = target->GetIntermediateColorRT();
    Runtime::Camera* camera = context.camera.Get();
    // The motion pass draws without material_, so it skips the keywords.
    if (kind_ != Kind::MotionVectors) {
      material_->EnableKeyword(AntiAliasingPost::kQualityLow);
      material_->DisableKeyword(AntiAliasingPost::kQualityMedium);
    }
    switch (kind_) {
      case Kind::FXAA: Fxaa(context, target, src); break;
      case Kind::SMAA: Smaa(context, target, src, camera); break;
      case Kind::TAA: Taa(context, target, src, camera); break;
      case Kind::MotionVectors: Motion(context, target, camera); break;
    }
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::None; }
  std::string_view featureClassName() const override { return "Plain"; }

 private:
  using CB = AntiAliasingConstantBuffer;

  void Fxaa(PipelineContext& context, RenderTarget* target, Runtime::RenderTexture* src) {
    // cmd_ is reused every frame; without clearing it, the previous frame's commands would run
    // again.
    cmd_.Clear();
    material_->SetVector(CB::fxaaParams, fxaaParams_);
    cmd_.SetGlobalTexture(CB::antiAliasingTex, TargetId::Texture(src));
    // Asked for before cmd_ executes, so that the switch to the other intermediate comes ahead of
    // the blit that fills it.
    Runtime::RenderTexture* dst = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
    cmd_.Blit(TargetId::Texture(src), TargetId::Texture(dst), material_, AntiAliasingPass::FXAA);
    context.context->ExecuteCommandBuffer(cmd_);
    target->RevertRenderTarget(context);
  }

  // Three draws chained through two temporaries: src gives edges, edges give blend weights, and
  // src with the weights gives dst. The commands go out in two batches, with the target switch
  // between them.
  void Smaa(PipelineContext& context, RenderTarget* target, Runtime::RenderTexture* src, Runtime::Camera* camera) {
    cmd_.Clear();
    material_->SetVector(CB::metrics, metrics_);
    material_->SetTexture(CB::areaTexture, area_);
    material_->SetTexture(CB::searchTexture, search_);
    material_->SetFloat("_StencilRef", 64.0f);
    material_->SetFloat("_StencilMask", 64.0f);
    // A copy, because the depth bits change below while colorDesc_ must stay as it is for the next
    // frame.
    Runtime::RenderTextureDesc desc = colorDesc_;
    desc.depthBufferBits = 24;
    cmd_.GetTemporaryRT(CB::edgeTexture, desc, Runtime::FilterMode::Bilinear);
    // Only the edge target has a depth buffer; the weights need colour alone.
    desc.depthBufferBits = 0;
    cmd_.GetTemporaryRT(CB::blendTexture, desc, Runtime::FilterMode::Bilinear);
    const Runtime::Matrix4x4 identity(1.0f);
    Runtime::Mesh* mesh = RenderingUtils::fullscreenMesh();
    // With view, projection and model all identity, the mesh's vertices are taken as clip-space
    // positions. The camera's own matrices are put back at the end of the second batch.
    cmd_.SetViewProjectionMatrices(identity, identity);
    cmd_.SetViewport(camera->pixelRect());
    cmd_.SetRenderTarget(TargetId::Property(CB::edgeTexture));
    // A temporary may come with old contents, so colour and depth are both cleared before the
    // edges are drawn.
    cmd_.ClearRenderTarget(true, true, Runtime::Color{0.0f, 0.0f, 0.0f, 0.0f});
    cmd_.SetGlobalTexture(CB::colorTexture, TargetId::Texture(src));
    cmd_.DrawMesh(mesh, identity, material_, 0, AntiAliasingPass::SMAAEdgeDetection);
    cmd_.SetRenderTarget(TargetId::Property(CB::blendTexture));
    // One id serves twice: it names the temporary and is also the global property under which the
    // next pass samples it.
    cmd_.SetGlobalTexture(CB::edgeTexture, TargetId::Property(CB::edgeTexture));
    cmd_.DrawMesh(mesh, identity, material_, 0, AntiAliasingPass::SMAABlendWeights);
    // The first batch goes out before the switch below. Executed after it, these SetRenderTarget
    // calls would undo the binding the switch made.
    context.context->ExecuteCommandBuffer(cmd_);
    // Without this, the second execute would repeat the edge and weight draws.
    cmd_.Clear();
    // The switch binds the other intermediate before the blend draws into it.
    Runtime::RenderTexture* dst = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
    cmd_.SetGlobalTexture(CB::blendTexture, TargetId::Property(CB::blendTexture));
    cmd_.Blit(TargetId::Texture(src), TargetId::Texture(dst), material_, AntiAliasingPass::SMAABlend);
    // The temporaries outlive the first batch because the blend still samples the weights; they
    // are released only after that blit.
    cmd_.ReleaseTemporaryRT(CB::edgeTexture);
    cmd_.ReleaseTemporaryRT(CB::blendTexture);
    cmd_.SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
    context.context->ExecuteCommandBuffer(cmd_);
    target->RevertRenderTarget(context);
  }

  // Reads one history texture and writes the other. With pingPong_ at 0, the solver reads history
  // 0, the result is copied to history 1, and pingPong_ becomes 1; the next frame does the
  // reverse.
  void Taa(PipelineContext& context, RenderTarget* target, Runtime::RenderTexture* src, Runtime::Camera* camera) {
    const int next = (pingPong_ + 1) % 2;
    material_->SetFloat("_JitterSpread", jitterSpread_);
    material_->SetVector(CB::taaParams, taaParams_);
    material_->SetTexture(CB::historyTex, history_[static_cast<std::size_t>(pingPong_)]);
    cmd_.Clear();
    Runtime::RenderTexture* dst = target->NextIntermediateColorRT(context, RenderBufferAction::ColorOnlyStore());
    // The camera's projection chooses the solver: without dilation for orthographic, with it for
    // perspective.
    const int pass = camera->orthographic() ? AntiAliasingPass::TAASolverNoDilate : AntiAliasingPass::TAASolverDilate;
    cmd_.Blit(TargetId::Texture(src), TargetId::Texture(dst), material_, pass);
    // The solved image is kept, not src, so each frame's result feeds the next and the history
    // accumulates.
    cmd_.Blit(TargetId::Texture(dst), TargetId::Texture(history_[static_cast<std::size_t>(next)]));
    context.context->ExecuteCommandBuffer(cmd_);
    target->RevertRenderTarget(context);
    pingPong_ = next;
  }

  void Motion(PipelineContext& context, RenderTarget* target, Runtime::Camera* camera) {
    // The ids are static, so the lookups by name happen only on the first call.
    static const int previousViewProjectionId =
        Runtime::ShaderPropertyIds::PropertyToID("_PreviousViewProjectionMatrix");
    static const int previousJitterId = Runtime::ShaderPropertyIds::PropertyToID("_PreviousJitter");
    static const int jitterId = Runtime::ShaderPropertyIds::PropertyToID("_Jitter");
    cmd_.Clear();
    cmd_.GetTemporaryRT(motionHandle_.id, motionDesc_, Runtime::FilterMode::Point);
    const Runtime::Vector2 jitter = jitters_[static_cast<std::size_t>(sample_)];
    // Steps through the jitter table and wraps to 0 after the last entry.
    sample_ = (sample_ + 1) % MotionVectors::k_SampleCount;
    Runtime::Matrix4x4 projection = camera->projectionMatrix();
    // The jitter is in pixels and clip space is 2 units wide, hence 2 / size: a jitter of 0.5 at
    // width 1920 adds about 0.00052.
    projection[2][0] += 2.0f * jitter.x / static_cast<float>(camera->pixelWidth());
    projection[2][1] += 2.0f * jitter.y / static_cast<float>(camera->pixelHeight());
    const Runtime::Matrix4x4 viewProjection = projection * camera->worldToCameraMatrix();
    // Publishes last frame's matrix and jitter, which are overwritten only at the end. On the
    // first frame they are identity and zero.
    cmd_.SetGlobalMatrix(previousViewProjectionId, previousViewProjection_);
    cmd_.SetGlobalVector(previousJitterId, {previousJitter_.x, previousJitter_.y, 0.0f, 0.0f});
    cmd_.SetGlobalVector(jitterId, {jitter.x, jitter.y, 0.0f, 0.0f});
    // Executed before the push and the draw, since the target must exist when it is bound and the
    // globals must be set when the renderers draw.
    context.context->ExecuteCommandBuffer(cmd_);
    target->PushColorRt(context, motionHandle_.Identifier(), RenderBufferAction::ColorOnlyStoreClearAll());
    context.context->DrawRenderers(context.cullingResults, drawing_, filtering_, "DrawMotionVectorsMap");
    target->Pop(context, false);
    // Saved last, for the next frame to use as its previous values.
    previousViewProjection_ = viewProjection;
    previousJitter_ = jitter;
  }

  Kind kind_;
  CommandBuffer cmd_{"PlainAntiAliasing"};
  Runtime::Material* material_ = nullptr;
  Runtime::Vector4 fxaaParams_{0.0f}, metrics_{0.0f}, taaParams_{0.0f};
  float jitterSpread_ = 0.0f;
  Runtime::Texture* area_ = nullptr;
  Runtime::Texture* search_ = nullptr;
  Runtime::RenderTextureDesc colorDesc_, motionDesc_;
  std::array<Runtime::RenderTexture*, 2> history_{};
  // Index of the history texture the next Taa call reads; always 0 or 1.
  int pingPong_ = 0;
  RenderTargetHandle motionHandle_;
  Runtime::DrawingSettings drawing_;
  Runtime::FilteringSettings filtering_;
  std::array<Runtime::Vector2, MotionVectors::k_SampleCount> jitters_{};
  int sample_ = 0;
  Runtime::Matrix4x4 previousViewProjection_{1.0f};
  Runtime::Vector2 previousJitter_{0.0f};
};

// A running render host with one 1920 x 1080 main camera and nothing to
// draw, its volume asking for the anti-aliasing type; ours or the plain
// loop registered at the post step between the two span features.
class Scene : public Bench::PostCameraScene {
 public:
  // Constructs both features but registers only one. The shader and lookup textures are filled in
  // before Start, and existing ones are kept.
  Scene(Kind kind, bool plain) : PostCameraScene(kWidth, kHeight), ours_(kind), plain_(kind) {
    auto& post = asset().builtinResources->postShaders;
    if (!post.antiAliasing) {
      auto* shader = Runtime::New<Runtime::Shader>("Hidden/PostProcessing/AntiAliasing");
      shader->SetRenderQueue(2000);
      // FXAA, the three SMAA passes, the two TAA solvers.
      for (int i = 0; i < 6; ++i) shader->AddPass({"SRPDefaultUnlit", {}});
      post.antiAliasing = shader;
    }
    auto& textures = asset().builtinResources->postTextures;
    // 160 x 560 and 64 x 16 are the sizes of SMAA's standard lookup tables.
    if (!textures.smaaAreaTex) textures.smaaAreaTex = Runtime::New<Runtime::Texture2D>(160, 560);
    if (!textures.smaaSearchTex) textures.smaaSearchTex = Runtime::New<Runtime::Texture2D>(64, 16);
    Start(PipelinePostProcessingSetting::AntiAliasing);
    aa_ = profile()->Add<AntiAliasing>();
    aa_->antiAliasingType.Override(kind == Kind::SMAA  ? AntiAliasingType::SMAA
                                   : kind == Kind::TAA ? AntiAliasingType::TAA
                                                       : AntiAliasingType::FXAA);

    // The order of registration matters: start, the measured feature, then stop, all on the same
    // camera and event, so that the two spans enclose it.
    Features::Instance().AddFeature(&start, camera(), PassEvent::BeforeRenderingPostProcessing);
    if (plain) {
      Frame();  // the context's resources exist from here on
      plain_.Prepare(Context(), *aa_);
      Features::Instance().AddFeature(&plain_, camera(), PassEvent::BeforeRenderingPostProcessing);
    } else {
      Features::Instance().AddFeature(&ours_, camera(), PassEvent::BeforeRenderingPostProcessing);
    }
    Features::Instance().AddFeature(&stop, camera(), PassEvent::BeforeRenderingPostProcessing);
  }
  // The features registered above are let go before they are.
  ~Scene() { Bench::ResetRenderHost(); }
  // Both spans must get the same state, because one resumes the timer that the other pauses. Null
  // turns them back into mere counters.
  void SetState(benchmark::State* state) {
    start.state = state;
    stop.state = state;
  }
  const Ours& ours() const { return ours_; }

  long records = 0;
  long startAt = 0;
  Span start{true, &records, &startAt};
  Span stop{false, &records, &startAt};

 private:
  AntiAliasing* aa_ = nullptr;
  Ours ours_;
  Plain plain_;
};

// Warms the scene up with the timer detached, then times only the span inside each frame.
void Run(benchmark::State& state, Kind kind, bool plain) {
  Scene scene(kind, plain);
  for (int i = 0; i < 4; ++i) scene.Frame();  // TAA: the history exists from the first
  scene.SetState(&state);
  for (auto _ : state) {
    // Pauses and resumes must alternate: paused here, resumed by the start span, paused by the
    // stop span, resumed below for the loop. Only the measured feature and the small cost of
    // switching remain.
    state.PauseTiming();
    scene.Frame();
    state.ResumeTiming();
  }
  scene.SetState(nullptr);
  // The count from the last frame alone, not a sum over the iterations.
  state.counters["commands"] = static_cast<double>(scene.records);
}

// Each pair differs only in the last argument, so the AA and Plain rows of a kind compare
// directly.
void BM_AA_FXAA(benchmark::State& s) { Run(s, Kind::FXAA, false); }
void BM_Plain_FXAA(benchmark::State& s) { Run(s, Kind::FXAA, true); }
void BM_AA_SMAA(benchmark::State& s) { Run(s, Kind::SMAA, false); }
void BM_Plain_SMAA(benchmark::State& s) { Run(s, Kind::SMAA, true); }
void BM_AA_TAA(benchmark::State& s) { Run(s, Kind::TAA, false); }
void BM_Plain_TAA(benchmark::State& s) { Run(s, Kind::TAA, true); }
void BM_AA_MotionVectors(benchmark::State& s) { Run(s, Kind::MotionVectors, false); }
void BM_Plain_MotionVectors(benchmark::State& s) { Run(s, Kind::MotionVectors, true); }
BENCHMARK(BM_AA_FXAA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_FXAA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AA_SMAA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_SMAA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AA_TAA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_TAA)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AA_MotionVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plain_MotionVectors)->Unit(benchmark::kMicrosecond);

// Covers our version only, with a new scene for each kind, and returns 0 when everything passes,
// otherwise 1.
int Check() {
  int failures = 0;
  const std::pair<Kind, const char*> kinds[] = {
      {Kind::FXAA, "FXAA"}, {Kind::SMAA, "SMAA"}, {Kind::TAA, "TAA"}, {Kind::MotionVectors, "motion vectors"}};
  for (const auto& [kind, name] : kinds) {
    Scene scene(kind, false);
    // Steady once the material's write log has filled (1,024 writes; FXAA
    // and TAA write a few a frame) and the temporaries' pool holds the targets.
    const long used = Bench::SteadyAllocations(static_cast<int>(Runtime::Material::kMaxWrites) + 76, 20,
                                               [&] { scene.Frame(); });
    std::printf("%s: %ld allocations in 20 steady frames, %ld device records a camera\n", name, used, scene.records);
    // A count of zero records fails too; otherwise a feature that never ran would pass by
    // allocating nothing.
    if (used != 0 || scene.records == 0) ++failures;
    // Confirms that TAA really built its history, down to the second texture.
    if (kind == Kind::TAA && !scene.ours().post().historyTexture(1)) {
      std::printf("TAA: no history texture\n");
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Silences the runtime's log on stderr; Check reports through printf on stdout, so its results
  // still show.
  Runtime::Debug::SetStderrEnabled(false);
  return Bench::Main(argc, argv, Check);
}
