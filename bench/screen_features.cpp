// The screen features on the "main + UI" scene scaled to 2,000 renderers:
// the planar reflection (full and cheap), the grab, the blurred snapshot and
// the reflective water's camera-begin and camera-end steps with its
// reflection and grab, each on the main camera against a plain twin that
// records the same culls, blits and draws directly on one command buffer.
// Only the features' calls are timed; the rest of each frame runs with the
// timer paused. `--check`: a steady frame with all of them allocates
// nothing and lends the same temporaries every frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "render/features/grab.h"
#include "render/features/reflection.h"
#include "render/features/snapshot.h"
#include "render/features/water_reflection.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_project.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::CommandBuffer;
using Runtime::CommandBufferPool;
using Runtime::DrawingSettings;
using Runtime::FilteringSettings;
using Runtime::Matrix4x4;
using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;
using Runtime::TargetId;
using Runtime::Vector3;
using Runtime::Vector4;

constexpr int kRenderers = 2000;

// "main + UI" with its reflective pond, grown to kRenderers renderers by
// more of its own kinds in front of the main camera, half of them with the
// reflection bit. The pond is switched off: the benchmarks register what
// they measure.
struct Scene {
  // The engine is constructed from a reference to the clock, and members are built in declaration
  // order, so the clock has to stay above it. The step is 1/60 s.
  Runtime::FakeClock clock{1.0 / 60.0};
  Runtime::Engine engine{clock};
  Samples::SampleScene scene;
  Runtime::Camera* main = nullptr;
  WaterReflection* water = nullptr;
  Runtime::Shader* snapshotShader = nullptr;
  Runtime::RenderTexture* picture = nullptr;

  Scene() {
    // Static, so the settings the asset is taken from outlive this constructor; the asset is
    // handed to the renderer two steps further on.
    static PipelineProjectSettings project;
    project = LoadPipelineProjectSettingsFile(std::string(GAME_SAMPLE_PROJECT_DIR) + "/render_pipeline.json");
    QelRenderPipelineAsset* asset = project.renderPipeline.Get();
    Samples::InstallBuiltinShaders(*asset);
    Runtime::Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
    // Tracing is off for the benchmarks, so recording does not weigh on the timings. Check raises
    // the level itself when it needs the trace.
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    scene = Samples::BuildMainAndUI();
    Samples::AddReflectiveWater(scene);
    main = scene.cameras.front();
    // The result is dereferenced right after the loop, so the scene must hold a WaterReflection
    // among its objects. If there were several, the last one would win.
    for (Runtime::GameObject* go : scene.objects)
      if (auto* w = go->GetComponent<WaterReflection>()) water = w;
    water->SetEnabled(false);
    snapshotShader = Runtime::New<Runtime::Shader>("Qel/Snapshot");
    picture = Runtime::New<Runtime::RenderTexture>(Runtime::RenderTextureDesc{}, "Picture");

    // Candidates to copy are gathered before the list grows, so copies are never copied in turn.
    // UI renderers, the cliff and the pond are left out. At least one must remain, since the loop
    // below takes an index modulo the size of this list.
    std::vector<Runtime::Renderer*> kinds;
    for (Runtime::Renderer* r : scene.renderers)
      if (r->gameObject()->layer() != Samples::kUILayer && r->gameObject()->name() != "Cliff" &&
          r->gameObject()->name() != "Pond")
        kinds.push_back(r);
    // The sample's own renderers count towards the total: the loop adds just the difference, and
    // adds none if the scene already has kRenderers or more.
    const int start = static_cast<int>(scene.renderers.size());
    for (int i = start; i < kRenderers; ++i) {
      const Runtime::Renderer* kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
      auto* go = Runtime::GameObject::Create(kind->gameObject()->name() + "+");
      go->SetLayer(kind->gameObject()->layer());
      // A block of 120 indices fills a wall 40 wide and 3 high, and the next block stands 4 units
      // further along z. For i = 1999: x = 39 * 2 - 40 = 38, y = 0.5 + 49 % 3 = 1.5, z = 16 * 4 -
      // 6 = 58.
      const Vector3 p{static_cast<float>(i % 40) * 2.0f - 40.0f, 0.5f + static_cast<float>((i / 40) % 3),
                      static_cast<float>(i / 120) * 4.0f - 6.0f};
      go->transform()->SetPosition(p);
      auto* r = go->AddComponent<Runtime::MeshRenderer>();
      r->SetSharedMaterial(kind->sharedMaterial());
      // The kind's own mask is kept and odd indices gain the reflection bit, so a kind that
      // already has the bit passes it to its even copies as well.
      r->SetRenderingLayerMask(kind->renderingLayerMask() | (i % 2 ? RenderingLayerMask::Reflection : 0u));
      // The bounds are given by hand around the same p as the transform, since no mesh is assigned
      // here to take them from. Changing the position means changing both.
      r->SetBounds(Runtime::Bounds::FromCenterSize(p, {2.0f, 2.0f, 2.0f}));
      scene.objects.push_back(go);
      scene.renderers.push_back(r);
    }
  }
  // The pond's transform serves as the mirror plane for the features and their twins, so both
  // sides of a pair reflect about the same plane even while the water component is disabled.
  Runtime::Transform* plane() const { return water->transform(); }
  void Frame() { Runtime::Graphics::RenderFrame(scene.cameras); }
};

