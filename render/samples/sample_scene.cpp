/*
 * Builds the scenes the renderer is tried on entirely in code, adds optional features to them, and
 * turns a traced frame or a finished scene into lines of text. A build function fills a
 * SampleScene through Builder, and the Add functions then extend that same scene, finding their
 * targets by object name or camera tag, so they have to run after the build. Destroy works from
 * the scene's lists, which makes those lists the record of ownership. Shaders are shared by name
 * across all of it, while the sun, the skybox and the layer names are global state outside the
 * scene.
 */
#include "render/samples/sample_scene.h"

#include "render/modules/srp_effect.h"
#include "runtime/engine.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "render/features/background_dome.h"
#include "render/features/gradient_sky.h"
#include "render/features/height_fog.h"
#include "render/features/layer_draw_components.h"
#include "render/features/post_effect_helper.h"
#include "render/features/water_wave.h"
#include "render/features/shadow_project.h"
#include "render/features/water_reflection.h"
#include "render/features/geometry_outline.h"
#include "render/features/render_utilities.h"
#include "render/pipeline/features.h"
#include "render/pipeline/pipeline_asset.h"
#include "render/post/post_volumes.h"
#include "runtime/scene/game_object.h"
#include "runtime/render/compute.h"
#include "runtime/render/light.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/renderer.h"
#include "runtime/render/projector.h"
#include "runtime/render/volume.h"
#include "runtime/render/system_info.h"
#include "runtime/scene/layers.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP::Samples {

namespace {

// The light modes and the queue count only when the name is not found; an existing shader comes
// back as it is. The first caller therefore decides the passes: after BuildMainAndUI,
// AddGeometryOutline's one-mode request for "Role/Phong" returns the shader with three passes. A
// caller that needs an extra pass on a shared shader has to add it itself, as AddReflectiveWater
// does. An empty list adds no pass.
Runtime::Shader* FindOrMakeShader(const char* name, std::initializer_list<const char*> lightModes, int queue) {
  if (Runtime::Shader* shader = Runtime::Shader::Find(name)) return shader;
  auto* shader = Runtime::New<Runtime::Shader>(name);
  shader->SetRenderQueue(queue);
  for (const char* mode : lightModes) shader->AddPass({mode, {{"LightMode", mode}}});
  return shader;
}

// Holds a reference to the scene, so it must not outlive it. Everything goes through Object, which
// puts the new object in scene.objects, where Destroy finds it.
struct Builder {
  SampleScene& scene;

  Runtime::GameObject* Object(const std::string& name, const Runtime::Vector3& position) {
    auto* go = Runtime::GameObject::Create(name);
    go->transform()->SetPosition(position);
    scene.objects.push_back(go);
    return go;
  }
  // Each renderer gets a material of its own, so changing the shader of one hero's material leaves
  // the others alone. The bounds are a fixed 2-unit box around the starting position; code that
  // moves the object later has to set them again, as AddSparkEffect does.
  Runtime::Renderer* Renderer(const std::string& name, Runtime::Shader* shader, const Runtime::Vector3& position,
                              std::uint32_t renderingLayers = RenderingLayerMask::Default, int layer = kWorldLayer) {
    Runtime::GameObject* go = Object(name, position);
    go->SetLayer(layer);
    auto* renderer = go->AddComponent<Runtime::MeshRenderer>();
    auto* material = Runtime::New<Runtime::Material>(shader);
    material->SetName(name);
    renderer->SetSharedMaterial(material);
    renderer->SetRenderingLayerMask(renderingLayers);
    renderer->SetBounds(Runtime::Bounds::FromCenterSize(position, {2.0f, 2.0f, 2.0f}));
    scene.renderers.push_back(renderer);
    return renderer;
  }
  Runtime::Camera* Camera(const std::string& name, const char* tag, float depth, const Runtime::Vector3& position) {
    Runtime::GameObject* go = Object(name, position);
    go->SetTag(tag);
    auto* camera = go->AddComponent<Runtime::Camera>();
    camera->SetDepth(depth);
    scene.cameras.push_back(camera);
    return camera;
  }
  // Lights have no list in the scene; they are reached, and destroyed, through their objects.
  Runtime::Light* Light(const std::string& name, Runtime::LightType type, const Runtime::Vector3& position) {
    auto* light = Object(name, position)->AddComponent<Runtime::Light>();
    light->SetType(type);
    return light;
  }
};

}  // namespace

