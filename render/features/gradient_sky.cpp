/*
 * Drives a gradient skybox: each Update makes sure a material exists, installs it as the engine
 * sky and pushes the current settings into it. Gradients are baked into one-pixel-wide textures
 * only when a dirty flag is set or the size has changed, so the setters merely copy keys and raise
 * a flag, and the work happens at the next Update. Sun, moon, space and blending are each switched
 * by shader keywords. The component owns its material and both textures and destroys them itself.
 */
#include "render/features/gradient_sky.h"

#include <algorithm>
#include <limits>

#include "runtime/log.h"
#include "runtime/render/light.h"

using Runtime::Color;
using Runtime::Vector3;
using Runtime::Vector4;

namespace {

// Built once on first use and then shared; each Sky starts with a copy of it. Key 0 is the pale
// bottom colour, key 1 the blue top, with full alpha at both ends.
const Runtime::Gradient& DefaultSkyGradient() {
  static const Runtime::Gradient gradient = [] {
    Runtime::Gradient g;
    const Runtime::GradientColorKey colors[] = {{{0.94f, 0.97f, 0.83f, 1.0f}, 0.0f}, {{0.35f, 0.45f, 0.62f, 1.0f}, 1.0f}};
    const Runtime::GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    g.SetKeys(colors, alphas);
    return g;
  }();
  return gradient;
}

// "Below the smallest positive float": zero or less.
bool Off(float value) { return value < std::numeric_limits<float>::denorm_min(); }

}  // namespace

Sky::Sky() : SkyGradient(DefaultSkyGradient()) {}

// The material, textures and dirty flags are left out on purpose. The destructor destroys what it
// holds, so two components sharing those objects would destroy them twice; the flags start true
// and make the copy bake its own.
Sky::Sky(const Sky& other)
    : Runtime::MonoBehaviour(other),
      SkyboxShader(other.SkyboxShader),
      SkyGradient(other.SkyGradient),
      TextureSize(other.TextureSize),
      SunColor(other.SunColor),
      SunOffset(other.SunOffset),
      MoonTex(other.MoonTex),
      MoonRotX(other.MoonRotX),
      MoonRotY(other.MoonRotY),
      MoonSize(other.MoonSize),
      MoonAlpha(other.MoonAlpha),
      SpaceTex(other.SpaceTex),
      SpaceRotX(other.SpaceRotX),
      SpaceRotY(other.SpaceRotY),
      SpaceRotZ(other.SpaceRotZ),
      SpaceAlpha(other.SpaceAlpha),
      Stretch(other.Stretch),
      Exposure(other.Exposure),
      isBlending(other.isBlending),
      _blendFactor(other._blendFactor),
      _blendGradient(other._blendGradient) {}

Sky::~Sky() {
  if (_material) Runtime::Object::DestroyImmediate(_material.Get());
  DropTextures();
}

void Sky::DropTextures() {
  for (auto* texture : {&_tex0, &_tex1})
    if (*texture) Runtime::Object::DestroyImmediate(texture->Get());
}

void Sky::SetGradient(const Runtime::Gradient& gradient) {
  SkyGradient.CopyKeysFrom(gradient);
  _tex0Dirty = true;
}

void Sky::StartBlending(const Runtime::Gradient* gradient) {
  if (!gradient) {
    Runtime::Debug::LogWarning("【渐变天空盒】Gradient为null");
    return;
  }
  isBlending = true;
  _blendGradient.CopyKeysFrom(*gradient);
  // A restart during a running blend also lands here: the factor drops to 0 and the flag forces a
  // new bake even though _tex1 may still hold the former target.
  _blendFactor = 0.0f;
  _tex1Dirty = true;
}

void Sky::UpdateBlending(float factor) {
  if (!isBlending) {
    Runtime::Debug::LogWarning("【渐变天空盒】没有在blending状态");
    return;
  }
  // The factor is not clamped; it reaches the shader as given at the next Update.
  _blendFactor = factor;
}

void Sky::StopBlending() {
  if (!isBlending) {
    Runtime::Debug::LogWarning("【渐变天空盒】没有在blending状态");
    return;
  }
  // The target becomes the base gradient, so _tex0 must be baked again. The next updateMaterial
  // then turns BLEND_ON off, while _tex1 stays for a later blend.
  SkyGradient.CopyKeysFrom(_blendGradient);
  _tex0Dirty = true;
  isBlending = false;
}

void Sky::Update() {
  if (!initMaterial()) {
    Runtime::Debug::LogWarning("【渐变天空盒】无法创建天空盒材质，天空盒已关闭");
    // Switching off keeps the warning from repeating every frame.
    SetEnabled(false);
    return;
  }
  updateMaterial();
}

// Only the material goes; the textures stay for the next enabling. Both flags are raised so that
// they are filled again from whatever the gradients hold by then.
void Sky::OnDisable() {
  if (_material) Runtime::Object::DestroyImmediate(_material.Get());
  _material = nullptr;
  _tex0Dirty = true;
  _tex1Dirty = true;
}

bool Sky::initMaterial() {
  if (!_material) {
    if (!SkyboxShader) return false;
    auto* made = Runtime::New<Runtime::Material>(SkyboxShader.Get());
    made->SetName("GradientSky");
    made->SetHideFlags(made->hideFlags() | Runtime::HideFlags::DontSave);
    _material = made;
  }
  // Set at every Update and not just on creation, so this sky takes over again if something else
  // has replaced it.
  Runtime::RenderSettings::SetSkybox(_material.Get());
  return true;
}