// Built on the first call and then shared by the benchmarks, so a benchmark must leave the scene
// as it found it. Measure does this by removing what it registered.
Scene& TheScene() {
  static Scene* scene = new Scene();  // lives for the process, like the client's
  return *scene;
}

// Times the wrapped feature's pass-event calls, and with `steps` its
// camera-begin and camera-end steps too.
class Timed final : public IFeature {
 public:
  // The inner feature is borrowed, not owned: it must outlive this wrapper.
  Timed(IFeature* inner, bool steps) : inner_(inner), steps_(steps) {}
  // While this is null the calls pass straight through untimed. Measure leaves it null during the
  // warm-up and sets it just before the timed loop.
  benchmark::State* state = nullptr;
  void Execute(PassEvent event, PipelineContext& context) override {
    // The timer must be paused on entry, as Measure leaves it around a frame. The wrapper resumes
    // it for the inner call alone and pauses it again, so several wrapped features in one frame
    // add up within one iteration.
    if (state) state->ResumeTiming();
    inner_->Execute(event, context);
    if (state) state->PauseTiming();
  }
  void Execute(ProcessStep step, PipelineContext& context) override {
    // The other process steps are still forwarded, but untimed. The water needs the two camera
    // steps timed, because that is where its texture is taken and given back.
    const bool timed = state && steps_ && (step == ProcessStep::CameraRenderBegin || step == ProcessStep::CamerRenderEnd);
    if (timed) state->ResumeTiming();
    inner_->Execute(step, context);
    if (timed) state->PauseTiming();
  }
  // The flags and the class name come from the inner feature, so the pipeline gets the same
  // answers as it would from the feature registered bare.
  std::int32_t GetAttributeFlag(PipelineContext& context) override { return inner_->GetAttributeFlag(context); }
  std::string_view featureClassName() const override { return inner_->featureClassName(); }

 private:
  IFeature* inner_;
  bool steps_;
};