// Fills only empty slots, so it can run again on the same asset without replacing shaders that the
// asset already has.
void InstallBuiltinShaders(QelRenderPipelineAsset& asset) {
  if (!asset.builtinResources) {
    auto* resources = Runtime::New<PipelineResources>();
    resources->SetName("SampleBuiltinResources");
    asset.builtinResources = resources;
  }
  auto& shaders = asset.builtinResources->builtinShaders;
  auto fill = [](Runtime::Ref<Runtime::Shader>& slot, const char* name) {
    if (!slot) slot = FindOrMakeShader(name, {}, 2000);
  };
  fill(shaders.blit, "Hidden/Blit");
  fill(shaders.blendBlit, "Hidden/BlendBlit");
  fill(shaders.finalBlit, "Hidden/FinalBlit");
  fill(shaders.copyDepth, "Hidden/CopyDepth");
  auto& post = asset.builtinResources->postShaders;
  if (!post.bloom) {
    // The shader may have been found by name with passes already on it, so the loop tops it up to
    // five instead of adding five. With two passes present it adds three.
    post.bloom = FindOrMakeShader("Hidden/PostProcessing/Bloom", {}, 2000);
    // Prefilter, the two downsample halves, upsample, one-pass downsample.
    while (post.bloom->passCount() < 5) post.bloom->AddPass({"SRPDefaultUnlit", {}});
  }
  fill(post.uber, "Hidden/PostProcessing/Uber");
  // The result is dropped on purpose: no slot holds this shader, it only has to exist under its
  // name.
  FindOrMakeShader("Hidden/WaterWave", {}, 2000);
  if (!shaders.copyDepthCS) {
    // One kernel for the whole process, made on the first call that needs it and shared by every
    // asset filled here.
    static Runtime::Ref<Runtime::ComputeShader> kernel;
    if (!kernel) {
      kernel = Runtime::New<Runtime::ComputeShader>("CopyDepthCS");
      kernel->AddKernel("CopyDepth");
    }
    shaders.copyDepthCS = kernel;
  }
}

