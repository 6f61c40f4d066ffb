// Culling against planes and light ranges, and the draw lists built from
// the visible renderers: which renderers and passes are drawn, in what order.
#include <gtest/gtest.h>

#include "runtime/scene/game_object.h"
#include "runtime/log.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/tests/render_fixture.h"
#include "runtime/scene/transform.h"

namespace {

using namespace Runtime;

// The helpers put objects into the scene, where Cull finds them without being handed a list. Tests
// then compare object names, so names should be unique within a test.
class CullingTest : public RenderTest::RenderFixture {
 protected:
  // A box of `size` at `position`, drawn with `materials`.
  MeshRenderer* MakeRenderer(const std::string& name, Vector3 position, std::vector<Material*> materials = {},
                             int layer = 0, Vector3 size = Vector3(1.0f)) {
    auto* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    // Bounds are set by hand and do not come from a mesh. Culling and distance sorting go by them,
    // so they are centred on the same position as the transform.
    r->SetBounds(Bounds::FromCenterSize(position, size));
    r->SetSharedMaterials(materials);
    return r;
  }
  Light* MakeLight(const std::string& name, LightType type, Vector3 position, float range = 10.0f) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* light = go->AddComponent<Light>();
    light->SetType(type);
    // The range is set for directional lights too, though it plays no part in whether they are
    // visible.
    light->SetRange(range);
    return light;
  }
  // A shader whose passes carry these "LightMode" tags ("" = no tag).
  Shader* MakeShader(const std::string& name, std::vector<std::string> tags, int queue = 2000) {
    auto* shader = New<Shader>(name);
    for (const std::string& tag : tags) {
      // An empty tag makes a pass with no LightMode entry at all, which draw lists match under
      // SRPDefaultUnlit.
      ShaderPass pass{tag.empty() ? "Untagged" : tag, {}};
      if (!tag.empty()) pass.tags.push_back({"LightMode", tag});
      shader->AddPass(pass);
    }
    shader->SetRenderQueue(queue);
    return shader;
  }
  Material* MakeMaterial(const std::string& name, Shader* shader, int queue = -1) {
    auto* material = New<Material>(shader);
    material->SetName(name);
    // With -1 the material's own queue is left unset and the shader's counts: glass below is drawn
    // as transparent only because its shader says 3000.
    if (queue >= 0) material->SetRenderQueue(queue);
    return material;
  }
  // Four planes boxing -10..10 on x and y, all z let through.
  static CullingParameters Box(float half = 10.0f) {
    CullingParameters p;
    // A plane is a normal and a distance, and a point is inside when dot(normal, point) + distance
    // is not negative. Here that is x + 10 >= 0, and the next plane gives 10 - x >= 0.
    p.SetCullingPlane(0, {Vector3(1, 0, 0), half});
    p.SetCullingPlane(1, {Vector3(-1, 0, 0), half});
    p.SetCullingPlane(2, {Vector3(0, 1, 0), half});
    p.SetCullingPlane(3, {Vector3(0, -1, 0), half});
    // Only the first cullingPlaneCount planes are tested, so planes that are set but not counted
    // have no effect.
    p.cullingPlaneCount = 4;
    p.cullingOptions = CullingOptions::NeedsLighting;
    return p;
  }
  // Sorted, so tests do not depend on the order of the visible list. Every ref is dereferenced, so
  // none of the renderers may have been destroyed since the cull.
  static std::vector<std::string> Names(std::span<const Ref<Renderer>> renderers) {
    std::vector<std::string> names;
    for (const Ref<Renderer>& r : renderers) names.push_back(r->gameObject()->name());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Left unsorted on purpose: light indices refer to this order, so tests check it as it is.
  static std::vector<std::string> LightNames(std::span<const VisibleLight> lights) {
    std::vector<std::string> names;
    for (const VisibleLight& l : lights) names.push_back(l.light->gameObject()->name());
    return names;
  }
};

TEST_F(CullingTest, RenderersInsideOrStraddlingThePlanesAreVisibleAndOthersNot) {
  MakeRenderer("inside", {0, 0, 0});
  // A unit box at 10.2 spans 9.7 to 10.7 and so crosses the plane at 10, while the one at 12
  // starts at 11.5 and is wholly outside.
  MakeRenderer("straddling", {10.2f, 0, 0});
  MakeRenderer("outside", {12, 0, 0});
  MakeRenderer("corner-outside", {11, 11, 0});
  MakeRenderer("far-z", {0, 0, 500});  // no near/far planes given
  MakeRenderer("layer-5", {0, 0, 0}, {}, 5);
  MakeRenderer("disabled", {0, 0, 0})->SetEnabled(false);
  MakeRenderer("inactive", {0, 0, 0})->gameObject()->SetActive(false);
  // Destroy leaves the object pending, yet it must already be missing from the cull, just like the
  // one destroyed at once.
  Object::Destroy(MakeRenderer("destroyed-pending", {0, 0, 0}));
  Object::DestroyImmediate(MakeRenderer("destroyed", {0, 0, 0}));

  RenderContext context;
  CullingParameters p = Box();
  p.cullingMask = ~(1u << 5);
  const CullingResults results = context.Cull(p);
  EXPECT_EQ(Names(results.visibleRenderers()),
            (std::vector<std::string>{"far-z", "inside", "straddling"}));

  p.cullingMask = 0xffffffffu;
  // The other three planes are still set but no longer counted. Boxes beyond x = 10 or y = 10 come
  // back, while disabled, inactive and destroyed renderers stay out.
  p.cullingPlaneCount = 1;  // only x >= -10 counts now
  EXPECT_EQ(Names(context.Cull(p).visibleRenderers()),
            (std::vector<std::string>{"corner-outside", "far-z", "inside", "layer-5", "outside", "straddling"}));
  // Each Cull call leaves one line of its own, even with the same context and parameters.
  EXPECT_EQ(TraceReader(RenderDevice::currentFrame()).Lines(TraceKind::Cull),
            (std::vector<std::string>{"renderers 3 lights 0", "renderers 6 lights 0"}));
}

TEST_F(CullingTest, LightsNeedTheLightingOptionAndNonDirectionalOnesTheirRangeSphereInside) {
  MakeLight("sun", LightType::Directional, {1000, 0, 0});
  MakeLight("near-point", LightType::Point, {0, 0, 0});
  // The sphere reaches from 15 down to 9.5, just inside the plane at 10. The far point stops at 20
  // and the far spot at 11, so both are out.
  MakeLight("edge-point", LightType::Point, {15, 0, 0}, 5.5f);
  MakeLight("far-point", LightType::Point, {25, 0, 0}, 5.0f);
  MakeLight("far-spot", LightType::Spot, {0, 30, 0}, 19.0f);
  MakeLight("off", LightType::Point, {0, 0, 0})->SetEnabled(false);

  RenderContext context;
  CullingParameters p = Box();
  const CullingResults results = context.Cull(p);
  EXPECT_EQ(LightNames(results.visibleLights()), (std::vector<std::string>{"sun", "near-point", "edge-point"}));
  EXPECT_EQ(results.visibleLights()[0].lightType, LightType::Directional);
  // Column 3 of the matrix holds the translation, here the light's position with w = 1.
  EXPECT_EQ(results.visibleLights()[2].localToWorldMatrix[3], Vector4(15, 0, 0, 1));
  // The map starts as the identity, each visible light mapped to its own index.
  EXPECT_EQ(std::vector<int>(results.GetLightIndexMap().begin(), results.GetLightIndexMap().end()),
            (std::vector<int>{0, 1, 2}));

  p.cullingOptions = CullingOptions::None;
  EXPECT_TRUE(context.Cull(p).visibleLights().empty());
}

TEST_F(CullingTest, TheLightIndexMapIsSetBackOnlyWithOneEntryPerVisibleLight) {
  MakeLight("a", LightType::Directional, {});
  MakeLight("b", LightType::Point, {});
  RenderContext context;
  const CullingResults results = context.Cull(Box());
  const int map[] = {-1, 0};
  // The results object is const, but the map it refers to can still be written, and -1 is accepted
  // as an entry.
  results.SetLightIndexMap(map);
  EXPECT_EQ(results.GetLightIndexMap()[0], -1);
  EXPECT_EQ(results.GetLightIndexMap()[1], 0);

  LogCapture log;
  const int wrong[] = {0, 1, 2};
  results.SetLightIndexMap(wrong);
  // The refused map starts with 0, so reading -1 here shows that nothing was copied before the
  // refusal.
  EXPECT_EQ(results.GetLightIndexMap()[0], -1);
  EXPECT_TRUE(log.Has(LogType::Error, "[CullingResults] SetLightIndexMap refused: 3 entries for 2 visible lights"));
}

TEST_F(CullingTest, ACameraCullsWithItsFrustumMaskAndOptionsUnlessItCannot) {
  auto* go = GameObject::Create("Main");
  auto* camera = go->AddComponent<Camera>();
  camera->SetCullingMask(1 << 3);
  CullingParameters p;
  ASSERT_TRUE(camera->TryGetCullingParameters(p));
  EXPECT_EQ(p.cullingPlaneCount, 6);
  EXPECT_EQ(p.cullingMask, 1u << 3);
  EXPECT_TRUE(HasOption(p.cullingOptions, CullingOptions::NeedsLighting));
  EXPECT_TRUE(HasOption(p.cullingOptions, CullingOptions::OcclusionCull));
  // The view matrix is applied first, then the projection, as column vectors are multiplied from
  // the right.
  EXPECT_EQ(p.cullingMatrix, camera->projectionMatrix() * camera->worldToCameraMatrix());

  // A set culling matrix replaces the camera's until reset.
  const Matrix4x4 narrow = glm::orthoRH_NO(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
  camera->SetCullingMatrix(narrow);
  ASSERT_TRUE(camera->TryGetCullingParameters(p));
  EXPECT_EQ(p.cullingMatrix, narrow);
  camera->ResetCullingMatrix();
  // After the reset the matrix is again computed from the camera and no longer the one that was
  // set.
  EXPECT_EQ(camera->cullingMatrix(), camera->projectionMatrix() * camera->worldToCameraMatrix());

  camera->SetEnabled(false);
  EXPECT_FALSE(camera->TryGetCullingParameters(p));
}

// The draw-list selection: pass tags x queue ranges x layers x
// rendering-layer bits x forced-off renderers x override material.
TEST_F(CullingTest, DrawRenderersSelectsAndSortsTheDrawsOfTheVisibleRenderers) {
  // Pass indices follow this order: 0 is Forward, 1 has no tag and 2 is DepthOnly. The expected
  // strings below name passes by these numbers.
  Shader* lit = MakeShader("Lit", {"Forward", "", "DepthOnly"});
  Shader* unlit = MakeShader("Unlit", {""}, 3000);
  // Forward is the second pass here, so F is expected as outlined#1 and not #0.
  Shader* outline = MakeShader("Outlined", {"Outline", "Forward"}, 3000);
  Material* opaque = MakeMaterial("opaque", lit);
  // 2450 is still in the opaque range but sorts after 2000, so B comes behind A and C although it
  // is nearest.
  Material* cutout = MakeMaterial("cutout", lit, 2450);
  Material* glass = MakeMaterial("glass", unlit);
  Material* outlined = MakeMaterial("outlined", outline);
  Material* depth = MakeMaterial("depth", MakeShader("Depth", {"DepthOnly", "Other"}));
  glass->EnableKeyword("_FADE");

  // Squared distances from the origin: A 25, B 4, C 64, D 9, E 16, F 36.
  MakeRenderer("A", {0, 0, 5}, {opaque});
  // Two materials make two slots, one opaque and one transparent, so B can appear in both kinds of
  // list.
  MakeRenderer("B", {0, 0, 2}, {cutout, glass});
  MakeRenderer("C", {0, 0, 8}, {opaque}, 1)->SetRenderingLayerMask(2);
  // D is visible to the cull but appears in no expected list, as a renderer forced off is dropped
  // when draws are selected.
  MakeRenderer("D", {0, 0, 3}, {opaque})->SetForceRenderingOff(true);
  MakeRenderer("E", {0, 0, 4}, {glass})->SetRenderingLayerMask(0x80);
  MakeRenderer("F", {0, 0, 6}, {outlined});
  // An empty material slot gives no draw and must not crash the selection.
  MakeRenderer("no-material", {0, 0, 1}, {nullptr});

  struct Case {
    const char* name;
    std::vector<const char*> passes;
    RenderQueueRange range;
    int layerMask;
    std::uint32_t renderingLayerMask;
    SortingCriteria criteria;
    bool override;
    std::vector<std::string> expected;  // "renderer#slot tag material#pass"
  };
  // Renderers without a mask of their own drop out for 0x80, 0x82 and 0x100, so their default
  // shares no bit with those. In the override case a renderer needs a Forward pass in its own
  // material, which leaves out E. The order still follows the original queues: A and C at 2000, B
  // at 2450, F at 3000. By distance alone B would come first.
  const Case cases[] = {
      {"opaque forward", {"Forward"}, RenderQueueRange::opaque(), -1, 0xffffffffu, SortingCriteria::CommonOpaque, false,
       {"A#0 Forward opaque#0", "C#0 Forward opaque#0", "B#0 Forward cutout#0"}},
      {"transparent back to front", {"SRPDefaultUnlit", "Forward"}, RenderQueueRange::transparent(), -1, 0xffffffffu,
       SortingCriteria::CommonTransparent, false,
       {"F#0 Forward outlined#1", "E#0 SRPDefaultUnlit glass#0 _FADE", "B#1 SRPDefaultUnlit glass#0 _FADE"}},
      {"layer 1 only", {"Forward"}, RenderQueueRange::all(), 1 << 1, 0xffffffffu, SortingCriteria::None, false,
       {"C#0 Forward opaque#0"}},
      {"rendering bit 0x80", {"SRPDefaultUnlit"}, RenderQueueRange::all(), -1, 0x80, SortingCriteria::None, false,
       {"E#0 SRPDefaultUnlit glass#0 _FADE"}},
      {"rendering bits 0x82, untagged passes", {"SRPDefaultUnlit"}, RenderQueueRange::all(), -1, 0x82,
       SortingCriteria::None, false, {"C#0 SRPDefaultUnlit opaque#1", "E#0 SRPDefaultUnlit glass#0 _FADE"}},
      {"no common rendering bit", {"Forward"}, RenderQueueRange::all(), -1, 0x100, SortingCriteria::None, false, {}},
      {"two tags draw both passes", {"Forward", "SRPDefaultUnlit"}, RenderQueueRange::opaque(), -1, 0xffffffffu,
       SortingCriteria::RenderQueue, false,
       {"A#0 Forward opaque#0", "A#0 SRPDefaultUnlit opaque#1", "C#0 Forward opaque#0",
        "C#0 SRPDefaultUnlit opaque#1", "B#0 Forward cutout#0", "B#0 SRPDefaultUnlit cutout#1"}},
      {"override for matching renderers", {"Forward"}, RenderQueueRange::all(), -1, 0xffffffffu,
       SortingCriteria::CommonOpaque, true,
       {"A#0 Forward depth#1", "C#0 Forward depth#1", "B#0 Forward depth#1", "F#0 Forward depth#1"}},
      {"a tag no shader has", {"ShadowCaster"}, RenderQueueRange::all(), -1, 0xffffffffu, SortingCriteria::None,
       false, {}},
  };
  Camera* camera = GameObject::Create("Main")->AddComponent<Camera>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A frame for each case, so that lastFrame holds only the draws of that case.
    RenderDevice::BeginFrame(1);
    RenderDevice::BeginCamera(camera);
    RenderContext context;
    CullingParameters everything;  // no planes: every enabled renderer
    const CullingResults results = context.Cull(everything);
    SortingSettings sorting(camera);
    sorting.criteria = c.criteria;
    DrawingSettings drawing(ShaderTagId(c.passes[0]), sorting);
    // The constructor takes the first tag as index 0, so the remaining ones start at 1.
    for (std::size_t i = 1; i < c.passes.size(); ++i) drawing.SetShaderPassName(static_cast<int>(i), ShaderTagId(c.passes[i]));
    if (c.override) {
      drawing.overrideMaterial = depth;
      // Pass 1 of the depth material is Other, whose tag was not requested. The expected depth#1
      // shows that the index picks the pass directly, without matching its tag.
      drawing.overrideMaterialPassIndex = 1;
    }
    FilteringSettings filtering(c.range, c.layerMask, c.renderingLayerMask);
    context.DrawRenderers(results, drawing, filtering, "Case");
    context.Submit();
    RenderDevice::EndCamera(camera);
    // The finished frame is read through lastFrame, so the camera and the frame are closed before
    // the checks.
    RenderDevice::EndFrame({});

    std::vector<std::string> drawn;
    for (const TraceReader::Draw& d : TraceReader(RenderDevice::lastFrame()).DrawsIn("Main", "Case"))
      drawn.push_back(d.renderer + "#" + std::to_string(d.slot) + " " + d.passTag + " " + d.material + "#" +
                      std::to_string(d.pass) + (d.keywords.empty() ? "" : " " + d.keywords));
    EXPECT_EQ(drawn, c.expected);
    // The back buffer's history gets one entry with the number of draws, such as +Main:Case[3] for
    // the first case. A list with no draws leaves no entry.
    EXPECT_EQ(TraceReader(RenderDevice::lastFrame()).BackBuffer(),
              c.expected.empty() ? "" : "+Main:Case[" + std::to_string(c.expected.size()) + "]");
  }
}

TEST_F(CullingTest, ADrawListIsRecordedAtSubmitWithTheValuesOfThatTime) {
  Material* opaque = MakeMaterial("opaque", MakeShader("Lit", {"Forward"}));
  MeshRenderer* a = MakeRenderer("A", {0, 0, 5}, {opaque});
  Camera* camera = GameObject::Create("Main")->AddComponent<Camera>();
  RenderDevice::BeginFrame(1);
  RenderDevice::BeginCamera(camera);
  RenderContext context;
  CommandBuffer cmd("Opaques");
  cmd.ClearRenderTarget(true, true, Color{0, 0, 0, 1});
  context.ExecuteCommandBuffer(cmd);
  context.DrawRenderers(context.Cull({}), DrawingSettings(ShaderTagId("Forward"), SortingSettings(camera)),
                        FilteringSettings(RenderQueueRange::all()));
  // Both changes come after DrawRenderers but before Submit. Finding _LATE and A2 in the record
  // shows that keywords and names are read at Submit.
  opaque->EnableKeyword("_LATE");
  a->gameObject()->SetName("A2");
  EXPECT_EQ(RenderDevice::currentFrame().Count(TraceKind::Draw), 0);
  context.Submit();
  RenderDevice::EndCamera(camera);
  RenderDevice::EndFrame({});
  const TraceReader reader(RenderDevice::lastFrame());
  // Unnamed, the list takes the name of the buffer executed before it.
  ASSERT_EQ(reader.DrawsIn("Main", "Opaques").size(), 1u);
  EXPECT_EQ(reader.DrawsIn("Main", "Opaques")[0].renderer, "A2");
  EXPECT_EQ(reader.DrawsIn("Main", "Opaques")[0].keywords, "_LATE");
  EXPECT_EQ(reader.BackBuffer(), "clear(0,0,0,1)+Main:Opaques[1]");
  // The line gives the number of draws, the queue range, the sort criteria as a number and the two
  // masks. The sort is 0 because no criteria were set, and both masks default to all bits.
  EXPECT_EQ(reader.Lines(TraceKind::Draw), (std::vector<std::string>{"1 all sort 0 layers 0xffffffff rendering 0xffffffff"}));
  EXPECT_NE(RenderDevice::lastFrame().Text().find("  [Main] Opaques: DRAW 1 all sort 0 layers 0xffffffff rendering "
                                                  "0xffffffff\n      A2 #0 Forward opaque#0 _LATE\n"),
            std::string::npos);
}

// The visible list is kept for the frame; what changes between the cull
// and the draw list still counts, and a renderer destroyed in between is
// left out (or reads "<gone>" when the list was already built).
TEST_F(CullingTest, ChangesAfterTheCullReachTheDrawListAndDestroyedRenderersDropOut) {
  Material* opaque = MakeMaterial("opaque", MakeShader("Lit", {"Forward"}));
  MakeRenderer("A", {0, 0, 5}, {opaque});
  MeshRenderer* b = MakeRenderer("B", {0, 0, 2}, {opaque});
  MeshRenderer* c = MakeRenderer("C", {0, 0, 3}, {opaque});
  MeshRenderer* d = MakeRenderer("D", {0, 0, 4}, {opaque});
  Camera* camera = GameObject::Create("Main")->AddComponent<Camera>();
  RenderDevice::BeginFrame(1);
  RenderDevice::BeginCamera(camera);
  RenderContext context;
  const CullingResults results = context.Cull({});
  // C passed the cull, which had no layer limit, so only the filter of the draw list can drop it.
  c->gameObject()->SetLayer(1);                         // out of the filter's layers now
  // Only the bounds move, not the transform. D's squared distance goes from 16 to 81, so it now
  // sorts behind A at 25; with the old bounds it would come first.
  d->SetBounds(Bounds::FromCenterSize({0, 0, 9}, Vector3(1.0f)));  // now the farthest
  // Destroyed after the cull but before the list is built, so B leaves no entry at all.
  Object::DestroyImmediate(b->gameObject());
  SortingSettings sorting(camera);
  sorting.criteria = SortingCriteria::CommonOpaque;
  context.DrawRenderers(results, DrawingSettings(ShaderTagId("Forward"), sorting),
                        FilteringSettings(RenderQueueRange::all(), 1 << 0), "Case");
  // The list already holds D, so its entry stays in place and is recorded as <gone> at Submit.
  Object::DestroyImmediate(d->gameObject());
  context.Submit();
  RenderDevice::EndCamera(camera);
  RenderDevice::EndFrame({});
  std::vector<std::string> drawn;
  for (const TraceReader::Draw& draw : TraceReader(RenderDevice::lastFrame()).DrawsIn("Main", "Case"))
    drawn.push_back(draw.renderer);
  EXPECT_EQ(drawn, (std::vector<std::string>{"A", "<gone>"}));
  std::size_t gone = 0;
  // A ref to a destroyed renderer tests false. The visible list keeps its four entries, and the
  // empty ones are B and D, so code that walks it must check each ref first.
  for (const Ref<Renderer>& r : results.visibleRenderers()) gone += r ? 0 : 1;
  EXPECT_EQ(results.visibleRenderers().size(), 4u);
  EXPECT_EQ(gone, 2u);
}

}  // namespace