// Builds the draw settings for both twin reflection passes. The tag list must not be empty,
// because its first entry goes to the constructor and the loop adds the others from index 1; the
// cheap variant has a single tag, so its loop does nothing.
DrawingSettings Drawing(const PipelineContext& context, const std::vector<Runtime::ShaderTagId>& tags,
                        SortingCriteria criteria, bool perObject) {
  Runtime::SortingSettings sorting(context.camera.Get());
  sorting.criteria = criteria;
  // The pipeline's sort settings may replace the two common criteria, opaque and transparent
  // separately. Another criterion would pass through unchanged.
  const auto& sort = context.optimize.sortSettting;
  if (sort.useSortOptimize && criteria == SortingCriteria::CommonOpaque)
    sorting.criteria = static_cast<SortingCriteria>(sort.opaqueSortingCriteria);
  if (sort.useSortOptimize && criteria == SortingCriteria::CommonTransparent)
    sorting.criteria = static_cast<SortingCriteria>(sort.transparentSortingCriteria);
  DrawingSettings drawing(tags.front(), sorting);
  for (std::size_t i = 1; i < tags.size(); ++i) drawing.SetShaderPassName(static_cast<int>(i), tags[i]);
  drawing.mainLightIndex = context.mainLightIndex;
  drawing.enableDynamicBatching = true;
  drawing.enableInstancing = true;
  drawing.perObjectData = perObject ? Runtime::PerObjectData::LightProbe : Runtime::PerObjectData::None;
  return drawing;
}

// The reflection by hand: the mirrored matrices, a second cull, one buffer
// for the target and the matrices, the draws, the camera's state back.
class PlainReflection final : public IFeature {
 public:
  // The cheap form differs in four ways: a single shader tag here, and in Execute no culling
  // options, no light probes and no transparent draw.
  PlainReflection(Runtime::Transform* plane, bool cheap) : plane_(plane), cheap_(cheap) {
    if (cheap) {
      tags_ = {Runtime::ShaderTagId("BaseOnly")};
    } else {
      for (const char* t : {"Forward", "SRPDefaultUnlit", "MapPhongForward", "RolePhongForward", "UnlitForward"})
        tags_.emplace_back(t);
    }
    id_ = Runtime::ShaderPropertyIds::PropertyToID("_ReflectTexture");
  }
  // None means Execute lends a temporary of its own under id_. PlainWater points this at its
  // texture for the length of a camera's rendering and sets it back afterwards.
  TargetId dest = TargetId::None();
  void Execute(PassEvent, PipelineContext& context) override {
    Runtime::Camera* camera = context.camera.Get();
    // The plane is n.x = d, with the transform's up vector as its normal. The matrix below is a
    // true reflection only while n has length one.
    const Vector3 n = plane_->up(), p = plane_->position();
    const float d = glm::dot(n, p);
    Matrix4x4 r(1.0f);
    // Fills the linear part I - 2nn^T. glm stores columns first, hence r[col][row]. For a plane at
    // height 1 facing up, d = 1, so y is scaled by -1 and the translation below adds 2: a point at
    // y = 3 lands at 1 * 2 - 3 = -1.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) r[col][row] = (row == col ? 1.0f : 0.0f) - 2.0f * n[row] * n[col];
    r[3] = Vector4(2.0f * d * n, 1.0f);
    // The mirror is applied to world points first and the camera's view after it, so the factors
    // cannot be swapped.
    const Matrix4x4 view = camera->worldToCameraMatrix() * r;
    // A plane is carried into camera space by the inverse transpose, not by the view itself. The
    // extra 0.07 moves it along the normal: with d = 1 it lies at height 1.07. The same distance
    // is passed to SetPlane in the benchmarks of the real feature, and the two must stay equal for
    // a like comparison.
    const Vector4 clip = glm::transpose(glm::inverse(view)) * Vector4(n, -d - 0.07f);
    const Matrix4x4 projection = camera->CalculateObliqueMatrix(clip);
    // Set before the culling parameters are read, so that the cull follows the mirrored view and
    // not the camera's own. It stays on the camera until ResetCullingMatrix below, which has to
    // run before the camera is used for anything else.
    camera->SetCullingMatrix(projection * view);
    Runtime::CullingParameters parameters;
    camera->TryGetCullingParameters(parameters);
    if (cheap_) parameters.cullingOptions = Runtime::CullingOptions::None;
    const Runtime::CullingResults results = context.context->Cull(parameters);

    CommandBuffer* cmd = CommandBufferPool::Get("Reflection");
    cmd->SetViewProjectionMatrices(view, projection);
    // A reflection reverses the winding of triangles, so without this the front faces would be
    // culled and the back faces drawn. It is switched back after the draws.
    cmd->SetInvertCulling(true);
    TargetId target = dest;
    // An outside target, such as the water's texture, is used as it is. Otherwise a camera-sized
    // temporary is lent, with 16 depth bits because the draws below need depth testing.
    if (target == TargetId::None()) {
      Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, RtDimensionSize::Full, false);
      desc.depthBufferBits = 16;
      cmd->GetTemporaryRT(id_, desc);
      target = TargetId::Property(id_);
    }
    // Nothing old is loaded, since the clear follows at once. The colour is stored for later
    // sampling, while the depth matters just during these draws and may be dropped.
    cmd->SetRenderTarget(target, Runtime::RenderBufferLoadAction::DontCare, Runtime::RenderBufferStoreAction::Store,
                         target, Runtime::RenderBufferLoadAction::DontCare, Runtime::RenderBufferStoreAction::DontCare);
    cmd->ClearRenderTarget(true, true, Runtime::Color(0.0f, 0.0f, 0.0f, 0.0f));
    // The draws go to the context and not into this buffer, so the target, matrices and clear must
    // be submitted ahead of them.
    context.context->ExecuteCommandBuffer(*cmd);
    // The buffer is used again for restoring the state. If it kept its commands, the second
    // submission would replay the clear over the finished reflection.
    cmd->Clear();
    constexpr std::uint32_t bits = RenderingLayerMask::Reflection | RenderingLayerMask::RoleReflection;
    // A renderer takes part if it has either of the two mask bits; the -1 lets any layer through.
    // The order is opaque, then sky, then transparent, so that transparent surfaces blend over a
    // finished background.
    context.context->DrawRenderers(results, Drawing(context, tags_, SortingCriteria::CommonOpaque, !cheap_),
                                   FilteringSettings(RenderQueueRange::opaque(), -1, bits), "Reflection");
    if (camera->clearFlags() == Runtime::CameraClearFlags::Skybox) context.context->DrawSkybox(camera);
    if (!cheap_)
      context.context->DrawRenderers(results, Drawing(context, tags_, SortingCriteria::CommonTransparent, true),
                                     FilteringSettings(RenderQueueRange::transparent(), -1, bits), "Reflection");
    camera->ResetCullingMatrix();
    // Puts the camera's own matrices and the normal winding back, so what is drawn after this
    // feature is not mirrored.
    cmd->SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
    cmd->SetInvertCulling(false);
    context.context->ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "Reflection"; }

 private:
  Runtime::Transform* plane_;
  bool cheap_;
  std::vector<Runtime::ShaderTagId> tags_;
  int id_ = 0;
};

