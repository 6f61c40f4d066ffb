// The layer-draw and projector features on the "main + UI" scene scaled to
// 2,000 renderers: each feature's Execute on the main camera, prepared by
// the running pipeline, against a plain twin registered the same way that
// builds the same settings directly and issues the same culls and draws.
// Only the features' pass-event calls are timed; the rest of each frame
// runs with the timer paused. `--check`: a steady frame with all of them
// registered allocates nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_main.h"
#include "bench/counting_allocator.h"
#include "bench/timed_feature.h"
#include "render/features/depth_map_requests.h"
#include "render/features/layer_draw_components.h"
#include "render/features/layer_draw_features.h"
#include "render/features/projection.h"
#include "render/features/shadow_project.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/feature_settings.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/pipeline/pipeline_project.h"
#include "render/pipeline/pipeline_util.h"
#include "render/pipeline/render_target.h"
#include "render/pipeline/render_textures.h"
#include "render/pipeline/srp_engine.h"
#include "render/samples/sample_scene.h"
#include "runtime/engine.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/shader_property_ids.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Qel::Rendering::SRP;
using Runtime::DrawingSettings;
using Runtime::FilteringSettings;
using Runtime::Matrix4x4;
using Runtime::RenderQueueRange;
using Runtime::SortingCriteria;
using Runtime::Vector3;

// The total, not the number added: the scene's own renderers count towards it, so the loop in
// Scene's constructor only makes the difference.
constexpr int kRenderers = 2000;

// "main + UI" with its layer features, grown to kRenderers renderers by
// more of its own kinds spread in front of the main camera. The scene's
// components are switched off: the benchmarks register what they measure.
struct Scene {
  // Members are built in declaration order, and the engine is constructed from the clock, so the
  // clock has to stay above it.
  Runtime::FakeClock clock{1.0 / 60.0};
  Runtime::Engine engine{clock};
  Samples::SampleScene scene;
  Runtime::Camera* main = nullptr;
  Runtime::Projector* shadowProjector = nullptr;
  ShadowProjector* shadowComponent = nullptr;

  Scene() {
    // Static, so the loaded settings and the pipeline asset taken from them outlive this
    // constructor; frames are rendered with that asset long after it returns.
    static PipelineProjectSettings project;
    project = LoadPipelineProjectSettingsFile(std::string(GAME_SAMPLE_PROJECT_DIR) + "/render_pipeline.json");
    QelRenderPipelineAsset* asset = project.renderPipeline.Get();
    Samples::InstallBuiltinShaders(*asset);
    Runtime::Graphics::SetRenderPipelineAsset(asset);
    SRPEngine::StartUpEngine();
    // Device tracing stays off for the timed runs. Check sets the level itself, once to Off and
    // once to Summary.
    Runtime::RenderDevice::SetLevel(Runtime::TraceLevel::Off);
    scene = Samples::BuildMainAndUI();
    // The component lookups below use their results unchecked, so the outline, planar shadow and
    // shadow projector components must be in the scene by then.
    Samples::AddLayerFeatures(scene);
    main = scene.cameras.front();
    engine.RunFrame();  // the shadow projector takes its place by Hero0
    // Keeps the last match of each kind. The projector is what the benchmarks pass to their
    // features; the component supplies the caster material.
    for (Runtime::GameObject* go : scene.objects) {
      if (auto* p = go->GetComponent<Runtime::Projector>()) shadowProjector = p;
      if (auto* s = go->GetComponent<ShadowProjector>()) shadowComponent = s;
    }
    // An enabled component would add its own feature's draws to the frame next to the one being
    // measured. Check turns these three on again.
    main->gameObject()->GetComponent<OutlineCom>()->SetEnabled(false);
    main->gameObject()->GetComponent<ScenePlanarShadowCom>()->SetEnabled(false);
    shadowComponent->SetEnabled(false);

    // The patterns to copy from. UI renderers and the cliff are left out. This list is separate
    // from scene.renderers, which grows in the loop below, so copies are never made from copies.
    // It must not be empty, because the loop takes an index modulo its size.
    std::vector<Runtime::Renderer*> kinds;
    for (Runtime::Renderer* r : scene.renderers)
      if (r->gameObject()->layer() != Samples::kUILayer && r->gameObject()->name() != "Cliff") kinds.push_back(r);
    const int start = static_cast<int>(scene.renderers.size());
    for (int i = start; i < kRenderers; ++i) {
      const Runtime::Renderer* kind = kinds[static_cast<std::size_t>(i) % kinds.size()];
      auto* go = Runtime::GameObject::Create(kind->gameObject()->name() + "+");
      go->SetLayer(kind->gameObject()->layer());
      // A grid of 40 columns 2 apart in x, 3 rows 1 apart in y, and a new sheet every 120
      // renderers, 4 further in z. For i = 1000: column 0 gives x = -40, row 25 % 3 = 1 gives y =
      // 1, sheet 8 gives z = 8 * 4 - 6 = 26. The last one, i = 1999, lands at (38, 1, 58).
      const Vector3 p{static_cast<float>(i % 40) * 2.0f - 40.0f, static_cast<float>((i / 40) % 3),
                      static_cast<float>(i / 120) * 4.0f - 6.0f};
      go->transform()->SetPosition(p);
      auto* r = go->AddComponent<Runtime::MeshRenderer>();
      // Material, layer and rendering layer mask together decide which draws pick a renderer up,
      // so all three are copied to keep the mix of the small scene.
      r->SetSharedMaterial(kind->sharedMaterial());
      r->SetRenderingLayerMask(kind->renderingLayerMask());
      // The copy is given no mesh here, so its box is set directly: a 2-unit cube around its
      // position, which is what culling has to work with.
      r->SetBounds(Runtime::Bounds::FromCenterSize(p, {2.0f, 2.0f, 2.0f}));
      scene.objects.push_back(go);
      scene.renderers.push_back(r);
    }
  }
  void Frame() { Runtime::Graphics::RenderFrame(scene.cameras); }
};

