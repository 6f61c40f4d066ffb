// The background dome and the cloud layer. While enabled, a dome is the
// registry's sky override: every camera's sky step (and the configured
// draws that draw a sky) draw its textured dome mesh instead of the engine
// sky. The cloud layer submits its own dome mesh for every camera each
// frame, apart from the sky step. Both keep their mesh's bounds huge, so
// the dome is never culled. Main thread only.
#pragma once

#include "render/pipeline/features.h"
#include "runtime/field_visitor.h"
#include "runtime/render/material.h"
#include "runtime/render/mesh.h"
#include "runtime/render/texture.h"
#include "runtime/scene/component.h"
#include "runtime/scene/game_object.h"

class BackgroundDome final : public Runtime::MonoBehaviour, public Qel::Rendering::SRP::ISkybox {
  RUNTIME_OBJECT(BackgroundDome, Runtime::MonoBehaviour)
 public:
  BackgroundDome() = default;
  // A copy makes its own material when it is enabled.
  BackgroundDome(const BackgroundDome& other)
      : Runtime::MonoBehaviour(other),
        Qel::Rendering::SRP::ISkybox(other),
        SkyDome(other.SkyDome),
        Shader(other.Shader),
        texture(other.texture),
        MainTexST(other.MainTexST),
        DrawLayer(other.DrawLayer),
        preTexture(other.preTexture) {}
  ~BackgroundDome() override;

  Runtime::Ref<Runtime::GameObject> SkyDome;  // carries the mesh filter
  Runtime::Ref<Runtime::Shader> Shader;
  Runtime::Ref<Runtime::Texture2D> texture;  // reaches the material at the next enabling
  Runtime::Vector4 MainTexST{1.0f, 1.0f, 0.0f, 0.0f};
  int DrawLayer = 0;  // stored only
  Runtime::Ref<Runtime::Texture2D> preTexture;
  Runtime::Ref<Runtime::Texture2D> showTexture;  // texture as it was when created
  Runtime::Ref<Runtime::Texture2D> curTexture;
  Runtime::Color oldFogColor{};
  float oldFogStartDis = 0.0f;
  float oldFogEndDis = 0.0f;

  Runtime::Mesh* mesh() const { return _mesh.Get(); }
  Runtime::Material* material() const { return _material.Get(); }

  // One "DrawSkybox" buffer drawing the mesh at the origin, every pass of
  // the material; nothing until both are set up.
  void Draw(Qel::Rendering::SRP::PipelineContext& pipelineContext) override;
  // Records the scene fog (and, asked to, takes preTexture as curTexture);
  // applies nothing. Without preTexture it returns at once.
  void ChangeSceneAtmosphere(const Runtime::Color& fogColor, float fogStatDis, float fogEndDis, bool isChangeSky);
  void RecoverSceneAtmosphere();

  void Awake() override { showTexture = texture; }
  void OnEnable() override;
  // Only the dome that is the override clears it.
  void OnDisable() override;
  // The settings were edited.
  void OnValidate();
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  bool initMesh();
  bool initMaterial();
  void updateMaterial();

  Runtime::Ref<Runtime::Mesh> _mesh;
  Runtime::Ref<Runtime::Material> _material;
};

class Cloud final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(Cloud, Runtime::MonoBehaviour)
 public:
  Cloud() = default;
  Cloud(const Cloud& other)
      : Runtime::MonoBehaviour(other),
        SkyDome(other.SkyDome),
        CloudShader(other.CloudShader),
        CloudTexture(other.CloudTexture),
        CloudTextureTiling(other.CloudTextureTiling),
        AlphaSaturation(other.AlphaSaturation),
        RotateSpeed(other.RotateSpeed),
        SkyColor(other.SkyColor),
        EnableLightColor(other.EnableLightColor),
        LightColor(other.LightColor),
        LightStep(other.LightStep),
        LightStrength(other.LightStrength),
        LightTransform(other.LightTransform),
        DrawLayer(other.DrawLayer) {}
  ~Cloud() override;

  Runtime::Ref<Runtime::GameObject> SkyDome;
  Runtime::Ref<Runtime::Shader> CloudShader;
  Runtime::Ref<Runtime::Texture2D> CloudTexture;
  int CloudTextureTiling = 1;
  float AlphaSaturation = 1.5f;
  float RotateSpeed = 0.5f;
  Runtime::Color SkyColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool EnableLightColor = false;
  Runtime::Color LightColor{0.8f, 1.0f, 1.0f, 1.0f};
  float LightStep = 0.002f;
  float LightStrength = 0.4f;
  Runtime::Ref<Runtime::Transform> LightTransform;
  int DrawLayer = 0;  // stored only

  Runtime::Mesh* mesh() const { return _mesh.Get(); }
  Runtime::Material* material() const { return _material.Get(); }

  void OnEnable() override;
  void OnDisable() override;
  // Refreshes the material and submits the mesh on layer 0 for every
  // camera, without shadows.
  void Update() override;
  void OnValidate();
  void VisitFields(Runtime::FieldVisitor& v) override;

 private:
  bool initMesh();
  bool initMaterial();
  void updateMaterial();

  Runtime::Ref<Runtime::Mesh> _mesh;
  Runtime::Ref<Runtime::Material> _material;
};