// The grab by hand: the temporary, the copy, the active target bound again.
class PlainGrab final : public IFeature {
 public:
  PlainGrab() { id_ = Runtime::ShaderPropertyIds::PropertyToID("_GrabTexture"); }
  // Read when the pass runs, so PlainWater can halve it at camera begin. Used alone, the grab
  // stays at full size.
  RtDimensionSize size = RtDimensionSize::Full;
  void Execute(PassEvent, PipelineContext& context) override {
    // Taken before the blit is recorded, because it is both the source of the copy and the target
    // to return to.
    const TargetId active = RenderTarget::Instance()->GetActiveColorRT();
    CommandBuffer* cmd = CommandBufferPool::Get("GrabFeature");
    cmd->GetTemporaryRT(id_, RenderTextures::GetColorRtDescriptor(context, size, false));
    cmd->Blit(active, TargetId::Property(id_));
    // A blit leaves its destination bound, so without this the following draws would land in the
    // grabbed texture.
    cmd->SetRenderTarget(active);
    context.context->ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override {
    return AttributeFlag::Intermediate | AttributeFlag::SingleInPassEvent;
  }
  std::string_view featureClassName() const override { return "Grab"; }

 private:
  int id_ = 0;
};

// The blurred snapshot by hand: two materials, two blits, the target again.
class PlainSnapshot final : public IFeature {
 public:
  // There is one material per direction because both blits are recorded before the buffer is
  // submitted: a single shared material would by then hold just the second offset.
  PlainSnapshot(Runtime::Shader* shader, Runtime::RenderTexture* dest)
      : vertical_(Runtime::New<Runtime::Material>(shader)), horizontal_(Runtime::New<Runtime::Material>(shader)),
        dest_(dest), id_(Runtime::ShaderPropertyIds::PropertyToID("_Offsets")) {}
  void Execute(PassEvent, PipelineContext& context) override {
    const TargetId source = TargetId::Texture(RenderTarget::Instance()->GetIntermediateColorRT());
    const TargetId dest = TargetId::Texture(dest_);
    // The horizontal offset is divided by the aspect ratio so that the blur reaches equally far on
    // screen both ways. At 16:9 the vertical offset is 3 / 512, about 0.0059 of the height, and
    // the horizontal one 1.6875 / 512, about 0.0033 of the width.
    const float aspect = static_cast<float>(Cameras::cameraWidth()) / static_cast<float>(Cameras::cameraHeight());
    CommandBuffer* cmd = CommandBufferPool::Get("Snapshot");
    vertical_->SetVector(id_, Vector4(0.0f, 3.0f / 512.0f, 0.0f, 0.0f));
    cmd->Blit(source, dest, vertical_);
    horizontal_->SetVector(id_, Vector4(3.0f / aspect / 512.0f, 0.0f, 0.0f, 0.0f));
    // The second pass writes back into the intermediate colour target, which ends up blurred both
    // ways, while dest_ keeps the result of the vertical pass.
    cmd->Blit(dest, source, horizontal_);
    cmd->SetRenderTarget(RenderTarget::Instance()->GetActiveColorRT());
    context.context->ExecuteCommandBuffer(*cmd);
    CommandBufferPool::Release(cmd);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "Snapshot"; }