// Later steps find objects by the names given here: the "Hero", "Rock" and "Spark" prefixes, and
// "Hero0" and "Pond" exactly. Renaming one makes the matching Add function pass over it without an
// error. The main camera goes into scene.cameras first, and the tests take it from the front.
SampleScene BuildMainAndUI(Runtime::Camera* uiCamera) {
  SampleScene scene;
  Builder b{scene};
  Runtime::Camera* main = b.Camera("Main", "MainCamera", 0.0f, {0.0f, 4.0f, -12.0f});
  main->SetClearFlags(Runtime::CameraClearFlags::Skybox);
  // Only bit 8 is set, so an object on another layer stays invisible to this camera until an Add
  // function widens the mask.
  main->SetCullingMask(1 << kWorldLayer);
  Runtime::Camera* ui = uiCamera;
  // A camera passed in stays the caller's: it joins scene.cameras but its object does not join
  // scene.objects, so Destroy leaves it alive. Its tag, depth, position, clear flags and culling
  // mask are overwritten all the same and are not put back.
  if (ui) {
    ui->gameObject()->SetTag("UICamera");
    ui->SetDepth(1.0f);
    ui->transform()->SetPosition({0.0f, 0.0f, -100.0f});
    scene.cameras.push_back(ui);
  } else {
    ui = b.Camera("UICamera", "UICamera", 1.0f, {0.0f, 0.0f, -100.0f});
  }
  // Clearing depth alone keeps the main camera's picture underneath, while the UI model is not
  // hidden by the world's depth.
  ui->SetClearFlags(Runtime::CameraClearFlags::Depth);
  ui->SetCullingMask(1 << kUILayer);

  // The main camera's post-processing: bloom on, the distortion component
  // there for the scripts' timed distortion, off until they start it.
  auto* profile = Runtime::New<Runtime::VolumeProfile>();
  profile->SetName("SampleVolumeProfile");
  scene.profiles.push_back(profile);
  Bloom* bloom = profile->Add<Bloom>();
  bloom->intensity.Override(0.8f);
  bloom->threshold.Override(1.0f);
  Distortion* distortion = profile->Add<Distortion>();
  distortion->active = false;
  main->gameObject()->AddComponent<Runtime::Volume>()->SetSharedProfile(profile);

  // Queue 2000 is opaque, 2450 alpha-tested and 3000 transparent. The modes listed for a shader
  // become its passes, so they decide which of the pipeline's draw lists can pick it up.
  Runtime::Shader* ground = FindOrMakeShader("Map/Ground", {"Forward", "DepthOnly"}, 2000);
  Runtime::Shader* rock = FindOrMakeShader("Map/Phong", {"MapPhongForward", "DepthOnly"}, 2000);
  Runtime::Shader* foliage = FindOrMakeShader("Map/Foliage", {"Forward", "DepthOnly"}, 2450);
  Runtime::Shader* role = FindOrMakeShader("Role/Phong", {"RolePhongForward", "Outline", "DepthOnly"}, 2000);
  Runtime::Shader* effect = FindOrMakeShader("Effect/Additive", {"SRPDefaultUnlit"}, 3000);
  Runtime::Shader* water = FindOrMakeShader("Map/Water", {"Forward"}, 3000);
  Runtime::Shader* uiModel = FindOrMakeShader("UI/Model", {"Outline", "RolePhongForward"}, 3000);
  Runtime::Shader* uiDefault = FindOrMakeShader("UI/Default", {"SRPDefaultUnlit"}, 3000);

  // Ground tiles, the nearest ones laying down early depth.
  for (int i = 0; i < 8; ++i) {
    // Ground0 and Ground1 get the EarlyZ bit on top of Default; the other six tiles keep Default
    // alone.
    const std::uint32_t layers = RenderingLayerMask::Default | (i < 2 ? RenderingLayerMask::EarlyZ : 0u);
    // Two rows of four tiles, 4 units apart: i % 4 picks the column and i / 4 the row, so Ground5
    // lies at x = -2, z = 4.
    b.Renderer("Ground" + std::to_string(i), ground, {static_cast<float>(i % 4) * 4.0f - 6.0f, 0.0f,
                                                       static_cast<float>(i / 4) * 4.0f}, layers);
  }
  for (int i = 0; i < 4; ++i)
    b.Renderer("Rock" + std::to_string(i), rock, {static_cast<float>(i) * 3.0f - 4.5f, 1.0f, 6.0f});
  // Houses are scene objects: drawn on their own without per-object data.
  for (int i = 0; i < 2; ++i)
    b.Renderer("House" + std::to_string(i), ground, {static_cast<float>(i) * 10.0f - 5.0f, 2.0f, 10.0f},
               RenderingLayerMask::SceneObj);
  // Bushes only above Normal quality.
  for (int i = 0; i < 6; ++i)
    b.Renderer("Tree" + std::to_string(i), foliage, {static_cast<float>(i) * 2.5f - 6.0f, 1.5f, 3.0f},
               RenderingLayerMask::Default | (i >= 4 ? RenderingLayerMask::DefaultLimitInGQ : 0u));
  for (int i = 0; i < 2; ++i)
    b.Renderer("Hero" + std::to_string(i), role, {static_cast<float>(i) * 2.0f - 1.0f, 1.0f, 1.0f});
  for (int i = 0; i < 4; ++i)
    b.Renderer("Spark" + std::to_string(i), effect, {static_cast<float>(i) - 1.5f, 2.0f, 0.5f});
  b.Renderer("Pond", water, {4.0f, 0.1f, 4.0f});
  // Behind the camera: culled.
  b.Renderer("Cliff", ground, {0.0f, 0.0f, -30.0f});
  // The UI camera's 3D model and its frame.
  b.Renderer("UIModel", uiModel, {0.0f, 0.0f, -95.0f}, RenderingLayerMask::Default, kUILayer);
  // The UI camera stands at z = -100, so the panel is 4 units from it and the model 5, with the
  // panel in front.
  b.Renderer("UIPanel", uiDefault, {0.0f, 0.0f, -96.0f}, RenderingLayerMask::Default, kUILayer);

  Runtime::Light* sun = b.Light("Sun", Runtime::LightType::Directional, {0.0f, 10.0f, 0.0f});
  sun->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});
  sun->SetColor({1.0f, 0.95f, 0.85f, 1.0f});
  sun->SetIntensity(1.2f);
  // Global, not part of the scene, which is why Destroy has to clear it separately.
  Runtime::RenderSettings::SetSun(sun);
  // Indexed by the torch loop below, so it needs at least as many entries as that loop makes
  // lights.
  const Runtime::Color colours[] = {{1.0f, 0.5f, 0.2f, 1.0f}, {0.3f, 0.6f, 1.0f, 1.0f}, {0.4f, 1.0f, 0.4f, 1.0f}};
  for (int i = 0; i < 3; ++i) {
    Runtime::Light* point = b.Light("Torch" + std::to_string(i), Runtime::LightType::Point,
                                    {static_cast<float>(i) * 4.0f - 4.0f, 1.5f, 2.0f});
    point->SetColor(colours[i]);
    point->SetRange(6.0f);
  }
  auto* sky = Runtime::New<Runtime::Material>(FindOrMakeShader("Skybox/Gradient", {}, 1000));
  sky->SetName("SampleSky");
  Runtime::RenderSettings::SetSkybox(sky);
  return scene;
}