Scene& TheScene() {
  static Scene* scene = new Scene();  // lives for the process, like the client's
  return *scene;
}

// Swaps the two common orders for the ones configured in the pipeline settings, and only when the
// sort optimisation is on. Any other criteria pass through unchanged, so a caller asking for a
// special order gets exactly that.
SortingCriteria Sorting(const PipelineContext& context, SortingCriteria criteria) {
  const auto& sort = context.optimize.sortSettting;
  if (!sort.useSortOptimize) return criteria;
  if (criteria == SortingCriteria::CommonOpaque) return static_cast<SortingCriteria>(sort.opaqueSortingCriteria);
  if (criteria == SortingCriteria::CommonTransparent)
    return static_cast<SortingCriteria>(sort.transparentSortingCriteria);
  return criteria;
}

// Builds the settings shared by all the plain twins. The tag list must not be empty: its first
// entry goes to the constructor as pass 0 and the rest fill slots 1 and up, so {"Outline",
// "SRPDefaultUnlit"} becomes slots 0 and 1. The camera and main light index are read from the
// context, so this is called anew for each draw.
DrawingSettings Drawing(const PipelineContext& context, const std::vector<Runtime::ShaderTagId>& tags,
                        SortingCriteria criteria) {
  Runtime::SortingSettings sorting(context.camera.Get());
  sorting.criteria = Sorting(context, criteria);
  DrawingSettings drawing(tags.front(), sorting);
  for (std::size_t i = 1; i < tags.size(); ++i) drawing.SetShaderPassName(static_cast<int>(i), tags[i]);
  drawing.mainLightIndex = context.mainLightIndex;
  drawing.enableDynamicBatching = true;
  drawing.enableInstancing = true;
  drawing.perObjectData = Runtime::PerObjectData::None;
  return drawing;
}