 private:
  Runtime::Material* vertical_;
  Runtime::Material* horizontal_;
  Runtime::RenderTexture* dest_;
  int id_;
};

// The water's steps by hand: the texture taken and named at camera begin,
// handed to its reflection and material, given back at camera end.
class PlainWater final : public IFeature {
 public:
  // The three pointers are borrowed. The reflection and the grab must be the same objects that are
  // registered beside this one, since the water acts by changing their public fields.
  PlainWater(PlainReflection* reflection, PlainGrab* grab, Runtime::Material* material)
      : reflection_(reflection), grab_(grab), material_(material),
        id_(Runtime::ShaderPropertyIds::PropertyToID("_WaterRefelctionTexture")) {}
  void Execute(PassEvent, PipelineContext&) override {}
  void Execute(ProcessStep step, PipelineContext&) override {
    // The null test on texture_ pairs the steps: a second begin takes no second texture, and an
    // end without a begin releases nothing.
    if (step == ProcessStep::CameraRenderBegin && !texture_) {
      texture_ = RenderTextures::GetTemporary(RtDimensionSize::Percent50, 16, Runtime::RenderTextureFormat::RGB565);
      // Comparing first spares the write when the texture lent already bears the name. The name is
      // kept in a member so that no string is built per frame.
      if (texture_->name() != name_) texture_->SetName(name_);
      // This happens at camera begin, ahead of the pass event in which the reflection reads dest.
      reflection_->dest = TargetId::Texture(texture_);
      material_->SetTexture(id_, texture_);
      grab_->size = RtDimensionSize::Percent50;
    } else if (step == ProcessStep::CamerRenderEnd && texture_) {
      RenderTextures::ReleaseTemporary(texture_);
      // After the release no one may keep the texture, so the member, the reflection's target and
      // the material's slot are all emptied. The grab's size is not reset; it holds the same value
      // from frame to frame.
      texture_ = nullptr;
      reflection_->dest = TargetId::None();
      material_->SetTexture(id_, nullptr);
    }
  }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::DepthMap; }
  std::string_view featureClassName() const override { return "WaterReflection"; }