// The hook compares asset pointers every frame and fills the shaders only when the pointer has
// changed. On the first frame the remembered pointer is null, so an asset that is already set
// counts as new. This happens before RenderFrame, so a newly effective asset has its shaders in
// the first frame it draws. Slots emptied later on the same asset are not refilled until another
// asset has been effective in between.
void RenderWithBuiltinShaders(Runtime::Engine& engine) {
  engine.SetRenderHook([last = static_cast<const Runtime::RenderPipelineAsset*>(nullptr)](
                           std::span<Runtime::Camera* const> cameras) mutable {
    Runtime::RenderPipelineAsset* current = Runtime::Graphics::currentRenderPipelineAsset();
    if (current != last) {
      // Remembered before the type check, so an asset of another type is tested once and not on
      // every frame.
      last = current;
      if (auto* asset = dynamic_cast<QelRenderPipelineAsset*>(current)) InstallBuiltinShaders(*asset);
    }
    Runtime::Graphics::RenderFrame(cameras);
  });
}

// The sparks stay in scene.renderers and only their ownership moves. Without any spark nothing is
// created.
void AddSparkEffect(SampleScene& scene) {
  Builder b{scene};
  std::vector<Runtime::Renderer*> sparks;
  for (Runtime::Renderer* r : scene.renderers)
    if (r->gameObject()->name().starts_with("Spark")) sparks.push_back(r);
  if (sparks.empty()) return;
  Runtime::GameObject* root = b.Object("Sparks", {0.0f, 2.0f, 0.5f});
  // Inactive until the list and the positions are complete, so the effect does not wake with an
  // empty list.
  root->SetActive(false);
  auto* effect = root->AddComponent<SrpEngine::Modules::SRPEffect>();
  // Each spark leaves scene.objects because it is destroyed with its new parent; left in the list,
  // Destroy would reach it a second time through a dead pointer.
  for (Runtime::Renderer* r : sparks) {
    // The root owns them from here on.
    std::erase(scene.objects, r->gameObject());
    r->transform()->SetParent(root->transform(), true);
    effect->cullingRendererList.push_back({r, 2.0f});
  }
  // The renderers are in build order, so the last one collected is Spark3.
  Runtime::Renderer* far = sparks.back();
  const Runtime::Vector3 farPosition{1.5f, 2.0f, 130.0f};
  far->transform()->SetPosition(farPosition);
  // The box from the build would still lie around the old place, so culling needs the new one.
  far->SetBounds(Runtime::Bounds::FromCenterSize(farPosition, {2.0f, 2.0f, 2.0f}));
  root->SetActive(true);
}

