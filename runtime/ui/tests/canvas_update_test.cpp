// The UI's drawing model, headless: the canvas update rebuilding dirty
// graphics through modifiers, clipping and culling by rectangular masks,
// stencil masks and their shared materials, canvas groups, hierarchy
// callbacks, and screen points against rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/render/camera.h"
#include "runtime/render/material.h"
#include "runtime/render/particle_system.h"
#include "runtime/tests/test_engine.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_renderer.h"
#include "runtime/ui/canvas_update.h"
#include "runtime/ui/clipping.h"
#include "runtime/ui/graphic_raycaster.h"
#include "runtime/ui/image.h"
#include "runtime/ui/rect_transform.h"
#include "runtime/ui/rect_transform_utility.h"
#include "runtime/ui/vertex_helper.h"

namespace {

using namespace Runtime;
using namespace Runtime::UI;
using RuntimeTest::EngineTest;

// Creates an object with a RectTransform of the given size. The default anchors coincide at the
// parent's centre, so the size delta is the whole size, and a new child sits centred on its
// parent's pivot.
GameObject* UIObject(const char* name, GameObject* parent, Vector2 size = {100, 100}) {
  GameObject* go = GameObject::Create(name);
  go->AddComponent<RectTransform>()->SetSizeDelta(size);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

// Adds the renderer along with the image, because the tests read the rebuilt vertices, material
// and clipping from it.
Image* ImageOn(GameObject* go) {
  go->AddComponent<CanvasRenderer>();
  return go->AddComponent<Image>();
}

// Shifts every vertex right and counts its calls.
class ShiftModifier final : public BaseMeshModifier {
  RUNTIME_OBJECT(ShiftModifier, BaseMeshModifier)
 public:
  ShiftModifier() = default;
  ShiftModifier(const ShiftModifier&) = default;
  int calls = 0;
  // PopulateUIVertex fills a copy, so each vertex has to be written back with SetUIVertex for the
  // shift to reach the mesh.
  void ModifyMesh(VertexHelper& vh) override {
    ++calls;
    UIVertex v;
    for (int i = 0; i < vh.currentVertCount(); ++i) {
      vh.PopulateUIVertex(v, i);
      v.position.x += 1000;
      vh.SetUIVertex(v, i);
    }
  }
};

// Replaces the material while enabled and remembers which one it was offered, so a test can check
// both ends of the exchange. The replacement is a plain pointer that the test sets.
class SwapMaterial final : public MonoBehaviour, public IMaterialModifier {
  RUNTIME_OBJECT(SwapMaterial, MonoBehaviour)
 public:
  SwapMaterial() = default;
  SwapMaterial(const SwapMaterial&) = default;
  Material* replacement = nullptr;
  Material* seen = nullptr;
  Material* GetModifiedMaterial(Material* base) override {
    // Recorded before the enabled check, so it is filled in whichever material is returned.
    seen = base;
    return isActiveAndEnabled() ? replacement : base;
  }
};

// Writes hierarchy callbacks to a log shared by several watchers, which makes their order across
// objects visible. The log pointer is used without a null check, so set it before changing a
// parent or a group.
class ParentWatcher final : public MonoBehaviour {
  RUNTIME_OBJECT(ParentWatcher, MonoBehaviour)
 public:
  ParentWatcher() = default;
  ParentWatcher(const ParentWatcher&) = default;
  std::vector<std::string>* log = nullptr;
  void OnTransformParentChanged() override { log->push_back("parent " + gameObject()->name()); }
  void OnCanvasGroupChanged() override { log->push_back("group " + gameObject()->name()); }
};

// Gives each test a started engine and a root canvas of 1000 by 1000 centred on the origin.
// Objects placed under the root therefore have coordinates that can be worked out by hand.
class CanvasUpdateTest : public EngineTest {
 protected:
  void SetUp() override {
    engine->Start();
    root = UIObject("Root", nullptr, {1000, 1000});
    canvas = root->AddComponent<Canvas>();
  }
  void TearDown() override {
    // Stencil materials are kept in a store shared by the whole process, so it is emptied before
    // the engine goes and the next test doesn't inherit entries.
    StencilMaterial::ClearAll();
    EngineTest::TearDown();
  }
  GameObject* root = nullptr;
  Canvas* canvas = nullptr;
  std::vector<std::string> log;  // outlives the objects, which write to it as they go
};

// Follows one image through a full rebuild, an idle frame and a rebuild with its mesh modifier
// switched off.
TEST_F(CanvasUpdateTest, DirtyGraphicRebuildsThroughEnabledModifiersBeforeTheCamerasRender) {
  Image* image = ImageOn(UIObject("Image", root, {10, 20}));
  auto* shift = image->gameObject()->AddComponent<ShiftModifier>();
  auto* swap = image->gameObject()->AddComponent<SwapMaterial>();
  Material* replacement = New<Material>();
  swap->replacement = replacement;
  engine->RunFrame();
  const CanvasRenderer* cr = image->canvasRenderer();
  ASSERT_EQ(cr->vertices().size(), 6u);  // one quad, two triangles
  // The quad is centred, so 10 by 20 spans -5 to 5 and -10 to 10. Vertex 0 is on the left edge,
  // moved by the modifier to 995, and vertex 1 is on the top edge at y = 10.
  EXPECT_FLOAT_EQ(cr->vertices()[0].position.x, 1000 - 5);
  EXPECT_FLOAT_EQ(cr->vertices()[1].position.y, 10);
  EXPECT_EQ(cr->GetMaterial(), replacement);
  // The image has no material of its own, so the modifier is offered the default one.
  EXPECT_EQ(swap->seen, Graphic::defaultGraphicMaterial());
  EXPECT_FALSE(image->isVerticesDirty());
  // The count is compared with itself later, so the test doesn't depend on how many rebuilds the
  // first frame needed.
  const int calls = shift->calls;

  // Nothing dirty: nothing rebuilds.
  engine->RunFrame();
  EXPECT_EQ(shift->calls, calls);
  EXPECT_EQ(CanvasUpdateRegistry::pendingCount(), 0);

  // A disabled mesh modifier is skipped (and disabling asked for the rebuild).
  shift->SetEnabled(false);
  engine->RunFrame();
  EXPECT_EQ(shift->calls, calls);
  // Back at -5: the rebuild starts from fresh vertices and not from the shifted ones.
  EXPECT_FLOAT_EQ(cr->vertices()[0].position.x, -5);
}

// Needs no engine, as the helper is used here as a plain container.
TEST(VertexHelperTest, QuadsStreamsAndOutOfRangeIndices) {
  VertexHelper vh;
  UIVertex quad[4];
  // The x coordinate holds the corner's number, so the stream shows which corner each entry came
  // from.
  for (int i = 0; i < 4; ++i) quad[i].position = Vector3(static_cast<float>(i), 0, 0);
  vh.AddUIVertexQuad(quad);
  EXPECT_EQ(vh.currentVertCount(), 4);
  EXPECT_EQ(vh.currentIndexCount(), 6);
  std::vector<UIVertex> stream;
  vh.GetUIVertexStream(stream);
  ASSERT_EQ(stream.size(), 6u);
  EXPECT_EQ(stream[3].position.x, 2);  // second triangle starts at the top-right corner
  EXPECT_EQ(stream[5].position.x, 0);

  // Streams in: every three vertices make a triangle; a trailing pair is dropped.
  stream.resize(8);
  VertexHelper fromStream(stream);
  // A stream carries no indices, so corners are not shared: the quad's four vertices come back as
  // six. Of the eight entries passed in, the last two form no triangle.
  EXPECT_EQ(fromStream.currentVertCount(), 6);
  EXPECT_EQ(fromStream.currentIndexCount(), 6);

  UIVertex probe;
  // Set to something other than the default, so that the reset by the out-of-range read below can
  // be seen.
  probe.position = Vector3(9);
  vh.PopulateUIVertex(probe, 99);
  EXPECT_EQ(probe, UIVertex{});
  // Writing to an index outside the mesh changes nothing and adds no vertex.
  vh.SetUIVertex(probe, -1);
  EXPECT_EQ(vh.currentVertCount(), 4);
  vh.Clear();
  EXPECT_EQ(vh.currentVertCount(), 0);
  EXPECT_EQ(vh.currentIndexCount(), 0);
}

TEST_F(CanvasUpdateTest, RectMaskClipsAndCullsItsGraphicsAndLetsGoWhenDisabled) {
  GameObject* maskObject = UIObject("Mask", root, {100, 100});
  auto* mask = maskObject->AddComponent<RectMask2D>();
  mask->SetSoftness({4, 6});
  mask->SetSoftnessMask({1, 2, 3, 4});
  Image* inside = ImageOn(UIObject("Inside", maskObject, {20, 20}));
  Image* outside = ImageOn(UIObject("Outside", maskObject, {20, 20}));
  // The image now spans 490 to 510 in x, well clear of the mask's -50 to 50.
  outside->transform()->SetLocalPosition({500, 0, 0});
  CullStateChangedEvent* event = CullStateChangedEvent::Get();
  std::vector<bool> culls;
  // The listener is attached before the first frame, so it also sees the first change to culled.
  event->AddListener([&](bool culled) { culls.push_back(culled); });
  outside->SetOnCullStateChanged(event);

  engine->RunFrame();
  EXPECT_EQ(mask->clippableCount(), 2);
  const CanvasRenderer* cr = inside->canvasRenderer();
  EXPECT_TRUE(cr->hasRectClipping());
  EXPECT_EQ(cr->clipRect(), Rect::MinMaxRect(-50, -50, 50, 50));
  EXPECT_EQ(cr->clippingSoftness(), Vector2(4, 6));
  EXPECT_EQ(cr->clippingSoftnessMask(), Vector4(1, 2, 3, 4));
  EXPECT_FALSE(cr->cull());
  EXPECT_TRUE(outside->canvasRenderer()->cull());
  // One entry only: the event is set on the outside image alone and fires on a change of state.
  EXPECT_EQ(culls, std::vector<bool>{true});

  // Moving back inside uncull once.
  outside->transform()->SetLocalPosition({0, 0, 0});
  engine->RunFrame();
  EXPECT_FALSE(outside->canvasRenderer()->cull());
  EXPECT_EQ(culls, (std::vector<bool>{true, false}));

  mask->SetEnabled(false);
  // Checked without running a frame: disabling the mask releases its graphics at once.
  EXPECT_EQ(mask->clippableCount(), 0);
  EXPECT_FALSE(cr->hasRectClipping());
  EXPECT_EQ(inside->parentClipMask(), nullptr);
  // The graphic must let go of the event before it is released, or it would keep pointing at one
  // that has been given back.
  outside->SetOnCullStateChanged(nullptr);
  CullStateChangedEvent::Release(event);
  EXPECT_EQ(CullStateChangedEvent::liveCount(), 0);
}

// The nested canvas sorts on its own and stands between mask and image, so the search for a
// clipping mask ends there and the image finds none.
TEST_F(CanvasUpdateTest, NestedSortingCanvasIsNotClippedByTheMaskOutside) {
  GameObject* maskObject = UIObject("Mask", root);
  maskObject->AddComponent<RectMask2D>();
  GameObject* nested = UIObject("Nested", maskObject);
  nested->AddComponent<Canvas>()->SetOverrideSorting(true);
  Image* image = ImageOn(UIObject("Image", nested));
  engine->RunFrame();
  EXPECT_EQ(image->parentClipMask(), nullptr);
}

TEST_F(CanvasUpdateTest, StencilMaskSharesOneMaterialPerSettingsAndFreesItWhenItGoes) {
  GameObject* maskObject = UIObject("Mask", root);
  ImageOn(maskObject);
  auto* mask = maskObject->AddComponent<Mask>();
  Image* a = ImageOn(UIObject("A", maskObject));
  Image* b = ImageOn(UIObject("B", maskObject));
  // Taken after the components are added but before the first rebuild, so the difference counts
  // just the materials this mask brings in.
  const int baseline = StencilMaterial::count();
  engine->RunFrame();
  Material* masked = a->canvasRenderer()->GetMaterial();
  ASSERT_NE(masked, Graphic::defaultGraphicMaterial());
  // Both children ask for the same stencil settings on the same base material, so they get one
  // shared instance.
  EXPECT_EQ(b->canvasRenderer()->GetMaterial(), masked);
  // Children draw only where the stencil equals 1, while the mask's own material below writes with
  // Replace.
  EXPECT_EQ(masked->GetInt("_StencilComp"), static_cast<int>(CompareFunction::Equal));
  EXPECT_EQ(masked->GetInt("_Stencil"), 1);
  Material* writer = maskObject->GetComponent<CanvasRenderer>()->GetMaterial();
  EXPECT_EQ(writer->GetInt("_StencilOp"), static_cast<int>(StencilOp::Replace));
  EXPECT_EQ(maskObject->GetComponent<CanvasRenderer>()->popMaterialCount(), 1);
  // Mask, un-mask and the children's test material.
  EXPECT_EQ(StencilMaterial::count(), baseline + 3);

  // The Ref doesn't keep the material alive. It reads null once the last user has given the
  // material back and it has been destroyed, which the end of the test checks.
  Ref<Material> watch(masked);
  mask->SetEnabled(false);
  engine->RunFrame();
  EXPECT_EQ(a->canvasRenderer()->GetMaterial(), Graphic::defaultGraphicMaterial());
  EXPECT_EQ(StencilMaterial::count(), baseline);
  EXPECT_EQ(watch.Get(), nullptr);
}

TEST_F(CanvasUpdateTest, CanvasGroupAlphaCombinesAndTellsTheSubtree) {
  GameObject* outer = UIObject("Outer", root);
  GameObject* inner = UIObject("Inner", outer);
  GameObject* leaf = UIObject("Leaf", inner);
  leaf->AddComponent<ParentWatcher>()->log = &log;
  inner->AddComponent<ParentWatcher>()->log = &log;
  auto* outerGroup = outer->AddComponent<CanvasGroup>();
  auto* innerGroup = inner->AddComponent<CanvasGroup>();
  // Adding the groups may already have sent callbacks, so the log starts empty here and holds only
  // what the setters cause.
  log.clear();
  outerGroup->SetAlpha(0.5f);
  innerGroup->SetAlpha(0.5f);
  // The alphas multiply up the chain: 0.5 * 0.5 = 0.25. Once the inner group ignores its parents,
  // its own 0.5 is all that counts.
  EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(leaf), 0.25f);
  innerGroup->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(CanvasGroup::CombinedAlpha(leaf), 0.5f);
  // Three setter calls, each telling Inner and then Leaf. A change on the outer group reaches the
  // same two watchers as one on the inner group.
  EXPECT_EQ(log, (std::vector<std::string>{"group Inner", "group Leaf", "group Inner", "group Leaf", "group Inner",
                                           "group Leaf"}));
  outerGroup->SetBlocksRaycasts(false);
  EXPECT_TRUE(CanvasGroup::BlocksRaycasts(leaf));  // the inner group ignores the outer one
  innerGroup->SetIgnoreParentGroups(false);
  // With the outer group counted again, its false is enough to let rays through, although the
  // inner group still blocks.
  EXPECT_FALSE(CanvasGroup::BlocksRaycasts(leaf));
}

TEST_F(CanvasUpdateTest, ParentChangeTellsTheMovedSubtreeAndParentsListNearestFirst) {
  GameObject* a = UIObject("A", root);
  GameObject* b = UIObject("B", nullptr);
  GameObject* child = UIObject("Child", b);
  GameObject* inactive = UIObject("Off", child);
  // Switched off before the move, to show that an inactive object gets no callback.
  inactive->SetActive(false);
  b->AddComponent<ParentWatcher>()->log = &log;
  child->AddComponent<ParentWatcher>()->log = &log;
  inactive->AddComponent<ParentWatcher>()->log = &log;
  b->transform()->SetParent(a->transform(), false);
  // The moved object hears first and its child after it.
  EXPECT_EQ(log, (std::vector<std::string>{"parent B", "parent Child"}));

  a->AddComponent<Canvas>();
  a->SetActive(false);
  std::vector<Canvas*> canvases;
  child->GetComponentsInParent(canvases);
  // The canvas on the inactive object is passed over unless inactive ones are asked for, so only
  // the root's is found.
  EXPECT_EQ(canvases, std::vector<Canvas*>{canvas});
  canvases.clear();
  child->GetComponentsInParent(canvases, true);
  ASSERT_EQ(canvases.size(), 2u);
  EXPECT_EQ(canvases[0]->gameObject(), a);  // nearest first
  EXPECT_EQ(canvases[1], canvas);
}

TEST_F(CanvasUpdateTest, ScreenPointsMeetRectanglesForOverlayAndCamera) {
  GameObject* panel = UIObject("Panel", nullptr, {200, 100});
  // The panel has no parent and a centre pivot, so it covers x from 300 to 500 and y from 250 to
  // 350. The point (450, 340) is inside and (520, 300) is 20 past the right edge.
  panel->transform()->SetPosition({400, 300, 0});
  auto* rt = panel->GetComponent<RectTransform>();
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {450, 340}, nullptr));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {520, 300}, nullptr));
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {410, 290}, nullptr, local));
  EXPECT_NEAR(local.x, 10, 1e-3);
  EXPECT_NEAR(local.y, -10, 1e-3);

  GameObject* camObject = GameObject::Create("Cam");
  auto* cam = camObject->AddComponent<Camera>();
  // The camera looks along +z from 500 units in front of the panel. The panel's centre therefore
  // lands mid-screen, and the z of the screen point is the distance 500.
  camObject->transform()->SetPosition({400, 300, -500});
  const Vector3 screen = cam->WorldToScreenPoint({400, 300, 0});
  EXPECT_NEAR(screen.x, Screen::width / 2.0f, 1e-2);
  EXPECT_NEAR(screen.y, Screen::height / 2.0f, 1e-2);
  EXPECT_NEAR(screen.z, 500, 1e-2);
  // An offset that differs in x and y, so swapped or mirrored axes would not survive the round
  // trip.
  const Vector3 back = cam->ScreenToWorldPoint({screen.x + 37, screen.y - 12, 500});
  const Vector3 again = cam->WorldToScreenPoint(back);
  EXPECT_NEAR(again.x, screen.x + 37, 1e-2);
  EXPECT_NEAR(again.y, screen.y - 12, 1e-2);
  Vector3 hit;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, {screen.x, screen.y}, cam, hit));
  EXPECT_NEAR(hit.x, 400, 1e-2);
  EXPECT_NEAR(hit.z, 0, 1e-2);
  // Behind the camera: no hit.
  camObject->transform()->SetPosition({400, 300, 500});
  EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, {screen.x, screen.y}, cam, hit));
}