void Sky::Refresh(Runtime::Ref<Runtime::Texture2D>& texture, bool& dirty, const Runtime::Gradient& gradient) {
  const int size = static_cast<int>(TextureSize);
  // The height alone tells whether the size setting has changed, since the width is fixed at 1. A
  // new texture has no content yet, so it raises the caller's flag and falls through to the fill.
  if (!texture || texture->height() != size) {
    if (texture) Runtime::Object::DestroyImmediate(texture.Get());
    auto* made = Runtime::New<Runtime::Texture2D>(1, size, Runtime::TextureFormat::RGB24, false);
    made->SetHideFlags(made->hideFlags() | Runtime::HideFlags::DontSave);
    made->SetWrapMode(Runtime::TextureWrapMode::Clamp);
    made->SetFilterMode(Runtime::FilterMode::Bilinear);
    made->SetAnisoLevel(1);
    texture = made;
    dirty = true;
  }
  if (!dirty) return;
  rows_.resize(static_cast<std::size_t>(size));
  // Dividing by size - 1 puts the first row at exactly 0 and the last at exactly 1: with 32 rows,
  // row 31 samples 31/31 = 1. The smallest listed size is 32, so the divisor is not zero.
  const float last = static_cast<float>(size - 1);
  for (int i = 0; i < size; ++i) rows_[static_cast<std::size_t>(i)] = gradient.Evaluate(static_cast<float>(i) / last);
  texture->SetPixels(rows_);
  // No mipmaps are rebuilt, as the texture was made without them.
  texture->Apply(false);
  dirty = false;
}

void Sky::updateMaterial() {
  Runtime::Material& m = *_material;
  Refresh(_tex0, _tex0Dirty, SkyGradient);
  m.SetTexture("_MainTex", _tex0.Get());
  m.SetFloat("_Stretch", Stretch);
  m.SetFloat("_Exposure", Exposure);

  // The sun is judged by its weighted brightness, alpha left out. The default colour gives 0.152 +
  // 0.188 + 0.003, about 0.34, so the sun is on; black gives 0. Each ON and OFF keyword pair is
  // switched together so that just one of the two is set.
  if (Off(0.299f * SunColor.r + 0.587f * SunColor.g + 0.114f * SunColor.b)) {
    m.DisableKeyword("SUN_ON");
    m.EnableKeyword("SUN_OFF");
  } else {
    m.DisableKeyword("SUN_OFF");
    m.EnableKeyword("SUN_ON");
    m.SetColor("_SunColor", SunColor);
    m.SetFloat("_SunOffset", SunOffset);
  }

  if (Off(MoonAlpha)) {
    m.DisableKeyword("MOON_ON");
    m.EnableKeyword("MOON_OFF");
  } else {
    m.DisableKeyword("MOON_OFF");
    m.EnableKeyword("MOON_ON");
    const Vector3 d = Runtime::EulerToQuaternion({MoonRotX, MoonRotY, 0.0f}) * Vector3(0.0f, 0.0f, 1.0f);
    m.SetTexture("_MoonTex", MoonTex.Get());
    // The direction takes xyz and the size goes in w, inverted: MoonSize 0 gives 8, the default
    // 0.8 gives 2 and 1 gives 0.5. Values outside 0 to 1 are clamped, which keeps w between 0.5
    // and 8.
    m.SetVector("_MoonDirSize", Vector4(d, 8.0f - 7.5f * std::clamp(MoonSize, 0.0f, 1.0f)));
    m.SetFloat("_MoonAlpha", MoonAlpha);
  }

  if (Off(SpaceAlpha)) {
    m.DisableKeyword("SPACE_ON");
    m.EnableKeyword("SPACE_OFF");
  } else {
    m.DisableKeyword("SPACE_OFF");
    m.EnableKeyword("SPACE_ON");
    m.SetTexture("_SpaceTex", SpaceTex.Get());
    m.SetMatrix("_SpaceTrans", glm::mat4_cast(Runtime::EulerToQuaternion({SpaceRotX, SpaceRotY, SpaceRotZ})));
    m.SetFloat("_SpaceAlpha", SpaceAlpha);
  }

  if (!isBlending) {
    m.DisableKeyword("BLEND_ON");
    return;
  }
  // The second texture is baked only while blending, so a size change made in between is picked up
  // here when the next blend starts.
  Refresh(_tex1, _tex1Dirty, _blendGradient);
  m.EnableKeyword("BLEND_ON");
  m.SetTexture("_BlendTex", _tex1.Get());
  m.SetFloat("_BlendFactor", _blendFactor);
}

void Sky::VisitFields(Runtime::FieldVisitor& v) {
  using Runtime::Visit;
  Visit(v, "SkyboxShader", SkyboxShader);
  Visit(v, "TextureSize", TextureSize);
  // The colour travels as a vec4 and is copied back afterwards, so a visitor that writes values
  // changes SunColor too.
  glm::vec4 sun(SunColor.r, SunColor.g, SunColor.b, SunColor.a);
  Visit(v, "SunColor", sun);
  SunColor = {sun.x, sun.y, sun.z, sun.w};
  Visit(v, "SunOffset", SunOffset);
  Visit(v, "MoonTex", MoonTex);
  Visit(v, "MoonRotX", MoonRotX);
  Visit(v, "MoonRotY", MoonRotY);
  Visit(v, "MoonSize", MoonSize);
  Visit(v, "MoonAlpha", MoonAlpha);
  Visit(v, "SpaceTex", SpaceTex);
  Visit(v, "SpaceRotX", SpaceRotX);
  Visit(v, "SpaceRotY", SpaceRotY);
  Visit(v, "SpaceRotZ", SpaceRotZ);
  Visit(v, "SpaceAlpha", SpaceAlpha);
  Visit(v, "Stretch", Stretch);
  Visit(v, "Exposure", Exposure);
}
