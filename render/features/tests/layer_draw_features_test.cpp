// The layer-draw features and their camera components: what each draws, at
// which pass event, under which switch, and how the components register.
#include <functional>
#include <memory>

#include "core/shader_ids/shader_property.h"
#include "render/features/layer_draw_components.h"
#include "render/features/layer_draw_features.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/render/frame_trace.h"
#include "runtime/scene/transform.h"

namespace {

using namespace FeatureTest;
using Runtime::GameObject;

// Places renderers with chosen shader passes and rendering-layer bits, attaches the camera
// components, runs frames and checks the recorded draw lists. A component creates and registers
// its feature when enabled and drops it when disabled; the registry then runs the feature at its
// pass event if its switch allows. Registry contents are checked through OfType and
// RegistrationsOf, draws through DrawnBy and DrawHeads. The scene planar shadow also publishes a
// global direction and strength, which At, Direction and Expected serve to test.
class LayerDrawFeaturesTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    main = MakeCamera("Main", "MainCamera");
  }
  // A shader with one pass per light mode.
  Runtime::Shader* Passes(const char* name, std::vector<const char*> modes, int queue = 2000) {
    return MakeShader(name, std::move(modes), queue);
  }
  // Compares the type recorded with the registration. The pointers lead into the registry's list,
  // so read them before registrations change.
  std::vector<const FeatureItem*> OfType(const std::type_info& type) {
    std::vector<const FeatureItem*> out;
    for (const FeatureItem& item : Features::Instance().linkList())
      if (item.featureType == type) out.push_back(&item);
    return out;
  }

  // An active object at that slash path, turned by Euler angles.
  GameObject* At(const std::string& path, Runtime::Vector3 euler) {
    Runtime::Transform* parent = nullptr;
    GameObject* go = nullptr;
    std::size_t start = 0;
    // Takes one segment per round and leaves through the break after the last. For "Main/Hero
    // light", the first round finds the camera object "Main" and the second creates "Hero light"
    // below it.
    while (start <= path.size()) {
      const std::size_t slash = path.find('/', start);
      const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      Runtime::Transform* found = parent ? parent->Find(name) : nullptr;
      if (!found) {
        // The first segment has no parent to search, so it is looked up in the whole scene. A
        // match counts only if it is itself a root; a nested object of that name is passed over
        // and a new root made.
        if (!parent)
          if (GameObject* top = GameObject::Find(name); top && !top->transform()->parent()) found = top->transform();
      }
      if (!found) {
        go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        found = go->transform();
      }
      go = found->gameObject();
      parent = found;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    // Turns the last segment's object alone, after it has been parented; objects above it keep
    // their rotation.
    go->transform()->SetEulerAngles(euler);
    return go;
  }
  std::string Direction() { return Runtime::RenderDevice::GlobalValue("_PlanarShadowDirection"); }
  // Builds the text that the shader global should read as: the light's forward axis negated, so it
  // points back towards the light, with the strength in w. For Euler (30, 0, 0) and 0.5, forward
  // is (0, -0.5, 0.866), so y becomes 0.5 and z about -0.866. The comparison is by string, so the
  // six decimals of %f have to match too.
  static std::string Expected(Runtime::Vector3 euler, float strength) {
    const Runtime::Vector3 d = Runtime::EulerToQuaternion(euler) * Runtime::Vector3(0, 0, 1);
    char text[128];
    std::snprintf(text, sizeof text, "(%f, %f, %f, %f)", -d.x, -d.y, -d.z, strength);
    return text;
  }

  Runtime::Camera* main = nullptr;
};

TEST_F(LayerDrawFeaturesTest, EnableDisableEnableLeavesOneNewOutlineForTheCamera) {
  auto* com = main->gameObject()->AddComponent<OutlineCom>();
  // Adding the component to an active object enables it at once, so the outline already exists
  // here.
  ASSERT_NE(com->outline(), nullptr);
  com->SetEnabled(false);
  EXPECT_EQ(com->outline(), nullptr);
  EXPECT_TRUE(OfType(typeid(Outline)).empty());
  com->SetEnabled(true);
  const auto items = OfType(typeid(Outline));
  ASSERT_EQ(items.size(), 1u);
  // The one registration must belong to the outline made by the second enabling; a leftover of the
  // first would show as a second item or another pointer.
  EXPECT_EQ(items[0]->feature, com->outline());
  EXPECT_EQ(items[0]->camera.Get(), main);
  EXPECT_EQ(items[0]->passEvent, PassEvent::AfterRenderingOpaques);
  EXPECT_EQ(items[0]->featureName, "Outline");
}