TEST_F(CanvasUpdateTest, RaycasterFindsTopmostTargetsSkippingGroupsThatLetRaysThrough) {
  auto* raycaster = root->AddComponent<GraphicRaycaster>();
  Image* back = ImageOn(UIObject("Back", root, {100, 100}));
  Image* front = ImageOn(UIObject("Front", root, {100, 100}));
  Image* off = ImageOn(UIObject("NoTarget", root, {100, 100}));
  off->SetRaycastTarget(false);
  std::vector<Graphic*> hits;
  raycaster->Raycast({10, 10}, hits);
  // All three images overlap at the point. The later sibling is drawn on top and so comes first,
  // and the one that is no raycast target is left out.
  EXPECT_EQ(hits, (std::vector<Graphic*>{front, back}));
  front->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
  raycaster->Raycast({10, 10}, hits);
  // The same vector is passed again without clearing, so this also shows that a raycast replaces
  // the earlier hits.
  EXPECT_EQ(hits, (std::vector<Graphic*>{back}));
  // The images reach only to x = 50, so 80 misses them.
  raycaster->Raycast({80, 10}, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(CanvasUpdateTest, ParticleSimulateAccumulatesUnlessRestarted) {
  GameObject* go = GameObject::Create("Fx");
  auto* ps = go->AddComponent<ParticleSystem>();
  auto* child = UIObject("Child", go)->AddComponent<ParticleSystem>();
  // Neither call restarts or includes children, so the times add up to 0.5 + 0.25 = 0.75 and the
  // child stays at 0.
  ps->Simulate(0.5f, false, false);
  ps->Simulate(0.25f, false, false);
  EXPECT_FLOAT_EQ(ps->time(), 0.75f);
  EXPECT_FLOAT_EQ(child->time(), 0.0f);
  EXPECT_TRUE(ps->isPaused());
  // The restart drops the 0.75 gathered so far, leaving just 0.1, and this time the child is
  // advanced as well.
  ps->Simulate(0.1f, true, true);
  EXPECT_FLOAT_EQ(ps->time(), 0.1f);
  EXPECT_FLOAT_EQ(child->time(), 0.1f);
}

}  // namespace