// Does nothing on a scene without a camera tagged "MainCamera", such as the loading scene.
void AddLayerFeatures(SampleScene& scene) {
  Builder b{scene};
  Runtime::Camera* main = nullptr;
  for (Runtime::Camera* camera : scene.cameras)
    if (camera->gameObject()->CompareTag("MainCamera")) main = camera;
  if (!main) return;
  // Layer names are global and Destroy does not reset them; the test that uses this function does
  // so itself.
  Runtime::LayerMask::SetLayerName(kCastShadowLayer, "CastShadow");
  // Hero0 moves to layer 9 below and would vanish from a camera that sees only layer 8. The mask
  // goes from 256 to 256 | 512 = 768.
  main->SetCullingMask(main->cullingMask() | (1 << kCastShadowLayer));

  // The heroes carry the outline and planar-shadow bits and passes; Hero0
  // casts the projected shadow as a scene object.
  Runtime::Shader* role =
      FindOrMakeShader("Role/PhongShadowed", {"RolePhongForward", "Outline", "DepthOnly", "PlanarShadow"}, 2000);
  for (Runtime::Renderer* renderer : scene.renderers) {
    Runtime::GameObject* go = renderer->gameObject();
    // Searching back from position 0 can only match at the start, so this is a prefix test.
    if (go->name().rfind("Hero", 0) != 0) continue;
    renderer->sharedMaterial()->SetShader(role);
    const std::uint32_t bits = RenderingLayerMask::Outline | RenderingLayerMask::PlanarShadow;
    if (go->name() == "Hero0") {
      go->SetLayer(kCastShadowLayer);
      // Hero0's mask is replaced, which drops Default and leaves it drawn as a scene object only.
      // The other hero keeps its mask and gains the two bits.
      renderer->SetRenderingLayerMask(bits | RenderingLayerMask::SceneObj);
    } else {
      renderer->SetRenderingLayerMask(renderer->renderingLayerMask() | bits);
    }
  }

  // The sun the shadows point along.
  Runtime::GameObject* weath = b.Object("weath", {0.0f, 10.0f, 0.0f});
  // Created without the Builder, since it belongs to its parent "weath" and goes with it; in
  // scene.objects it would be destroyed twice. Its angles equal those of the directional light
  // "Sun", so the shadows fall the way the light does.
  Runtime::GameObject* sun = Runtime::GameObject::Create("sun");
  sun->transform()->SetParent(weath->transform(), false);
  sun->transform()->SetEulerAngles({50.0f, -30.0f, 0.0f});

  main->gameObject()->AddComponent<OutlineCom>();
  main->gameObject()->AddComponent<ScenePlanarShadowCom>();

  // Set up before it wakes, as a scene would load it.
  Runtime::GameObject* shadowObject = b.Object("HeroShadow", {0.0f, 0.0f, 0.0f});
  shadowObject->SetActive(false);
  shadowObject->SetLayer(kWorldLayer);
  auto* projector = shadowObject->AddComponent<Runtime::Projector>();
  projector->SetOrthographic(true);
  projector->SetOrthographicSize(1.5f);
  projector->SetNearClipPlane(0.1f);
  projector->SetFarClipPlane(12.0f);
  projector->SetIgnoreLayers(1 << kUILayer);
  auto* receive = Runtime::New<Runtime::Material>(FindOrMakeShader("Projector/ShadowReceive", {"Forward"}, 2000));
  receive->SetName("HeroShadowReceive");
  auto* caster = Runtime::New<Runtime::Material>(FindOrMakeShader("Projector/ShadowCaster", {"Forward"}, 2000));
  caster->SetName("HeroShadowCaster");
  auto* shadow = shadowObject->AddComponent<ShadowProjector>();
  shadow->shadowReceive = receive;
  shadow->shadowCaster = caster;
  shadow->offset = -8.0f;
  // The target is set while the object is still inactive, so the projector already has it on
  // waking. Without a Hero0 it wakes with no target.
  for (Runtime::Renderer* renderer : scene.renderers)
    if (renderer->gameObject()->name() == "Hero0") shadow->SetTarget(renderer->transform());
  shadowObject->SetActive(true);
}

// Cameras without the "MainCamera" tag are skipped, so the UI camera gets neither component.
void AddPostEffects(SampleScene& scene) {
  for (Runtime::Camera* camera : scene.cameras) {
    Runtime::GameObject* go = camera->gameObject();
    if (!go->CompareTag("MainCamera")) continue;
    go->AddComponent<PostEffectHelper>();
    go->AddComponent<WaterWaveCom>()->shader = FindOrMakeShader("Hidden/WaterWave", {}, 2000);
  }
}

void AddReflectiveWater(SampleScene& scene) {
  Runtime::Shader* rock = FindOrMakeShader("Map/Phong", {"MapPhongForward", "DepthOnly"}, 2000);
  // BuildMainAndUI has normally made this shader without the pass. The shader is shared, so the
  // pass reaches every material using it and remains after Destroy; the check keeps a second call
  // from adding it twice.
  if (rock->FindPass("BaseOnly") < 0) rock->AddPass({"BaseOnly", {{"LightMode", "BaseOnly"}}});
  Runtime::Shader* water = FindOrMakeShader("Map/Water", {"Forward"}, 3000);
  // The spelling is part of the contract: the trace test searches for the texture under exactly
  // this name.
  if (!water->HasProperty("_WaterRefelctionTexture")) water->AddProperty("_WaterRefelctionTexture");
  Runtime::GameObject* pond = nullptr;
  for (Runtime::Renderer* renderer : scene.renderers) {
    Runtime::GameObject* go = renderer->gameObject();
    if (go->name().rfind("Rock", 0) == 0)
      renderer->SetRenderingLayerMask(renderer->renderingLayerMask() | RenderingLayerMask::Reflection);
    if (go->name() == "Pond") pond = go;
  }
  if (pond) pond->AddComponent<WaterReflection>();
}