// Toggled by a feature while the registry dispatches: the old feature must
// live until its removal is applied at the frame's end, and the new one
// then stands alone.
class Toggler : public IFeature {
 public:
  std::function<void()> action;
  void Execute(ProcessStep, PipelineContext&) override {}
  // Clears the action after it has returned, so later frames do not toggle again. Clearing it from
  // inside the call would destroy the function while it runs.
  void Execute(PassEvent, PipelineContext&) override {
    if (action) action();
    action = nullptr;
  }
  std::int32_t GetAttributeFlag(PipelineContext&) override { return 0; }
  std::string_view featureClassName() const override { return "Toggler"; }
};

TEST_F(LayerDrawFeaturesTest, AnOutlineComToggledWhileFeaturesRunKeepsOneNewOutline) {
  MakeScene();
  auto* com = main->gameObject()->AddComponent<OutlineCom>();
  // Kept for its address alone: the old outline is destroyed by the end of the frame, so this
  // pointer must not be dereferenced after Frame.
  const IFeature* first = com->outline();
  const IFeature* second = nullptr;
  Toggler toggler;
  toggler.action = [&] {
    com->SetEnabled(false);
    com->SetEnabled(true);
    second = com->outline();
  };
  Features::Instance().AddFeature(&toggler, main, PassEvent::BeforeEarlyDrawPass);
  Frame({main});
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);  // both alive while the frame ran
  const auto items = OfType(typeid(Outline));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->feature, second);
  // Nothing waits for deferred destruction any more once the frame has ended.
  EXPECT_EQ(Features::Instance().retiredCount(), 0u);
  Frame({main});
  // One outline draws two lists, one for opaques and one for transparents. A surviving old outline
  // would make it four.
  EXPECT_EQ(DrawHeads("Main", "Outline").size(), 2u);
}

TEST_F(LayerDrawFeaturesTest, ASwitchedOffOutlineStaysRegisteredButNeverDrawsOrAsks) {
  // Hero has both the pass and the bit, so the switch alone can be what keeps it from being drawn.
  Place("Hero", Passes("Role", {"Forward", "Outline"}), {0, 0, 5}, RenderingLayerMask::Default | RenderingLayerMask::Outline);
  Switch(FeaturesName::Outline, false);
  auto* com = main->gameObject()->AddComponent<OutlineCom>();
  Frame({main});
  // The switch acts when features run and leaves the registration alone, which is why turning it
  // back on below works without enabling the component again.
  EXPECT_EQ(RegistrationsOf(com->outline()).size(), 1u);
  EXPECT_TRUE(DrawHeads("Main", "Outline").empty());
  EXPECT_TRUE(Features::Instance().FeaturesRanLastFrame("Main").empty());
  Switch(FeaturesName::Outline, true);
  Frame({main});
  EXPECT_EQ(DrawnBy("Main", "Outline"), (std::vector<std::string>{"Hero:Outline"}));
  EXPECT_EQ(Features::Instance().FeaturesRanLastFrame("Main"), (std::vector<std::string>{"Outline"}));
}