 private:
  PlainReflection* reflection_;
  PlainGrab* grab_;
  Runtime::Material* material_;
  int id_;
  Runtime::RenderTexture* texture_ = nullptr;
  std::string name_ = "_WaterRefelctionTexture0";
};

// One feature to measure, with steps telling whether its camera-begin and camera-end calls count
// towards the time. The feature is not owned.
struct Registration {
  IFeature* feature;
  PassEvent event;
  bool steps;
};

// Registers the features, timed, for the main camera, warms up, then times
// their calls frame after frame.
void Measure(benchmark::State& state, std::vector<Registration> features) {
  Scene& s = TheScene();
  // The pipeline is given raw pointers to the wrappers, so each is allocated on its own: its
  // address stays put when the vector grows.
  std::vector<std::unique_ptr<Timed>> timed;
  for (const Registration& r : features) {
    timed.push_back(std::make_unique<Timed>(r.feature, r.steps));
    Features::Instance().AddFeature(timed.back().get(), s.main, r.event);
  }
  // These frames run with no state set, so first-use work such as filling pools falls outside the
  // measurement.
  for (int i = 0; i < 10; ++i) s.Frame();
  for (auto& t : timed) t->state = &state;
  for (auto _ : state) {
    // The loop starts an iteration with the timer running. It is paused for the whole frame, and
    // the wrappers resume it for their own calls, so a frame's result is the sum of those calls
    // plus the cost of switching the timer.
    state.PauseTiming();
    s.Frame();
    state.ResumeTiming();
  }
  for (auto& t : timed) {
    t->state = nullptr;
    // The wrappers are destroyed when this function returns, so they must be unregistered first,
    // or the next benchmark's frames would call into freed objects.
    Features::Instance().RemoveFeature(t.get());
  }
}

void BM_Reflection(benchmark::State& state) {
  Reflection feature;
  feature.SetPlane(TheScene().plane(), 0.07f);
  Measure(state, {{&feature, PassEvent::BeforeEarlyDrawPass, false}});
}
void BM_ReflectionPlain(benchmark::State& state) {
  PlainReflection feature(TheScene().plane(), false);
  Measure(state, {{&feature, PassEvent::BeforeEarlyDrawPass, false}});
}
void BM_ReflectionCheap(benchmark::State& state) {
  Reflection feature;
  feature.SetPlane(TheScene().plane(), 0.07f);
  // Matches the cheap twin, which draws with the BaseOnly tag too. Both sides have to change
  // together.
  feature.ImprovePerformance(ShaderTagIds::BaseOnly);
  Measure(state, {{&feature, PassEvent::BeforeEarlyDrawPass, false}});
}
void BM_ReflectionCheapPlain(benchmark::State& state) {
  PlainReflection feature(TheScene().plane(), true);
  Measure(state, {{&feature, PassEvent::BeforeEarlyDrawPass, false}});
}
void BM_Grab(benchmark::State& state) {
  Grab feature;
  Measure(state, {{&feature, PassEvent::AfterRenderingOpaques, false}});
}
void BM_GrabPlain(benchmark::State& state) {
  PlainGrab feature;
  Measure(state, {{&feature, PassEvent::AfterRenderingOpaques, false}});
}
void BM_Snapshot(benchmark::State& state) {
  Snapshot feature(TheScene().picture);
  Measure(state, {{&feature, PassEvent::AfterRenderingTransparents, false}});
}
void BM_SnapshotPlain(benchmark::State& state) {
  PlainSnapshot feature(TheScene().snapshotShader, TheScene().picture);
  Measure(state, {{&feature, PassEvent::AfterRenderingTransparents, false}});
}
void BM_Water(benchmark::State& state) {
  // The component is disabled in the scene, so it is registered here by hand, together with the
  // reflection and grab it owns the settings of. The water alone has its camera steps timed.
  WaterReflection* w = TheScene().water;
  Measure(state, {{w, PassEvent::BeforeEarlyDrawPass, true},
                  {w->reflection(), PassEvent::BeforeEarlyDrawPass, false},
                  {w->grab(), PassEvent::AfterRenderingOpaques, false}});
}
void BM_WaterPlain(benchmark::State& state) {
  // The twin's reflection is the cheap one. It writes to the same material as the real water,
  // which is harmless between benchmarks because the slot is emptied at camera end.
  PlainReflection reflection(TheScene().plane(), true);
  PlainGrab grab;
  PlainWater water(&reflection, &grab, TheScene().water->waterMaterial());
  Measure(state, {{&water, PassEvent::BeforeEarlyDrawPass, true},
                  {&reflection, PassEvent::BeforeEarlyDrawPass, false},
                  {&grab, PassEvent::AfterRenderingOpaques, false}});
}