namespace {

// Gives the first camera with the tag, or null, which callers have to check.
Runtime::Camera* MainOf(const SampleScene& scene) {
  for (Runtime::Camera* camera : scene.cameras)
    if (camera->gameObject()->CompareTag("MainCamera")) return camera;
  return nullptr;
}

Runtime::Material* NamedMaterial(Runtime::Shader* shader, const char* name) {
  auto* material = Runtime::New<Runtime::Material>(shader);
  material->SetName(name);
  return material;
}

// The hemisphere the dome and the clouds are drawn on.
Runtime::GameObject* DomeMeshObject(Builder& b, const char* name) {
  Runtime::GameObject* go = b.Object(name, {0.0f, 0.0f, 0.0f});
  go->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(Runtime::New<Runtime::Mesh>(name));
  return go;
}

Runtime::Texture2D* Picture(const char* name) {
  auto* texture = Runtime::New<Runtime::Texture2D>(4, 4);
  texture->SetName(name);
  return texture;
}

}  // namespace

// Each feature object is filled while inactive and then switched on, so its component starts with
// its materials, shaders and dome in place. Without a main camera nothing is added.
void AddSceneFeatures(SampleScene& scene) {
  Builder b{scene};
  Runtime::Camera* main = MainOf(scene);
  if (!main) return;
  // Set up before they wake, as a scene would load them.
  Runtime::Shader* fogShader = FindOrMakeShader("Fog/Height", {}, 2000);
  Runtime::GameObject* fogObject = b.Object("HeightFog", {0.0f, 0.0f, 0.0f});
  fogObject->SetActive(false);
  auto* fog = fogObject->AddComponent<HightFogStartup>();
  // Two materials on one shader, so each can hold its own values.
  fog->material1 = NamedMaterial(fogShader, "HeightFogBefore");
  fog->material2 = NamedMaterial(fogShader, "HeightFogAfter");
  fogObject->SetActive(true);

  Runtime::GameObject* skyObject = b.Object("GradientSky", {0.0f, 0.0f, 0.0f});
  skyObject->SetActive(false);
  skyObject->AddComponent<Sky>()->SkyboxShader = FindOrMakeShader("Skybox/Gradient", {}, 1000);
  skyObject->SetActive(true);

  // The clouds are not given a layer and stay on layer 0, whose bit is 1; the mask of a freshly
  // built scene becomes 256 | 1 = 257.
  main->SetCullingMask(main->cullingMask() | 1);
  Runtime::GameObject* cloudObject = b.Object("Clouds", {0.0f, 0.0f, 0.0f});
  cloudObject->SetActive(false);
  auto* cloud = cloudObject->AddComponent<Cloud>();
  cloud->SkyDome = DomeMeshObject(b, "CloudDome");
  cloud->CloudShader = FindOrMakeShader("Sky/Cloud", {"SRPDefaultUnlit"}, 3000);
  cloud->CloudTexture = Picture("Clouds");
  cloudObject->SetActive(true);
}

// Looks up no camera or object, so unlike most of the other additions it also works on the loading
// scene.
void AddBackgroundDome(SampleScene& scene) {
  Builder b{scene};
  Runtime::GameObject* domeObject = b.Object("BackgroundDome", {0.0f, 0.0f, 0.0f});
  domeObject->SetActive(false);
  auto* dome = domeObject->AddComponent<BackgroundDome>();
  dome->SkyDome = DomeMeshObject(b, "SkyDome");
  dome->Shader = FindOrMakeShader("Sky/Dome", {}, 1000);
  dome->texture = Picture("DomeStars");
  domeObject->SetActive(true);
}