// A layer draw by hand: the feature's rows as settings, one draw each.
class PlainLayerDraw final : public IFeature {
 public:
  struct Row {
    RenderQueueRange range;
    SortingCriteria sorting;
  };
  // The name is kept as a bare pointer and handed out again by featureClassName and each draw, so
  // it must outlive the feature; the callers pass literals. Tags become ids once here, which keeps
  // string lookups out of the timed Execute.
  PlainLayerDraw(const char* name, std::vector<const char*> tags, std::uint32_t bit, std::vector<Row> rows)
      : name_(name), bit_(bit), rows_(std::move(rows)) {
    for (const char* tag : tags) tags_.emplace_back(tag);
  }
  void Execute(PassEvent, PipelineContext& context) override {
    // Rows are drawn in the order given, all from the culling results the pipeline already made
    // for the camera. The layer mask of -1 lets every layer through, so the rendering layer bit
    // alone selects the renderers within the row's queue range.
    for (const Row& row : rows_)
      context.context->DrawRenderers(context.cullingResults, Drawing(context, tags_, row.sorting),
                                     FilteringSettings(row.range, -1, bit_), name_);
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return name_; }

 private:
  const char* name_;
  std::uint32_t bit_;
  std::vector<Row> rows_;
  std::vector<Runtime::ShaderTagId> tags_;
};

// The projector's box by hand: corners, world corners, six planes, the cull.
struct PlainVolume {
  // Corner index = 4 if far, plus 2 if on the +x side, plus 1 if on the +y side. Index 6 is
  // therefore (w, -h, far). The plane list in Cull relies on this numbering.
  std::array<Vector3, 8> local{};
  // Half height is the orthographic size and half width is that times the aspect ratio. Both twins
  // call this once from their constructors, so a later change to the projector's size or clip
  // planes is not picked up; position and rotation are read on every cull instead.
  void Corners(const Runtime::Projector& p) {
    const float h = p.orthographicSize(), w = h * p.aspectRatio();
    const float z[2] = {p.nearClipPlane(), p.farClipPlane()};
    for (int f = 0; f < 2; ++f) {
      local[f * 4 + 0] = {-w, -h, z[f]};
      local[f * 4 + 1] = {-w, h, z[f]};
      local[f * 4 + 2] = {w, -h, z[f]};
      local[f * 4 + 3] = {w, h, z[f]};
    }
  }
  // Plane through three points, with the normal from cross(b - a, c - a), so the order of the
  // points picks the side it faces. They must not lie on one line, or there is no normal to
  // normalise. The distance is -dot(n, a), which makes n.x + d zero on the plane.
  static Runtime::Plane Through(Vector3 a, Vector3 b, Vector3 c) {
    const Vector3 n = glm::normalize(glm::cross(b - a, c - a));
    return {n, -glm::dot(n, a)};
  }
  Runtime::CullingResults Cull(PipelineContext& context, const Runtime::Projector& p, std::uint32_t mask, bool setMask) {
    const Runtime::Transform* t = p.transform();
    // Only translation and rotation: the transform's scale is left out, so the box keeps the size
    // given by the projector.
    const Matrix4x4 m = glm::translate(Matrix4x4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    std::array<Vector3, 8> c;
    for (int i = 0; i < 8; ++i) c[i] = Vector3(m * Runtime::Vector4(local[i], 1.0f));
    Runtime::CullingParameters parameters;
    // The camera's own parameters are the starting point, so whatever is not overwritten below,
    // such as the culling mask when setMask is false, stays the camera's.
    context.camera->TryGetCullingParameters(parameters);
    parameters.cullingOptions = Runtime::CullingOptions::None;
    parameters.cullingPlaneCount = 6;
    parameters.isOrthographic = p.orthographic();
    // In order: left, right, bottom, top, near, far, each wound so that its normal points into the
    // box. For the left plane, corners 0, 1 and 4 give edges along +y and +z, whose cross product
    // is +x; with w = 3 and no placement that is x + 3 >= 0 for points inside. Swapping two
    // corners would flip a plane and turn its test round.
    parameters.planes = {Through(c[0], c[1], c[4]), Through(c[3], c[2], c[7]), Through(c[2], c[0], c[6]),
                         Through(c[1], c[3], c[5]), Through(c[0], c[2], c[1]), Through(c[4], c[5], c[6])};
    if (setMask) parameters.cullingMask = mask;
    return context.context->Cull(parameters);
  }
};

// Built on first use and returned by reference afterwards, so the draws do not rebuild the list.
// The order matters, as Drawing gives each tag the slot of its position.
const std::vector<Runtime::ShaderTagId>& ProjectorTags() {
  static const std::vector<Runtime::ShaderTagId> tags = {
      Runtime::ShaderTagId("Forward"), Runtime::ShaderTagId("SRPDefaultUnlit"), Runtime::ShaderTagId("MapPhongForward"),
      Runtime::ShaderTagId("RolePhongForward"), Runtime::ShaderTagId("UnlitForward")};
  return tags;
}

// Draws the opaque receivers again with the projector's material in place of their own. Callers
// check beforehand that the material exists.
void DrawReceivers(PipelineContext& context, const Runtime::CullingResults& results, const Runtime::Projector& p,
                   const char* name) {
  DrawingSettings drawing = Drawing(context, ProjectorTags(), SortingCriteria::CommonOpaque);
  drawing.overrideMaterial = p.material();
  drawing.overrideMaterialPassIndex = 0;
  // A renderer must pass both filters: its rendering layers must meet this mask, and its layer
  // must not be in ignoreLayers. With ignoreLayers = 1 << 8, everything except layer 8 remains.
  const std::uint32_t receivers =
      RenderingLayerMask::Default | RenderPipelineUtil::QualityLimitedDefaultLayers(context);
  context.context->DrawRenderers(results, drawing, FilteringSettings(RenderQueueRange::opaque(), ~p.ignoreLayers(), receivers),
                                 name);
}

// ProjectorEx by hand.
class PlainProjectorEx final : public IFeature {
 public:
  explicit PlainProjectorEx(Runtime::Projector* p) : projector_(p) { volume_.Corners(*p); }
  void Execute(PassEvent, PipelineContext& context) override {
    const Runtime::Projector* p = projector_.Get();
    if (!p || !p->material()) return;
    // The mask argument of 0 is not used, because setMask is false; this cull keeps the camera's
    // mask and leaves ignored layers to the draw's filter.
    DrawReceivers(context, volume_.Cull(context, *p, 0, false), *p, "ProjectorEx");
  }
  void Execute(ProcessStep, PipelineContext&) override {}
  std::int32_t GetAttributeFlag(PipelineContext&) override { return AttributeFlag::Intermediate; }
  std::string_view featureClassName() const override { return "ProjectorEx"; }

