/*
 * Keeps a process-wide list of lights, maintained by their constructors and destructor, and the
 * scene settings that hold the sun, the sky and a bounded log of sky writes. The settings live in
 * function-local statics, made on first use and reached through accessors. The log is stored as a
 * ring and put in order only when it is read. The sRGB conversions at the end also serve a light's
 * final colour.
 */
#include "runtime/render/light.h"

#include <algorithm>
#include <cmath>

#include "runtime/render/material.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/texture.h"

namespace Runtime {

namespace {

// Never destroyed: a light outliving static destruction still finds it.
std::vector<Light*>& Lights() {
  static auto* all = new std::vector<Light*>();
  return *all;
}

struct SceneSettings {
  Ref<Light> sun;
  Ref<Material> skybox;
  // A ring once full: `oldest` is where the next write goes.
  std::vector<std::string> skyboxWrites;
  std::size_t oldest = 0;
  std::size_t droppedSkyboxWrites = 0;
  std::vector<std::string> ordered;  // built when asked for
};

SceneSettings& Settings() {
  static SceneSettings settings;
  return settings;
}

}  // namespace

Light::Light() { Lights().push_back(this); }

// The list holds addresses, so a copy has to register itself; a defaulted constructor would leave
// it out. A field added to Light must be added here by hand too.
Light::Light(const Light& other)
    : Behaviour(other),
      type_(other.type_),
      color_(other.color_),
      intensity_(other.intensity_),
      range_(other.range_),
      spotAngle_(other.spotAngle_),
      shadows_(other.shadows_),
      bakingOutput_(other.bakingOutput_) {
  Lights().push_back(this);
}

// Erasing shifts the later entries down, which keeps the rest in creation order.
Light::~Light() { std::erase(Lights(), this); }

// A view of the list itself: creating or destroying a light while iterating over it can invalidate
// the span.
std::span<Light* const> Light::allLights() { return Lights(); }

Color Light::finalColor() const {
  const Color c = Graphics::lightsUseLinearIntensity ? GammaToLinear(color_) : color_;
  // Alpha is scaled as well. A channel of 0.5 at intensity 2 gives 1.0 as it is, or about 0.43
  // when linearised first.
  return {c.r * intensity_, c.g * intensity_, c.b * intensity_, c.a * intensity_};
}

void Light::VisitFields(FieldVisitor& v) {
  Visit(v, "type", type_);
  // The colour goes through a vec4 and back, so a visitor that writes fields changes the light
  // too.
  glm::vec4 color(color_.r, color_.g, color_.b, color_.a);
  Visit(v, "color", color);
  color_ = {color.x, color.y, color.z, color.w};
  Visit(v, "intensity", intensity_);
  Visit(v, "range", range_);
  Visit(v, "spotAngle", spotAngle_);
  Visit(v, "shadows", shadows_);
}

Light* RenderSettings::sun() { return Settings().sun.Get(); }
void RenderSettings::SetSun(Light* light) { Settings().sun = light; }
Material* RenderSettings::skybox() { return Settings().skybox.Get(); }

void RenderSettings::SetSkybox(Material* material) {
  SceneSettings& s = Settings();
  s.skybox = material;
  const std::string_view name = material ? std::string_view(material->name()) : std::string_view();
  // While the log is filling, `oldest` stays 0 and storage order is write order.
  if (s.skyboxWrites.size() < RenderSettings::kMaxSkyboxWrites) {
    s.skyboxWrites.emplace_back(name);
    return;
  }
  // Full: the oldest entry gives its place, and its storage, to the new one.
  s.skyboxWrites[s.oldest].assign(name);
  // Write 1025 replaces index 0 and moves `oldest` to 1; after index 1023 it wraps back to 0.
  s.oldest = (s.oldest + 1) % s.skyboxWrites.size();
  ++s.droppedSkyboxWrites;
}

std::size_t RenderSettings::droppedSkyboxWrites() { return Settings().droppedSkyboxWrites; }

const std::vector<std::string>& RenderSettings::skyboxWrites() {
  SceneSettings& s = Settings();
  // The returned list is one shared buffer, rewritten by the next call. With an empty log the loop
  // doesn't run, so the modulo never sees a zero size.
  s.ordered.resize(s.skyboxWrites.size());
  for (std::size_t i = 0; i < s.skyboxWrites.size(); ++i)
    s.ordered[i] = s.skyboxWrites[(s.oldest + i) % s.skyboxWrites.size()];
  return s.ordered;
}

namespace {
Ref<Texture>& CustomReflectionRef() {
  static Ref<Texture> cubemap;
  return cubemap;
}
}  // namespace

Texture* RenderSettings::customReflection() { return CustomReflectionRef().Get(); }
void RenderSettings::SetCustomReflection(Texture* cubemap) { CustomReflectionRef() = cubemap; }

// These values repeat the initialisers in the header, so a changed default has to be changed in
// both places.
void RenderSettings::Reset() {
  CustomReflectionRef() = nullptr;
  ambientMode = AmbientMode::Skybox;
  ambientIntensity = 1.0f;
  ambientLight = ambientSkyColor = {0.212f, 0.227f, 0.259f, 1.0f};
  ambientEquatorColor = {0.114f, 0.125f, 0.133f, 1.0f};
  ambientGroundColor = {0.047f, 0.043f, 0.035f, 1.0f};
  SceneSettings& s = Settings();
  s.sun.Reset();
  s.skybox.Reset();
  s.skyboxWrites.clear();
  s.ordered.clear();
  // Has to go back to 0 along with the clear: the refilling log appends from index 0, and a
  // leftover offset would rotate the ordered list.
  s.oldest = 0;
  s.droppedSkyboxWrites = 0;
  ambientProbe = {};
  reflectionIntensity = 1.0f;
  subtractiveShadowColor = {0.42f, 0.478f, 0.627f, 1.0f};
  fog = false;
  fogMode = FogMode::ExponentialSquared;
  fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
  fogDensity = 0.01f;
  fogStartDistance = 0.0f;
  fogEndDistance = 300.0f;
}

float GammaToLinearSpace(float v) {
  // Negative input takes the linear segment and stays negative, while the inverse below clamps it
  // to 0. Values above 1 are not clamped either way.
  if (v <= 0.04045f) return v / 12.92f;
  return std::pow((v + 0.055f) / 1.055f, 2.4f);
}

float LinearToGammaSpace(float v) {
  if (v <= 0.0f) return 0.0f;
  if (v <= 0.0031308f) return v * 12.92f;
  return 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

Color GammaToLinear(const Color& c) {
  // Alpha is coverage, not light, so it passes through unconverted.
  return {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
}

Color LinearToGamma(const Color& c) {
  return {LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a};
}

}  // namespace Runtime
