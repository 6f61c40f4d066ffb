/*
 * Checks the engine helper functions for transforms, components, colours, curves, textures and
 * meshes, and the constraint components, against values worked out by hand. Tests on EngineTest
 * build small object trees with Node and work inside that fixture's engine, while the plain TESTs
 * need values alone. Most helpers are called and checked directly, but the constraints take effect
 * when a frame is run. Several tests end with null input, which is expected to give a null, false
 * or zero result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/extensions/component_extensions.h"
#include "core/extensions/constraints.h"
#include "core/extensions/curve_extensions.h"
#include "core/extensions/transform_extensions.h"
#include "core/extensions/value_extensions.h"
#include "runtime/tests/test_engine.h"

namespace {

using namespace Runtime;
using RuntimeTest::EngineTest;
using VT = Vantor::TransformExtensions;

// Compares by component with a tolerance, since values that went through rotations or parent
// transforms come back with rounding errors.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Builds one object, by default without a parent. Children line up in the order of creation, and
// the search tests below depend on that order.
Transform* Node(const char* name, Transform* parent = nullptr) {
  Transform* t = GameObject::Create(name)->transform();
  if (parent) t->SetParent(parent, false);
  return t;
}

// A component without behaviour of its own, used to test adding and finding.
class Marker : public MonoBehaviour {
  RUNTIME_OBJECT(Marker, MonoBehaviour)
 public:
  Marker() = default;
};

TEST_F(EngineTest, FindHardFollowsDirectChildrenOnly) {
  Transform* root = Node("root");
  Transform* a = Node("a", root);
  Transform* deep = Node("x", a);
  Node("b", deep);
  Transform* empty = Node("", a);
  Transform* c = Node("c", empty);
  // An empty path means the root itself, whereas an empty segment inside a path is compared as a
  // name. That is why the trailing slash in "a/" leads to the unnamed child.
  EXPECT_EQ(VT::FindHard(root, ""), root);
  EXPECT_EQ(VT::FindHard(root, "a/x"), deep);
  EXPECT_EQ(VT::FindHard(root, "a/b"), nullptr);  // b is deeper than a's children
  EXPECT_EQ(VT::FindHard(root, "a//c"), c);       // the empty segment meets the unnamed child
  EXPECT_EQ(VT::FindHard(root, "a/"), empty);
  EXPECT_EQ(VT::FindHard(root, "missing"), nullptr);
  EXPECT_EQ(VT::FindHard(nullptr, "a"), nullptr);
}

TEST_F(EngineTest, FindByNameOrders) {
  Transform* root = Node("root");
  Node("first", root);
  Transform* second = Node("second", root);
  Transform* inner = Node("x", Node("mid", second));
  Transform* third = Node("x", root);
  // Depth first: the x inside the second child's subtree comes before the third child.
  EXPECT_EQ(VT::FindByName(root, "x"), inner);
  EXPECT_EQ(VT::FindByName(root, "root"), root);
  // Further names are alternatives: nothing is called nope, so the result comes from a name that
  // does exist.
  EXPECT_EQ(VT::FindByName(root, "nope", "second"), second);
  EXPECT_EQ(VT::FindByName(root, "nope", "nah", "x"), inner);
  inner->gameObject()->SetActive(false);
  EXPECT_EQ(VT::FindByName(root, "x"), inner);  // inactive ones are searched too

  // The list form: the list's order decides, and inactive objects are skipped.
  Transform* a = Node("a", root);
  // Moves a to the front so that hierarchy order would favour it. Getting b back then shows that
  // the order of the names decides.
  a->SetAsFirstSibling();
  Transform* b = Node("b", root);
  const std::vector<std::string> names = {"b", "a"};
  EXPECT_EQ(VT::FindByName(root, names), b);
  const std::vector<std::string> xs = {"x"};
  // The inner x was switched off above and is passed over here, which leaves the third child.
  EXPECT_EQ(VT::FindByName(root, xs), third);
  // Switching off the root makes everything below it inactive in the hierarchy, so the third x no
  // longer counts either.
  root->gameObject()->SetActive(false);
  EXPECT_EQ(VT::FindByName(root, xs), nullptr);
}

TEST_F(EngineTest, HierarchyNameAndLayersAndComponents) {
  Transform* a = Node("A");
  Transform* b = Node("B", a);
  Transform* c = Node("C", b);
  EXPECT_EQ(TransformExtensions::GetHierarchyName(c), "A/B/C");
  EXPECT_EQ(TransformExtensions::GetHierarchyName(a), "A");

  GameObjectExtensions::SetLayerRecursively(a->gameObject(), 9);
  for (Transform* t : {a, b, c}) EXPECT_EQ(t->gameObject()->layer(), 9);

  GameObject* go = c->gameObject();
  EXPECT_FALSE(GameObjectExtensions::HasComponent<Marker>(go));
  // The first call adds the component and the second must return that same instance, not add
  // another one.
  Marker* m = GameObjectExtensions::GetOrAddComponent<Marker>(go);
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<Marker>(go), m);
  EXPECT_TRUE(ComponentExtensions::HasComponent(c, Marker::StaticType()));
  EXPECT_EQ(ComponentExtensions::GetOrAddComponent(c, ComponentType::Of<Marker>()), m);

  // LookTarget is not on the object yet, so this call adds it and sets the flag. The flag belongs
  // to the new component alone; the Marker beside it is unaffected.
  auto* dontSave = ComponentExtensions::GetOrAddComponentDontSave<Vantor::LookTarget>(c);
  EXPECT_TRUE(dontSave->hideFlags() & HideFlags::DontSave);
  EXPECT_FALSE(m->hideFlags() & HideFlags::DontSave);
  EXPECT_EQ(ComponentExtensions::GetOrAddComponentDontSave<Marker>(c), m);
  EXPECT_FALSE(m->hideFlags() & HideFlags::DontSave);  // it was there already

  // The hard parent walk sees inactive ancestors.
  Marker* top = a->gameObject()->AddComponent<Marker>();
  // With m gone, the Marker on A is the last one in this chain, so finding it takes a climb of two
  // levels. DestroyImmediate removes m at once, before the lookups below.
  Object::DestroyImmediate(m);
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Vantor::ComponentExtensions::GetComponentInParentHard<Marker>(c), top);
  EXPECT_EQ(c->gameObject()->GetComponentInParent<Marker>(), nullptr);
  EXPECT_EQ(GameObjectExtensions::GetOrAddComponent<Marker>(nullptr), nullptr);
}

TEST_F(EngineTest, TransformNumbersInAndOut) {
  Transform* parent = Node("parent");
  // The parent is moved 10 along x without rotation or scale, so local and world positions differ
  // by just that: local (1, 2, 3) is world (11, 2, 3), and the world origin is local (-10, 0, 0).
  parent->SetPosition({10, 0, 0});
  Transform* t = Node("t", parent);
  VT::SetLocalPosition(t, 1, 2, 3);
  float x, y, z, w;
  VT::GetPosition(t, x, y, z);
  ExpectNear({x, y, z}, {11, 2, 3});
  VT::SetPosition(t, 0, 0, 0);
  VT::GetLocalPosition(t, x, y, z);
  ExpectNear({x, y, z}, {-10, 0, 0});
  VT::SetLocalScale(t, 2, 3, 4);
  VT::GetLocalScale(t, x, y, z);
  ExpectNear({x, y, z}, {2, 3, 4});

  VT::SetLocalRotationXYZ(t, 30, 45, 60);
  VT::GetLocalEulerAngles(t, x, y, z);
  ExpectNear({x, y, z}, {30, 45, 60}, 1e-3f);
  // A turn of 90 degrees about Y carries forward from +Z to +X.
  VT::SetEulerAngles(t, 0, 90, 0);
  VT::GetForward(t, x, y, z);
  ExpectNear({x, y, z}, {1, 0, 0});
  const Quaternion q = AngleAxis(90, {1, 0, 0});
  VT::SetRotation(t, q.x, q.y, q.z, q.w);
  VT::GetRotation(t, x, y, z, w);
  // q and -q describe the same rotation, so the components may come back with their signs flipped.
  // The absolute dot product is 1 in both cases.
  EXPECT_NEAR(std::abs(x * q.x + y * q.y + z * q.z + w * q.w), 1.0f, 1e-5f);
  VT::SetUp(t, 0, 0, 1);
  VT::GetUp(t, x, y, z);
  ExpectNear({x, y, z}, {0, 0, 1});
  // A null transform still writes its outputs: z holds 1 from the call before and must become 0.
  Vantor::TransformExtensionsEx::GetRight(nullptr, x, y, z);
  ExpectNear({x, y, z}, {0, 0, 0});
}

TEST(ColorExtensionsTest, ClampLerpLuminanceAlpha) {
  using CE = Vantor::ColorExtensions;
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    Color in, out;
  } clamps[] = {
      {{1.5f, -0.2f, std::nanf(""), inf}, {1, 0, 0, 1}},
      {{-inf, 0.25f, 1, 0}, {0, 0.25f, 1, 0}},
  };
  for (const Case& c : clamps) EXPECT_EQ(CE::Clamp(c.in), c.out);
  const Color a{0, 0, 0, 0.5f}, b{1, 0.5f, 0.25f, 1};
  // The factor is limited to 0..1, so 2 acts as 1 and -1 as 0. Alpha is not blended but taken from
  // the first colour, hence 0.5 in each result.
  EXPECT_EQ(CE::LerpRGB(a, b, 2), (Color{1, 0.5f, 0.25f, 0.5f}));
  EXPECT_EQ(CE::LerpRGB(a, b, -1), a);
  EXPECT_EQ(CE::LerpRGB(a, b, 0.5f), (Color{0.5f, 0.25f, 0.125f, 0.5f}));
  // Alpha plays no part: white with alpha 0 still has luminance 1. Pure green shows its weight of
  // 0.59.
  EXPECT_FLOAT_EQ(CE::Luminance({1, 1, 1, 0}), 1.0f);
  EXPECT_FLOAT_EQ(CE::Luminance({0, 1, 0, 1}), 0.59f);
  std::vector<Color> colors(3);
  auto same = CE::SetAlpha(colors, 0.25f);
  // Equal data pointers show that the array is changed in place and handed back, not copied.
  EXPECT_EQ(same.data(), colors.data());
  for (const Color& c : colors) EXPECT_FLOAT_EQ(c.a, 0.25f);
  EXPECT_EQ(CE::SetAlpha(b, 0), (Color{1, 0.5f, 0.25f, 0}));
}

TEST(CurveExtensionsTest, ExtremesByMode) {
  // The numbers of a key start with time and value. The peak of 0.9 sits on the middle key, so a
  // look at the two ends alone would miss it.
  const AnimationCurve keys({{0, 0.2f, 0, 0}, {1, 0.9f, 0, 0}, {2, 0.4f, 0, 0}});
  const AnimationCurve other({{0, -3, 0, 0}, {1, 5, 0, 0}});
  EXPECT_FLOAT_EQ(AnimationCurveExtensions::GetMaxValue(keys), 0.9f);
  EXPECT_FLOAT_EQ(AnimationCurveExtensions::GetMinValue(keys), 0.2f);
  // Without keys the results are the limits of float: the lowest for the maximum and the highest
  // for the minimum. Any real key value would replace them in a comparison.
  EXPECT_EQ(AnimationCurveExtensions::GetMaxValue({}), -3.4028235e38f);
  EXPECT_EQ(AnimationCurveExtensions::GetMinValue({}), 3.4028235e38f);

  using MM = MinMaxCurveExtensions;
  // Applying the multiplier of 7 would give 6.3 here instead of 0.9.
  EXPECT_FLOAT_EQ(MM::GetMaxValue(MinMaxCurve::FromCurve(7, keys)), 0.9f);  // multiplier ignored
  EXPECT_FLOAT_EQ(MM::GetMinValue(MinMaxCurve::FromCurve(7, keys)), 0.2f);
  EXPECT_FLOAT_EQ(MM::GetMaxValue(MinMaxCurve::FromConstant(4)), 4);
  EXPECT_FLOAT_EQ(MM::GetMinValue(MinMaxCurve::FromConstant(4)), 4);
  EXPECT_FLOAT_EQ(MM::GetMaxValue(MinMaxCurve::FromTwoConstants(1, 3)), 3);
  EXPECT_FLOAT_EQ(MM::GetMinValue(MinMaxCurve::FromTwoConstants(1, 3)), 1);
  // Both curves are searched: 5 and -3 come from the second one, beyond the 0.2 to 0.9 of the
  // first.
  EXPECT_FLOAT_EQ(MM::GetMaxValue(MinMaxCurve::FromTwoCurves(1, keys, other)), 5);
  EXPECT_FLOAT_EQ(MM::GetMinValue(MinMaxCurve::FromTwoCurves(1, keys, other)), -3);
  MinMaxCurve odd;
  // A mode outside the four kinds above gives -1.
  odd.mode = static_cast<ParticleSystemCurveMode>(9);
  EXPECT_FLOAT_EQ(MM::GetMaxValue(odd), -1);

  EXPECT_EQ(Vantor::AnimationCurveExtensions::ToData(keys), "");
  EXPECT_FALSE(Vantor::AnimationCurveExtensions::TryParseFromData("anything").has_value());
}

TEST(TextureExtensionsTest, HasAlphaByFormat) {
  using F = TextureFormat;
  const std::vector<F> withAlpha = {
      F::Alpha8,        F::ARGB4444,        F::RGBA32,         F::ARGB32,        F::DXT5,
      F::RGBA4444,      F::BGRA32,          F::RGBAHalf,       F::RGBAFloat,     F::BC6H,
      F::BC7,           F::DXT5Crunched,    F::PVRTC_RGBA2,    F::PVRTC_RGBA4,   F::ETC2_RGBA1,
      F::ETC2_RGBA8,    F::ASTC_4x4,        F::ASTC_5x5,       F::ASTC_6x6,      F::ASTC_8x8,
      F::ASTC_10x10,    F::ASTC_12x12,      F::ASTC_RGBA_4x4,  F::ASTC_RGBA_5x5, F::ASTC_RGBA_6x6,
      F::ASTC_RGBA_8x8, F::ASTC_RGBA_10x10, F::ASTC_RGBA_12x12};
  // Goes through all listed formats, not just those with alpha, so a format wrongly reported as
  // having alpha fails too.
  for (F f : AllTextureFormats()) {
    const bool expected = std::find(withAlpha.begin(), withAlpha.end(), f) != withAlpha.end();
    EXPECT_EQ(Vantor::Texture2DExtensions::HasAlpha(f), expected) << TextureFormatName(f);
  }
  EXPECT_FALSE(Vantor::Texture2DExtensions::HasAlpha(static_cast<const Texture2D*>(nullptr)));
}

TEST_F(EngineTest, DuplicateKeepsEverySubMesh) {
  // The two sub-meshes share four vertices but use different triangles, so a copy that merges them
  // or drops the second is noticed.
  auto* mesh = New<Mesh>("rock");
  mesh->SetVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
  mesh->SetSubMeshCount(2);
  mesh->SetTriangles({0, 1, 2}, 0);
  mesh->SetTriangles({1, 3, 2}, 1);
  // Each channel gets its own u value, from 0 for channel 0 to about 0.3 for channel 3, so that
  // swapped channels do not compare equal.
  for (int i = 0; i < 4; ++i) mesh->SetUVs(i, std::vector<Vector2>(4, {0.1f * i, 0}));
  mesh->SetNormals(std::vector<Vector3>(4, {0, 0, 1}));
  mesh->SetTangents(std::vector<Vector4>(4, {1, 0, 0, 1}));
  mesh->SetColors(std::vector<Color>(4, {1, 0, 0, 1}));
  mesh->SetBoneWeights(std::vector<BoneWeight>(4, BoneWeight{1, 0, 0, 0, 1, 0, 0, 0}));
  mesh->SetBindposes({Matrix4x4(1.0f), Matrix4x4(2.0f)});
  // These bounds do not follow from the vertices, which lie between 0 and 1. A copy that worked
  // out its bounds afresh would fail the comparison below.
  mesh->SetBounds(Bounds{{0, 0, 0}, {5, 5, 5}});

  Mesh* copy = Vantor::MeshExtensions::Duplicate(mesh);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, mesh);
  EXPECT_EQ(copy->name(), "rock (Clone)");
  EXPECT_EQ(copy->subMeshCount(), 2);
  EXPECT_EQ(copy->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(copy->GetTriangles(1), (std::vector<int>{1, 3, 2}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(copy->GetUVs(i), mesh->GetUVs(i));
  EXPECT_EQ(copy->vertices(), mesh->vertices());
  EXPECT_EQ(copy->normals(), mesh->normals());
  EXPECT_EQ(copy->tangents(), mesh->tangents());
  EXPECT_EQ(copy->colors(), mesh->colors());
  EXPECT_EQ(copy->boneWeights(), mesh->boneWeights());
  EXPECT_EQ(copy->bindposes(), mesh->bindposes());
  EXPECT_EQ(copy->bounds(), mesh->bounds());
  EXPECT_EQ(Vantor::MeshExtensions::Duplicate(nullptr), nullptr);
}

TEST_F(EngineTest, RectTransformWorldCenter) {
  GameObject* go = GameObject::Create("rt");
  auto* rt = go->AddComponent<RectTransform>();
  rt->SetSizeDelta({10, 4});
  // With the pivot at (0, 0) the position is the rectangle's lower left corner, so the centre lies
  // half the size further on: 1 + 10/2 = 6 and 2 + 4/2 = 4, with z unchanged.
  rt->SetPivot({0, 0});
  go->transform()->SetPosition({1, 2, 3});
  ExpectNear(Vantor::RectTransformExtensions::GetWorldCenter(rt), {6, 4, 3});
  EXPECT_FLOAT_EQ(Vantor::RectTransformExtensions::GetWorldCenterX(rt), 6);
  EXPECT_FLOAT_EQ(Vantor::RectTransformExtensions::GetWorldCenterY(rt), 4);
  EXPECT_FLOAT_EQ(Vantor::RectTransformExtensions::GetWorldCenterZ(rt), 3);
}

TEST_F(EngineTest, ConstraintsRunInLateUpdate) {
  // Turned 90 degrees about Y, the target looks along +X, so offsets in its own space and in world
  // space differ.
  Transform* target = Node("target");
  target->SetPosition({0, 0, 10});
  target->SetEulerAngles({0, 90, 0});

  Transform* looker = Node("looker");
  looker->gameObject()->AddComponent<Vantor::LookTarget>()->target = target;
  Transform* constrained = Node("constrained");
  // From (10, 0, 10) the target at (0, 0, 10) lies straight along -X, while the looker at the
  // origin sees it along +Z.
  constrained->SetPosition({10, 0, 10});
  constrained->gameObject()->AddComponent<Vantor::LookAtConstraint>()->target = target;
  Transform* follower = Node("follower");
  auto* follow = follower->gameObject()->AddComponent<Vantor::FollowConstraint>();
  follow->target = target;
  // One up and two forward from the target: forward is +X, so (0, 0, 10) becomes (2, 1, 10).
  follow->offset = {0, 1, 2};
  follow->rotation = {0, 90, 0};
  Transform* idle = Node("idle");
  idle->gameObject()->AddComponent<Vantor::FollowConstraint>();  // no target: untouched

  engine->RunFrame();
  ExpectNear(looker->forward(), {0, 0, 1});
  ExpectNear(constrained->forward(), {-1, 0, 0});
  // The offset is in the target's space: its forward (+Z) is world +X.
  ExpectNear(follower->position(), {2, 1, 10});
  ExpectNear(follower->forward(), {0, 0, -1});  // 90 + 90 degrees about Y
  ExpectNear(idle->position(), {0, 0, 0});

  Object::DestroyImmediate(target->gameObject());
  engine->RunFrame();  // a destroyed target reads as none
  // The follower keeps its last place once the target is gone and does not return to the origin.
  ExpectNear(follower->position(), {2, 1, 10});
}

TEST_F(EngineTest, CameraActiveTexture) {
  auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
  EXPECT_EQ(CameraExtensions::GetActiveTexture(cam), nullptr);
  auto* rt = New<Texture2D>(4, 4);
  cam->SetActiveTexture(rt);
  EXPECT_EQ(CameraExtensions::GetActiveTexture(cam), rt);
  // No camera and a camera without an active texture both give null, so a caller cannot tell them
  // apart by the result.
  EXPECT_EQ(CameraExtensions::GetActiveTexture(nullptr), nullptr);
}

}  // namespace