 private:
  Runtime::Ref<Runtime::Projector> projector_;
  PlainVolume volume_;
};

// ShadowProject by hand: the same matrices, temporary, binding, casters,
// receivers and release, written out.
class PlainShadowProject final : public IFeature {
 public:
  PlainShadowProject(Runtime::Projector* p, int casters, Runtime::Material* caster)
      : projector_(p), casters_(casters), caster_(caster) {
    volume_.Corners(*p);
    const float n = p->nearClipPlane(), f = p->farClipPlane(), s = p->orthographicSize(), w = s * p->aspectRatio();
    // Left/right and bottom/top are passed swapped, so P[0][0] is -1/w and P[1][1] is -1/s. The
    // factors of -0.5 below turn the sign back and halve the scale.
    Matrix4x4 P = glm::orthoRH_NO(w, -w, s, -s, n, f);
    Matrix4x4 m = P;
    // Maps projector space to texture space. x becomes 0.5 * x / w + 0.5, so -w gives 0 and w
    // gives 1, and y likewise with s. For this orthographic P the m[2] terms for x and y come out
    // as 0, while the m[3] terms supply the 0.5 offset.
    m[0][0] = -0.5f * P[0][0];
    m[1][1] = -0.5f * P[1][1];
    m[2][0] = P[2][0] + 0.5f * P[2][3];
    m[2][1] = P[2][1] + 0.5f * P[2][3];
    m[3][0] = P[3][0] + 0.5f * P[3][3];
    m[3][1] = P[3][1] + 0.5f * P[3][3];
    // Depth is rewritten to run from 0 at the near plane to 1 at the far plane. With n = 1 and f =
    // 11, z = 6 gives 6/10 - 1/10 = 0.5. Equal clip planes would divide by zero.
    m[2][2] = 1.0f / (f - n);
    m[3][2] = -n / (f - n);
    textureMatrix_ = m;
    // The casters use the same box with its sides the normal way round. It is a right-handed
    // projection looking along -z, which is why Execute flips z in the view matrix.
    casterProjection_ = glm::orthoRH_NO(-w, w, -s, s, n, f);
    shadowId_ = Runtime::ShaderPropertyIds::PropertyToID("_ProjectionShadowTexture");
    matrixId_ = Runtime::ShaderPropertyIds::PropertyToID("_ProjectionMatrix");
  }
  void Execute(PassEvent, PipelineContext& context) override {
    Runtime::Projector* p = projector_.Get();
    if (!p || !p->material()) return;
    // One cull serves both caster and receiver draws, so caster layers are added back even when
    // the projector ignores them. With ignored layers 2 and 3 and casters on layer 2, layer 2 is
    // culled in and layer 3 stays out; DrawReceivers then drops layer 2 again by its own filter.
    const std::uint32_t mask = static_cast<std::uint32_t>(~p->ignoreLayers() | casters_);
    const Runtime::CullingResults results = volume_.Cull(context, *p, mask, true);
    const Runtime::Transform* t = p->transform();
    const Matrix4x4 placement = glm::translate(Matrix4x4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    Runtime::Camera* camera = context.camera.Get();
    Runtime::RenderTextureDesc desc = RenderTextures::GetColorRtDescriptor(context, RtDimensionSize::Full, false);
    // The camera's full-size colour description is reused, but the shadow needs only one channel.
    desc.colorFormat = Runtime::RenderTextureFormat::R8;
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ShadowProject");
    // inverse(placement) takes world to projector space, where the box lies along +z; the scale by
    // -1 turns that to the -z a right-handed projection expects. A point 5 in front of the
    // projector ends up at z = -5.
    cmd->SetViewProjectionMatrices(glm::scale(Matrix4x4(1.0f), Vector3(1, 1, -1)) * glm::inverse(placement),
                                   casterProjection_);
    cmd->GetTemporaryRT(shadowId_, desc);
    // Run before the push below, which binds the temporary by its property id: the texture has to
    // exist by then.
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
    RenderTarget::Instance()->PushColorRt(context, Runtime::TargetId::Property(shadowId_),
                                          RenderBufferAction::ColorOnlyStoreClearColor(),
                                          RenderBufferAction::DepthMemoryless());
    // Opaque casters first, then transparent ones, each with the caster material's pass 0. Only
    // renderers on the caster layers that also carry the SceneObj rendering layer are drawn into
    // the shadow texture.
    for (const auto& [range, sorting] : {std::pair{RenderQueueRange::opaque(), SortingCriteria::CommonOpaque},
                                         std::pair{RenderQueueRange::transparent(), SortingCriteria::CommonTransparent}}) {
      DrawingSettings drawing = Drawing(context, ProjectorTags(), sorting);
      drawing.overrideMaterial = caster_;
      drawing.overrideMaterialPassIndex = 0;
      context.context->DrawRenderers(results, drawing, FilteringSettings(range, casters_, RenderingLayerMask::SceneObj),
                                     "ShadowProjectCasters");
    }
    // Pairs with PushColorRt above. Without it the receivers would be drawn into the shadow
    // texture instead of the target that was bound before.
    RenderTarget::Instance()->Pop(context, false);
    cmd = Runtime::CommandBufferPool::Get("ShadowProject");
    // Puts back the camera's matrices; otherwise the receivers would be drawn from the projector's
    // point of view.
    cmd->SetViewProjectionMatrices(camera->worldToCameraMatrix(), camera->projectionMatrix());
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
    // World to projector space, then to texture space. Worked out on every call because the
    // projector moves, and set before the receiver draw that uses this material.
    p->material()->SetMatrix(matrixId_, textureMatrix_ * glm::inverse(placement));
    DrawReceivers(context, results, *p, "ShadowProjectReceivers");
    // Records which camera's rendering still holds the temporary, for the release in the other
    // Execute.
    holder_ = camera;
  }
  void Execute(ProcessStep step, PipelineContext& context) override {
    // The temporary outlives the pass event and is released when the same camera ends its
    // rendering. If Execute returned early there is no holder, so nothing is released. Clearing
    // the holder first means a repeated end step cannot release it twice.
    if (step != ProcessStep::CamerRenderEnd || !holder_ || holder_.Get() != context.camera.Get()) return;
    holder_.Reset();
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("ShadowProject");
    cmd->ReleaseTemporaryRT(shadowId_);
    Runtime::Graphics::ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "ShadowProject"; }

 private:
  Runtime::Ref<Runtime::Projector> projector_;
  int casters_;
  // Not owned: the material comes from the scene's shadow component and must outlive this feature.
  Runtime::Material* caster_;
  PlainVolume volume_;
  Matrix4x4 textureMatrix_{1.0f}, casterProjection_{1.0f};
  int shadowId_ = 0, matrixId_ = 0;
  Runtime::Ref<Runtime::Camera> holder_;
};

std::unique_ptr<ShadowProject> MakeShadowProject(Scene& s) {
  auto feature = std::make_unique<ShadowProject>();
  feature->SetProjector(s.shadowProjector, Runtime::LayerMask::GetMask({"CastShadow"}), s.shadowComponent->shadowCaster.Get(),
                        RtDimensionSize::Full);
  return feature;
}

std::unique_ptr<IFeature> MakePlainShadowProject(Scene& s) {
  // PlainShadowProject uses the caster mask as given, so the projector's own layer is removed
  // here. A mask of binary 110 with the projector on layer 1 leaves 100.
  const int casters = Runtime::LayerMask::GetMask({"CastShadow"}) & ~(1 << s.shadowProjector->gameObject()->layer());
  return std::make_unique<PlainShadowProject>(s.shadowProjector, casters, s.shadowComponent->shadowCaster.Get());
}

using Row = PlainLayerDraw::Row;
constexpr Row kOpaque{RenderQueueRange::opaque(), SortingCriteria::CommonOpaque};
constexpr Row kTransparent{RenderQueueRange::transparent(), SortingCriteria::CommonTransparent};
// One draw over the whole queue range in transparent order, in contrast to kOpaque followed by
// kTransparent, which makes two draws, each with its own order.
constexpr Row kAll{RenderQueueRange::all(), SortingCriteria::CommonTransparent};

// Registers the feature, timed, for the main camera at its pass event,
// warms up, then times its calls frame after frame.
void Measure(benchmark::State& state, IFeature& feature, PassEvent event) {
  Scene& s = TheScene();
  Bench::MeasureFeature(state, feature, s.main, event, 10, [&] { s.Frame(); });
}

void BM_Outline(benchmark::State& state) {
  Outline feature;
  Measure(state, feature, PassEvent::AfterRenderingOpaques);
}
// Each twin is registered at the same pass event as its feature, so both find the context and
// bound targets at the same point of the frame. The tags, rendering layer bit and rows are the
// whole description of the draw.
void BM_OutlinePlain(benchmark::State& state) {
  PlainLayerDraw feature("Outline", {"Outline", "SRPDefaultUnlit"}, RenderingLayerMask::Outline, {kOpaque, kTransparent});
  Measure(state, feature, PassEvent::AfterRenderingOpaques);
}
void BM_PlanarShadow(benchmark::State& state) {
  PlanarShadow feature;
  Measure(state, feature, PassEvent::AfterRenderingTransparents);
}
void BM_PlanarShadowPlain(benchmark::State& state) {
  PlainLayerDraw feature("PlanarShadow", {"PlanarShadow", "SRPDefaultUnlit"}, RenderingLayerMask::PlanarShadow,
                         {kTransparent});
  Measure(state, feature, PassEvent::AfterRenderingTransparents);
}
void BM_ScenePlanarShadow(benchmark::State& state) {
  ScenePlanarShadow feature;
  Measure(state, feature, PassEvent::AfterRenderingTransparents);
}
void BM_ScenePlanarShadowPlain(benchmark::State& state) {
  PlainLayerDraw feature("ScenePlanarShadow", {"PlanarShadow"}, RenderingLayerMask::PlanarShadow, {kAll});
  Measure(state, feature, PassEvent::AfterRenderingTransparents);
}
void BM_RoleOcclusion(benchmark::State& state) {
  RoleOcclusion feature;
  Measure(state, feature, PassEvent::AfterRenderingOpaques);
}
void BM_RoleOcclusionPlain(benchmark::State& state) {
  PlainLayerDraw feature("RoleOcclusion", {"RoleOcclusion", "SRPDefaultUnlit"}, RenderingLayerMask::RoleOcclusion,
                         {kOpaque, kTransparent});
  Measure(state, feature, PassEvent::AfterRenderingOpaques);
}
void BM_ProjectorEx(benchmark::State& state) {
  // The projector is the scene's shadow projector, borrowed here; its own ShadowProjector
  // component is off, so it does not draw a shadow in the same frame.
  ProjectorEx feature(TheScene().shadowProjector);
  Measure(state, feature, PassEvent::AfterRenderingOpaques);
}
void BM_ProjectorExPlain(benchmark::State& state) {
  PlainProjectorEx feature(TheScene().shadowProjector);
  Measure(state, feature, PassEvent::AfterRenderingOpaques);
}
void BM_ShadowProject(benchmark::State& state) {
  auto feature = MakeShadowProject(TheScene());
  Measure(state, *feature, PassEvent::BeforeRenderingTransparents);
}
void BM_ShadowProjectPlain(benchmark::State& state) {
  auto feature = MakePlainShadowProject(TheScene());
  Measure(state, *feature, PassEvent::BeforeRenderingTransparents);
}

// Each iteration renders a whole frame with the timer paused around the
// feature: a fixed count keeps the run short.
constexpr int kIterations = 10000;

BENCHMARK(BM_Outline)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_OutlinePlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_PlanarShadow)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_PlanarShadowPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ScenePlanarShadow)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ScenePlanarShadowPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_RoleOcclusion)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_RoleOcclusionPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ProjectorEx)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ProjectorExPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ShadowProject)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);
BENCHMARK(BM_ShadowProjectPlain)->Unit(benchmark::kMicrosecond)->Iterations(kIterations);