// Each feature draws a renderer only when it has both the feature's pass
// and its rendering-layer bit.
TEST_F(LayerDrawFeaturesTest, ARendererNeedsBothTheFeaturesPassAndItsBit) {
  // One row per feature: the name its draws are recorded under, the shader pass it looks for, the
  // rendering-layer bit it filters by and how to attach its component. The two planar shadows
  // share pass and bit, so their list names tell them apart.
  struct Case {
    const char* list;
    const char* pass;
    std::uint32_t bit;
    std::function<void(GameObject*)> add;
  };
  const Case cases[] = {
      {"Outline", "Outline", RenderingLayerMask::Outline, [](GameObject* go) { go->AddComponent<OutlineCom>(); }},
      {"PlanarShadow", "PlanarShadow", RenderingLayerMask::PlanarShadow,
       [](GameObject* go) { go->AddComponent<PlanarShadowCom>(); }},
      {"ScenePlanarShadow", "PlanarShadow", RenderingLayerMask::PlanarShadow,
       [](GameObject* go) { go->AddComponent<ScenePlanarShadowCom>(); }},
      {"RoleOcclusion", "RoleOcclusion", RenderingLayerMask::RoleOcclusion,
       [](GameObject* go) { go->AddComponent<RoleOcclusionCom>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // Transparent queue: every feature of the table draws it.
    Runtime::Shader* with = Passes((std::string(c.list) + "With").c_str(), {"Forward", c.pass}, 3000);
    Runtime::Shader* without = Passes((std::string(c.list) + "Without").c_str(), {"Forward"}, 3000);
    std::vector<GameObject*> made;
    made.push_back(Place("Both", with, {0, 0, 5}, RenderingLayerMask::Default | c.bit)->gameObject());
    made.push_back(Place("PassOnly", with, {0, 0, 6}, RenderingLayerMask::Default)->gameObject());
    // Has the bit but a shader with just the Forward pass, the mirror image of PassOnly.
    made.push_back(Place("BitOnly", without, {0, 0, 7}, RenderingLayerMask::Default | c.bit)->gameObject());
    // A camera of its own for each case, so that the features of earlier cases cannot add draws.
    // The fixture's main camera is not rendered here.
    auto* cameraObject = GameObject::Create("Case");
    cameraObject->SetTag("MainCamera");
    auto* camera = cameraObject->AddComponent<Runtime::Camera>();
    // Comes after the Camera is added, because a component that finds no camera on its object
    // registers nothing.
    c.add(cameraObject);
    Frame({camera});
    EXPECT_EQ(DrawnBy("Case", c.list), (std::vector<std::string>{std::string("Both:") + c.pass}));
    // The next case reuses these names, and the two planar-shadow cases share pass and bit, so
    // renderers left behind would turn up in its draws.
    for (GameObject* go : made) Runtime::Object::DestroyImmediate(go);
    Runtime::Object::DestroyImmediate(cameraObject);
  }
}

TEST_F(LayerDrawFeaturesTest, PlanarShadowSkipsOpaquesAndScenePlanarShadowDrawsEveryQueueAsTransparents) {
  const std::uint32_t bits = RenderingLayerMask::Default | RenderingLayerMask::PlanarShadow;
  Place("Opaque", Passes("OpaqueShadow", {"Forward", "PlanarShadow"}, 2000), {0, 0, 5}, bits);
  Place("Clear", Passes("ClearShadow", {"Forward", "PlanarShadow"}, 3000), {0, 0, 6}, bits);
  main->gameObject()->AddComponent<PlanarShadowCom>();
  main->gameObject()->AddComponent<ScenePlanarShadowCom>();
  Frame({main});
  // The opaque renderer carries the same pass and bit, so its queue is what leaves it out.
  EXPECT_EQ(DrawnBy("Main", "PlanarShadow"), (std::vector<std::string>{"Clear:PlanarShadow"}));
  EXPECT_EQ(DrawHeads("Main", "PlanarShadow"),
            (std::vector<std::string>{"1 transparent sort 23 layers 0xffffffff rendering 0x8000"}));
  // Back to front: the farther one first.
  EXPECT_EQ(DrawnBy("Main", "ScenePlanarShadow"),
            (std::vector<std::string>{"Opaque:PlanarShadow", "Clear:PlanarShadow"}));
  // Both renderers sit in a single list over all queues, unlike the outline, which issues one list
  // for opaques and one for transparents.
  EXPECT_EQ(DrawHeads("Main", "ScenePlanarShadow"),
            (std::vector<std::string>{"2 all sort 23 layers 0xffffffff rendering 0x8000"}));
  const auto ran = Features::Instance().FeaturesRanLastFrame("Main");
  EXPECT_EQ(ran, (std::vector<std::string>{"PlanarShadow", "ScenePlanarShadow"}));
}

TEST_F(LayerDrawFeaturesTest, OutlineAndOcclusionDrawOpaquesThenTransparentsAfterTheOpaques) {
  // Both objects carry both bits and both passes, so the two features can be checked on the same
  // frame.
  const std::uint32_t bits = RenderingLayerMask::Default | RenderingLayerMask::Outline | RenderingLayerMask::RoleOcclusion;
  Place("Solid", Passes("SolidRole", {"Forward", "Outline", "RoleOcclusion"}, 2000), {0, 0, 5}, bits);
  Place("Ghost", Passes("GhostRole", {"Forward", "Outline", "RoleOcclusion"}, 3000), {0, 0, 6}, bits);
  Journal();  // its marker comes first at each pass event
  main->gameObject()->AddComponent<OutlineCom>();
  main->gameObject()->AddComponent<RoleOcclusionCom>();
  Frame({main});
  for (const char* list : {"Outline", "RoleOcclusion"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(DrawHeads("Main", list).size(), 2u);
    // The prefix lengths stop right after the sort number, which leaves the masks out of the
    // comparison; those differ between the two features.
    EXPECT_EQ(DrawHeads("Main", list).front().substr(0, 16), "1 opaque sort 59");
    EXPECT_EQ(DrawHeads("Main", list).back().substr(0, 21), "1 transparent sort 23");
  }
  // Right after the opaques, before the transparents' marker.
  const auto buffers = BuffersOf("Main");
  // A name that is absent gives buffers.size(), so a frame without an outline buffer fails the
  // second comparison.
  auto at = [&](const char* name) { return std::find(buffers.begin(), buffers.end(), name) - buffers.begin(); };
  EXPECT_LT(at("AfterRenderingOpaques"), at("Outline"));
  EXPECT_LT(at("Outline"), at("BeforeRenderingTransparents"));
}

TEST_F(LayerDrawFeaturesTest, OnlyTheOutlineComRunsForTheEditorsSceneCamera) {
  GameObject* go = main->gameObject();
  go->AddComponent<OutlineCom>();
  go->AddComponent<PlanarShadowCom>();
  go->AddComponent<ScenePlanarShadowCom>();
  go->AddComponent<RoleOcclusionCom>();
  // Keyed by the registered feature name, with the edit-mode flag and pass event as the value, so
  // the order of registration does not matter.
  std::map<std::string, std::pair<bool, PassEvent>> seen;
  for (const FeatureItem& item : Features::Instance().linkList())
    seen[item.featureName] = {item.isExecuteInEditMode, item.passEvent};
  EXPECT_EQ(seen["Outline"], std::make_pair(true, PassEvent::AfterRenderingOpaques));
  EXPECT_EQ(seen["PlanarShadow"], std::make_pair(false, PassEvent::AfterRenderingTransparents));
  EXPECT_EQ(seen["ScenePlanarShadow"], std::make_pair(false, PassEvent::AfterRenderingTransparents));
  EXPECT_EQ(seen["RoleOcclusion"], std::make_pair(false, PassEvent::AfterRenderingOpaques));
}

TEST_F(LayerDrawFeaturesTest, AComponentWithoutACameraDoesNothing) {
  auto* go = GameObject::Create("NoCamera");
  auto* com = go->AddComponent<OutlineCom>();
  // Without a camera no feature is created, so disabling below has nothing to remove and must
  // leave the registry empty.
  EXPECT_EQ(com->outline(), nullptr);
  EXPECT_TRUE(Features::Instance().linkList().empty());
  com->SetEnabled(false);
  EXPECT_TRUE(Features::Instance().linkList().empty());
}


TEST_F(LayerDrawFeaturesTest, TheFirstSunPathWinsAndNoSunLeavesTheDirection) {
  // Created before the other light on purpose: the search goes by its list of paths, not by
  // creation order, so "weath/sun" still wins.
  At("Main/Hero light", {10, 20, 0});
  At("weath/sun", {50, -30, 0});
  // Enabling publishes the direction, so it can be read without running a frame.
  main->gameObject()->AddComponent<ScenePlanarShadowCom>();
  EXPECT_EQ(Direction(), Expected({50, -30, 0}, 0.5f));

  // Destroying the root takes its child "sun" along, so the first path no longer resolves.
  Runtime::Object::DestroyImmediate(GameObject::Find("weath"));
  // This object has no camera, yet the direction is updated: publishing it does not depend on one.
  auto* second = GameObject::Create("Other")->AddComponent<ScenePlanarShadowCom>();
  EXPECT_EQ(Direction(), Expected({10, 20, 0}, 0.5f));  // "Main/Hero light" next
  Runtime::Object::DestroyImmediate(GameObject::Find("Main/Hero light"));
  // With no light left, neither part of the global is written: the last component stays 0.5 and
  // not 0.9.
  second->shadowStrength = 0.9f;
  second->OnValidate();
  EXPECT_EQ(Direction(), Expected({10, 20, 0}, 0.5f));  // no sun: unchanged, nothing logged
}

TEST_F(LayerDrawFeaturesTest, AStrengthChangedAtRunTimeWaitsForTheNextEnabling) {
  At("weath/sun", {30, 0, 0});
  auto* com = main->gameObject()->AddComponent<ScenePlanarShadowCom>();
  // Too late for this enabling, which has already published the default 0.5; running a frame does
  // not publish again.
  com->shadowStrength = 0.8f;
  Frame({main});
  EXPECT_EQ(Direction(), Expected({30, 0, 0}, 0.5f));
  // Going off and on publishes afresh, now with 0.8.
  com->SetEnabled(false);
  com->SetEnabled(true);
  EXPECT_EQ(Direction(), Expected({30, 0, 0}, 0.8f));
}

// The contract of an actor's ghost-shadow effect, as a double: while it
// plays it registers one drawer by the main-camera tag after the opaques,
// unnamed and not for edit mode, and draws its after-images as meshes.
class GhostShadowDouble : public IGhostShadowEffect {
 public:
  explicit GhostShadowDouble(Runtime::Material* material) : material_(material) {
    mesh_ = Runtime::New<Runtime::Mesh>("AfterImage");
  }
  void Play() {
    // Made on the first Play and kept for later ones. The drawer holds a plain pointer to this
    // effect, so the effect has to outlive its registration.
    if (!drawer_) drawer_ = std::make_unique<GhostShadowDrawer>(this);
    Features::Instance().AddFeature(drawer_.get(), CameraTagFlag::MainCamera, PassEvent::AfterRenderingOpaques, false);
  }
  // Removes the registration but keeps the drawer, which therefore stays alive even if the
  // registry applies the removal later.
  void Stop() { Features::Instance().RemoveFeature(drawer_.get()); }
  // Reached through the drawer when the registry runs it. The buffer's name is what the test
  // counts by, and the three meshes stand at z = 0, 1 and 2.
  void Execute(PipelineContext& context) override {
    Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("GhostShadow");
    for (int i = 0; i < 3; ++i)
      cmd->DrawMesh(mesh_, glm::translate(Runtime::Matrix4x4(1.0f), Runtime::Vector3(0, 0, static_cast<float>(i))),
                    material_, 0, 0);
    // Has to come before the release, since a buffer given back to the pool may be handed out
    // again.
    context.context->ExecuteCommandBuffer(*cmd);
    Runtime::CommandBufferPool::Release(cmd);
  }
  GhostShadowDrawer* drawer() const { return drawer_.get(); }

 private:
  Runtime::Material* material_;
  Runtime::Mesh* mesh_;
  std::unique_ptr<GhostShadowDrawer> drawer_;
};

TEST_F(LayerDrawFeaturesTest, TheGhostShadowDrawerDrawsItsEffectAfterTheMainCamerasOpaquesOnly) {
  auto* material = Runtime::New<Runtime::Material>(Passes("Ghost", {"Forward"}));
  material->SetName("GhostMat");
  GhostShadowDouble effect(material);
  Journal();  // its marker comes first at each pass event
  effect.Play();
  const auto items = RegistrationsOf(effect.drawer());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->featureName, "");
  EXPECT_FALSE(items[0]->isExecuteInEditMode);

  // A second camera with another tag in the same frame, to show that registering by the
  // main-camera tag keeps the effect off it.
  Runtime::Camera* ui = MakeCamera("UICamera", "UICamera", 1.0f);
  Frame({main, ui});
  // Counts mesh records inside the effect's own buffer for one camera. It reads the trace anew on
  // each call, so it serves for the frame after Stop as well.
  auto meshes = [&](const char* camera) {
    int n = 0;
    for (const auto& pass : Reader().Passes())
      if (pass.camera == camera && pass.buffer == "GhostShadow" && pass.kind == "MESH") ++n;
    return n;
  };
  EXPECT_EQ(meshes("Main"), 3);
  EXPECT_EQ(meshes("UICamera"), 0);
  const auto buffers = BuffersOf("Main");
  const auto ghost = std::find(buffers.begin(), buffers.end(), "GhostShadow");
  ASSERT_NE(ghost, buffers.end());
  // The journal registered its marker earlier at the same pass event, so the effect's buffer
  // follows it directly.
  EXPECT_EQ(*(ghost - 1), "AfterRenderingOpaques");
  // Has to happen before the effect leaves scope, as the registry holds a pointer to the drawer it
  // owns.
  effect.Stop();
  Frame({main, ui});
  EXPECT_EQ(meshes("Main"), 0);
}

}  // namespace
