/*
 * Draws a textured dome as the sky, and a cloud layer on a dome of its own. Both components find a
 * mesh through SkyDome and build a private material from their shader and texture; drawing is
 * skipped while either is missing. BackgroundDome hands itself to the Features registry and waits
 * for Draw, while Cloud submits its mesh from Update. The material lasts from enabling to
 * disabling, the mesh reference longer.
 */
#include "render/features/background_dome.h"

#include "render/pipeline/pipeline_context.h"
#include "runtime/render/command_buffer.h"
#include "runtime/render/light.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/transform.h"

using Qel::Rendering::SRP::Features;

namespace {

// The shared mesh of the dome object, its bounds made so large that it is
// never culled; null when the object or its mesh is missing.
Runtime::Mesh* DomeMesh(Runtime::GameObject* dome) {
  Runtime::MeshFilter* filter = dome ? dome->GetComponent<Runtime::MeshFilter>() : nullptr;
  Runtime::Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
  // The box reaches 1e9 units from the origin on each axis. It is set on the shared mesh itself,
  // so other users of that mesh get it too.
  if (mesh) mesh->SetBounds(Runtime::Bounds::FromCenterSize(Runtime::Vector3(0.0f), Runtime::Vector3(2e9f)));
  return mesh;
}

Runtime::Material* MakeMaterial(Runtime::Shader* shader, Runtime::Texture* mainTexture, const char* name) {
  auto* material = Runtime::New<Runtime::Material>(shader);
  material->SetName(name);
  material->SetMainTexture(mainTexture);
  // The flag is added to those already set. The component that made the material has to Drop it.
  material->SetHideFlags(material->hideFlags() | Runtime::HideFlags::DontSave);
  return material;
}

void Drop(Runtime::Ref<Runtime::Material>& material) {
  if (material) Runtime::Object::DestroyImmediate(material.Get());
  // Emptying the reference lets the next initMaterial build a new material.
  material = nullptr;
}

// A shader or main texture no longer the component's: the material goes.
void DropStale(Runtime::Ref<Runtime::Material>& material, const Runtime::Shader* shader, const Runtime::Texture* main) {
  // Needed because initMaterial keeps a material it already has, and would go on using the old
  // shader.
  if (material && (material->shader() != shader || material->mainTexture() != main)) Drop(material);
}

glm::vec4 Vec(const Runtime::Color& c) { return {c.r, c.g, c.b, c.a}; }
Runtime::Color Col(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

}  // namespace

BackgroundDome::~BackgroundDome() {
  // The registry must not keep a pointer to a dead dome, but another dome's registration is left
  // alone.
  if (Features::Instance().GetOVerrideSkybox() == this) Features::Instance().SetOverrideSkybox(nullptr);
  Drop(_material);
}

bool BackgroundDome::initMesh() {
  // A mesh once found is kept; SkyDome is read only until then.
  if (_mesh) return true;
  _mesh = DomeMesh(SkyDome.Get());
  return static_cast<bool>(_mesh);
}

bool BackgroundDome::initMaterial() {
  if (_material) return true;
  if (!Shader || !texture) return false;
  _material = MakeMaterial(Shader.Get(), texture.Get(), "BackgroundDome");
  _material->SetVector("_MainTex_ST", MainTexST);
  return true;
}

void BackgroundDome::updateMaterial() {
  if (!_material) return;
  _material->SetMainTexture(texture.Get());
  _material->SetVector("_MainTex_ST", MainTexST);
}

void BackgroundDome::OnEnable() {
  // Without a mesh no material is made, and with either missing the dome does not register, so the
  // current override stays.
  if (!initMesh() || !initMaterial()) return;
  updateMaterial();
  Features::Instance().SetOverrideSkybox(this);
}

void BackgroundDome::OnDisable() {
  Drop(_material);
  // Another dome enabled since then stays the sky.
  if (Features::Instance().GetOVerrideSkybox() == this) Features::Instance().SetOverrideSkybox(nullptr);
}

void BackgroundDome::OnValidate() {
  if (!isActiveAndEnabled()) return;
  // If the texture was just emptied, the material goes, initMaterial returns false and Draw does
  // nothing.
  DropStale(_material, Shader.Get(), texture.Get());
  if (initMesh() && initMaterial()) updateMaterial();
}

void BackgroundDome::Draw(Qel::Rendering::SRP::PipelineContext& context) {
  if (!_mesh || !_material || !context.context) return;
  Runtime::CommandBuffer* cmd = Runtime::CommandBufferPool::Get("DrawSkybox");
  // The identity matrix ignores the transform of the SkyDome object.
  cmd->DrawMesh(_mesh.Get(), Runtime::Matrix4x4(1.0f), _material.Get(), 0, -1);
  context.context->ExecuteCommandBuffer(*cmd);
  Runtime::CommandBufferPool::Release(cmd);
}

void BackgroundDome::ChangeSceneAtmosphere(const Runtime::Color&, float, float, bool isChangeSky) {
  if (!preTexture) return;
  // A second call overwrites the fog values saved by the first.
  oldFogColor = Runtime::RenderSettings::fogColor;
  oldFogStartDis = Runtime::RenderSettings::fogStartDistance;
  oldFogEndDis = Runtime::RenderSettings::fogEndDistance;
  if (isChangeSky) curTexture = preTexture;
}

void BackgroundDome::RecoverSceneAtmosphere() {
  // An empty curTexture means no sky change is in effect, so it stays empty.
  if (curTexture) curTexture = showTexture;
}

// The saved fog, showTexture and curTexture are run-time state and are not visited.
void BackgroundDome::VisitFields(Runtime::FieldVisitor& v) {
  using Runtime::Visit;
  Visit(v, "SkyDome", SkyDome);
  Visit(v, "Shader", Shader);
  Visit(v, "texture", texture);
  Visit(v, "MainTexST", MainTexST);
  Visit(v, "DrawLayer", DrawLayer);
  Visit(v, "preTexture", preTexture);
}

Cloud::~Cloud() { Drop(_material); }

bool Cloud::initMesh() {
  if (_mesh) return true;
  _mesh = DomeMesh(SkyDome.Get());
  return static_cast<bool>(_mesh);
}

bool Cloud::initMaterial() {
  if (_material) return true;
  if (!CloudShader || !CloudTexture) return false;
  _material = MakeMaterial(CloudShader.Get(), CloudTexture.Get(), "Cloud");
  return true;
}

void Cloud::updateMaterial() {
  // Dereferenced unchecked: the caller must have made sure the material exists, as Update does.
  Runtime::Material& m = *_material;
  m.SetInt("_TexTiling", CloudTextureTiling);
  m.SetFloat("_AlphaSaturation", AlphaSaturation);
  m.SetFloat("_RotateSpeed", RotateSpeed);
  m.SetColor("_SkyColor", SkyColor);
  if (!EnableLightColor) {
    // Switched off on every refresh, so clearing EnableLightColor takes effect at the next Update.
    // The light values keep their last setting.
    m.DisableKeyword("LIGHT_COLOR");
    return;
  }
  m.EnableKeyword("LIGHT_COLOR");
  m.SetColor("_LightColor", LightColor);
  m.SetFloat("_LightStep", LightStep);
  m.SetFloat("_LightStrength", LightStrength);
  // A w of 0 marks a direction, not a point. Without a transform the last direction stays.
  if (LightTransform) m.SetVector("_LightDir", Runtime::Vector4(LightTransform->forward(), 0.0f));
}

void Cloud::OnEnable() {
  // The results can be ignored because Update checks both the mesh and the material each frame.
  initMesh();
  initMaterial();
}

void Cloud::OnDisable() { Drop(_material); }

void Cloud::OnValidate() {
  if (!isActiveAndEnabled()) return;
  // Only shader and texture need this; the other settings reach the material at the next Update.
  DropStale(_material, CloudShader.Get(), CloudTexture.Get());
  initMesh();
  initMaterial();
}

void Cloud::Update() {
  if (!_mesh || !_material) return;
  updateMaterial();
  Runtime::Graphics::DrawMesh(_mesh.Get(), Runtime::Matrix4x4(1.0f), _material.Get(), 0, 0, false, false);
}

void Cloud::VisitFields(Runtime::FieldVisitor& v) {
  using Runtime::Visit;
  Visit(v, "SkyDome", SkyDome);
  Visit(v, "CloudShader", CloudShader);
  Visit(v, "CloudTexture", CloudTexture);
  Visit(v, "CloudTextureTiling", CloudTextureTiling);
  Visit(v, "AlphaSaturation", AlphaSaturation);
  Visit(v, "RotateSpeed", RotateSpeed);
  // Colours are visited as vectors. The copy back stores what a loading visitor wrote; with a
  // visitor that only reads, the colour comes back unchanged.
  glm::vec4 sky = Vec(SkyColor);
  Visit(v, "SkyColor", sky);
  SkyColor = Col(sky);
  Visit(v, "EnableLightColor", EnableLightColor);
  glm::vec4 light = Vec(LightColor);
  Visit(v, "LightColor", light);
  LightColor = Col(light);
  Visit(v, "LightStep", LightStep);
  Visit(v, "LightStrength", LightStrength);
  Visit(v, "LightTransform", LightTransform);
  Visit(v, "DrawLayer", DrawLayer);
}