// Each iteration renders a whole frame with the timer paused around the
// features: a fixed count keeps the run short.
constexpr int kIterations = 3000;

BENCHMARK(BM_Reflection)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ReflectionPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ReflectionCheap)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ReflectionCheapPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_Grab)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_GrabPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_SnapshotPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_Water)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_WaterPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

// The temporaries lent during the last frame, by description.
std::vector<std::string> LentLastFrame() {
  std::vector<std::string> out;
  // The lists are joined in camera order, so comparing two results also compares the order of
  // lending, not just the set of textures.
  for (const auto& camera : Runtime::RenderDevice::lastFrame().temporaries())
    out.insert(out.end(), camera.lent.begin(), camera.lent.end());
  return out;
}

// The water (with its reflection and grab), a full reflection, a grab and
// a blurred snapshot on the main camera, as a game would have them.
int Check() {
  Scene& s = TheScene();
  s.water->SetEnabled(true);
  // Tag-bound, mirrored in the pond's own plane.
  s.water->gameObject()->AddComponent<ReflectionCom>();
  Runtime::GameObject::Create("Frosted")->AddComponent<GrabCom>();
  // The camera object is inactive while the component is added, so the component is not enabled
  // before its render texture has been set.
  s.main->gameObject()->SetActive(false);
  auto* snapshot = s.main->gameObject()->AddComponent<SnapshotCom>();
  snapshot->SetRenderTexture(s.picture);
  s.main->gameObject()->SetActive(true);
  const int levels[] = {static_cast<int>(Runtime::TraceLevel::Off), static_cast<int>(Runtime::TraceLevel::Summary)};
  // Collects the result over both levels, so a failure at Off is not lost and Summary is still run
  // and printed.
  bool ok = true;
  for (int level : levels) {
    Runtime::RenderDevice::SetLevel(static_cast<Runtime::TraceLevel>(level));
    constexpr int kFrames = 30;
    const long used = Bench::SteadyAllocations(static_cast<int>(Runtime::Material::kMaxWrites) + 10, kFrames, [&] {
      s.engine.RunFrame();
      s.Frame();
    });
    const auto ran = Features::Instance().FeaturesRanLastFrame("Main");
    std::printf("allocations in %d steady frames at the %s level with %zu features on the main camera: %ld\n", kFrames,
                level == 0 ? "Off" : "Summary", ran.size(), used);
    // Grab, Reflection, Snapshot and WaterReflection, each class once, and
    // the project's configured draw.
    ok = ok && used == 0 && ran.size() == 5;
  }
  // The same temporaries every frame, seen at the Full level.
  Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Full);
  s.Frame();
  // Copied out before the next frame runs, because the device exposes just the last frame.
  const std::vector<std::string> first = LentLastFrame();
  s.Frame();
  const std::vector<std::string> second = LentLastFrame();
  std::printf("temporaries lent in a frame: %zu, the same next frame: %s\n", first.size(),
              first == second ? "yes" : "no");
  for (const std::string& line : first) std::printf("  %s\n", line.c_str());
  // Doubles as the exit status: 0 if both levels passed and the two lists match, otherwise 1.
  return ok && first == second ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