void AddGeometryOutline(SampleScene& scene) {
  Builder b{scene};
  // Made under the component's own name constant; the pointer is not needed here.
  FindOrMakeShader(GeometryOutlineCom::kShaderName, {"GeometryOutline"}, 2000);
  auto* cube = Runtime::New<Runtime::Mesh>("StatueCube");
  std::vector<Runtime::Vector3> positions, normals;
  std::vector<Runtime::Vector2> uvs;
  // Bits 0, 1 and 2 of i choose the side in x, y and z: corner 5 is (0.5, -0.5, 0.5). Two corners
  // share an edge exactly when their numbers differ in one bit, and the edge loop below relies on
  // this. It starts only from the corner whose bit is clear, so each edge comes once, 8 * 3 / 2 =
  // 12 in all. From corner 0 along x the record is {0, 1, 2, 4}: the two ends, then the neighbour
  // in y and the one in z.
  for (int i = 0; i < 8; ++i) {
    const Runtime::Vector3 p(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
    positions.push_back(p);
    normals.push_back(p * 1.7320508f);
    uvs.emplace_back(i & 1 ? 1.0f : 0.0f, i & 2 ? 1.0f : 0.0f);
  }
  cube->SetVertices(positions);
  cube->SetNormals(normals);
  cube->SetUVs(0, uvs);
  cube->RecalculateBounds();

  // Set up before it wakes, as a scene would load it.
  Runtime::GameObject* go = b.Object("Statue", {3.0f, 1.0f, 1.0f});
  go->SetActive(false);
  go->SetLayer(kWorldLayer);
  auto* renderer = go->AddComponent<Runtime::SkinnedMeshRenderer>();
  renderer->SetSharedMesh(cube);
  auto* material = Runtime::New<Runtime::Material>(FindOrMakeShader("Role/Phong", {"RolePhongForward"}, 2000));
  material->SetName("Statue");
  renderer->SetSharedMaterial(material);
  auto* outline = go->AddComponent<GeometryOutlineCom>();
  outline->outlineWidth = 0.02f;
  // Each cube edge with the third vertices of the two faces sharing it.
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(a & bit))
        outline->bakedDegradedRectangles.push_back({a, a | bit, a ^ (bit == 1 ? 2 : 1), a ^ (bit == 4 ? 2 : 4)});
  // Puts the statue where GeometryOutlineSummary looks for the outline component.
  scene.renderers.push_back(renderer);
  go->SetActive(true);
}

// The layer check comes after the component search, so an outline on a UI renderer would still be
// reported, though its centre is not measured. Every layer but the UI one counts as world,
// including the cast-shadow layer. "main + UI" with the statue gives 30 - 2 + 1 = 29 centres.
std::string GeometryOutlineSummary(const SampleScene& scene) {
  const GeometryOutlineCom* outline = nullptr;
  std::vector<Runtime::Vector3> centres;
  std::vector<Runtime::Vector4> positions;
  for (const Runtime::Renderer* renderer : scene.renderers) {
    if (!outline) outline = renderer->gameObject()->GetComponent<GeometryOutlineCom>();
    if (renderer->gameObject()->layer() == kUILayer) continue;
    centres.push_back(renderer->bounds().center);
    positions.emplace_back(centres.back(), 1.0f);
  }
  std::string state = "none in the scene";
  if (outline) {
    bool registered = false;
    // Compares addresses, so only this very component counts as registered, not another outline.
    for (const FeatureItem& item : Features::Instance().linkList()) registered = registered || item.feature == outline;
    const std::size_t edges = outline->bakedDegradedRectangles.size();
    if (!Runtime::SystemInfo::supportsGeometryShaders())
      state = outline->gameObject()->name() + " (" + std::to_string(edges) +
              " edges): the device has no geometry shaders, so not registered and nothing drawn";
    else
      state = outline->gameObject()->name() + " (" + std::to_string(edges) + " edges): " +
              (registered ? "registered for the main camera, " : "not registered, ") +
              (registered && outline->drawable() ? std::to_string(edges) + " points drawn" : "nothing drawn");
  }
  const EnclocingSphere::Sphere sphere = EnclocingSphere::GetEnclosingSphere(centres);
  const Runtime::Vector3 size = BoundsUtility::CalcBoundsInPositions(positions).size();
  // snprintf cuts the text at the buffer's size rather than writing past it.
  char utilities[160];
  std::snprintf(utilities, sizeof utilities, "%zu world renderers within a sphere of radius %.1f and a box %.1f x %.1f x %.1f",
                centres.size(), sphere.radius, size.x, size.y, size.z);
  return "geometry outline: " + state + "; " + utilities;
}