// Every feature of the family registered at once, as a game would.
int Check() {
  Scene& s = TheScene();
  // From here the scene is no longer the quiet one the benchmarks use: components register their
  // features themselves, and only ProjectorEx is added by hand.
  s.main->gameObject()->GetComponent<OutlineCom>()->SetEnabled(true);
  s.main->gameObject()->GetComponent<ScenePlanarShadowCom>()->SetEnabled(true);
  s.shadowComponent->SetEnabled(true);
  s.main->gameObject()->AddComponent<PlanarShadowCom>();
  s.main->gameObject()->AddComponent<RoleOcclusionCom>();
  ProjectorEx projectorEx(s.shadowProjector);
  Features::Instance().AddFeature(&projectorEx, s.main, PassEvent::AfterRenderingOpaques);
  auto* helper = Runtime::GameObject::Create("Scripts")->AddComponent<DepthMapHelper>();
  helper->OpenDepthMap(true);
  // The level decides how much the device records, so both are tried: zero allocations with
  // tracing off would say nothing about Summary.
  const int levels[] = {static_cast<int>(Runtime::TraceLevel::Off), static_cast<int>(Runtime::TraceLevel::Summary)};
  bool ok = true;
  for (int level : levels) {
    Runtime::RenderDevice::SetLevel(static_cast<Runtime::TraceLevel>(level));
    // The receiver material's write log fills first; then it reuses its records.
    constexpr int kFrames = 30;
    // Each steady frame runs the engine's frame, then the rendering, so work done by components is
    // counted as well as the features' draws.
    const long used = Bench::SteadyAllocations(static_cast<int>(Runtime::Material::kMaxWrites) + 10, kFrames, [&] {
      s.engine.RunFrame();
      s.Frame();
    });
    // The number of features is checked along with the allocations, since a feature that did not
    // run would also allocate nothing. A failure at the first level is kept in ok, but the second
    // level still runs and prints its line.
    const auto ran = Features::Instance().FeaturesRanLastFrame("Main");
    std::printf("allocations in %d steady frames at the %s level with %zu features on the main camera: %ld\n", kFrames,
                level == 0 ? "Off" : "Summary", ran.size(), used);
    // The seven of the family and the project asset's configured draw.
    ok = ok && used == 0 && ran.size() == 8;
  }
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return Bench::Main(argc, argv, Check); }