SampleScene BuildLoading() {
  SampleScene scene;
  Builder b{scene};
  // Tagged "Loading", so additions that search for "MainCamera" leave this scene unchanged.
  Runtime::Camera* loading = b.Camera("Loading", "Loading", 0.0f, {0.0f, 0.0f, -10.0f});
  loading->SetCullingMask(1 << kWorldLayer);
  loading->SetClearFlags(Runtime::CameraClearFlags::SolidColor);
  loading->SetBackgroundColor({0.0f, 0.0f, 0.0f, 1.0f});
  Runtime::Shader* ui = FindOrMakeShader("UI/Default", {"SRPDefaultUnlit"}, 3000);
  Runtime::Shader* ground = FindOrMakeShader("Map/Ground", {"Forward", "DepthOnly"}, 2000);
  b.Renderer("LoadingBackdrop", ground, {0.0f, 0.0f, 5.0f});
  b.Renderer("LoadingBar", ui, {0.0f, -2.0f, 4.0f});
  return scene;
}

// Objects go before profiles, so the volume that refers to a profile is gone before the profile
// is. Cameras, renderers and lights go with their objects. Shaders are left in place.
void Destroy(SampleScene& scene) {
  for (Runtime::GameObject* go : scene.objects)
    if (go) Runtime::Object::DestroyImmediate(go);
  for (Runtime::VolumeProfile* profile : scene.profiles)
    if (profile) Runtime::Object::DestroyImmediate(profile);
  // Emptying the lists drops the dead pointers, so a second call, or one on a scene never built,
  // destroys nothing.
  scene = {};
  Runtime::RenderSettings::SetSun(nullptr);
  Runtime::RenderSettings::SetSkybox(nullptr);
}

}  // namespace Qel::Rendering::SRP::Samples

namespace Qel::Rendering::SRP::Samples {

// Gives one line per run of records from the same camera, in trace order. A camera that returns
// after another one gets a second line, because only the latest entry is compared.
std::vector<std::string> CameraSummary(const Runtime::FrameTrace& trace) {
  struct Counts {
    int opaque = 0, sky = 0, transparent = 0, depth = 0, bindings = 0, blits = 0, finalBlits = 0, uberBlits = 0;
  };
  std::vector<std::pair<std::string, Counts>> cameras;
  for (const Runtime::TraceRecord& record : trace.records()) {
    // A negative index means the record belongs to no camera.
    if (record.camera < 0) continue;
    const std::string& camera = trace.Name(record.camera);
    if (cameras.empty() || cameras.back().first != camera) {
      // Only a Camera record opens an entry; other records that arrive before it are dropped
      // instead of being added to the previous camera.
      if (record.kind != Runtime::TraceKind::Camera) continue;
      cameras.emplace_back(camera, Counts{});
    }
    Counts& c = cameras.back().second;
    // Records outside a buffer get an empty name, which matches none of the lists below.
    const std::string buffer = record.buffer >= 0 ? trace.Name(record.buffer) : std::string();
    switch (record.kind) {
      case Runtime::TraceKind::Draw: {
        // The operands of a draw begin with its count, so one record can add several: 5 in
        // "Opaques" and 2 in "SceneObjOpaques" make 7 opaque. Text without a leading number adds
        // 0.
        const int n = std::atoi(record.operands.c_str());
        if (buffer == "Opaques" || buffer == "SceneObjOpaques" || buffer == "OverrideOpaques") c.opaque += n;
        else if (buffer == "Transparents" || buffer == "LowResTransparents") c.transparent += n;
        else if (buffer == "PreDrawDepth" || buffer == "EarlyDepth" || buffer == "TransparentDepth") c.depth += n;
        // Features' draws are listed apart, by feature.
        break;
      }
      case Runtime::TraceKind::Sky: ++c.sky; break;
      case Runtime::TraceKind::Target: ++c.bindings; break;
      case Runtime::TraceKind::Blit: ++c.blits; break;
      case Runtime::TraceKind::Mesh:
        // Both are mesh draws and only the buffer name tells them apart. If a camera has both, the
        // line mentions just the plain final blit.
        if (buffer == "FinalBlit") ++c.finalBlits;
        else if (buffer == "UberPost") ++c.uberBlits;
        break;
      default: break;
    }
  }
  std::vector<std::string> lines;
  for (const auto& [camera, c] : cameras) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s: draws %d opaque, %d sky, %d transparent, %d depth-only; %d bindings, %d blits%s", camera.c_str(),
                  c.opaque, c.sky, c.transparent, c.depth, c.bindings, c.blits,
                  c.finalBlits ? ", final blit" : c.uberBlits ? ", final blit by the uber pass" : "");
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace Qel::Rendering::SRP::Samples
