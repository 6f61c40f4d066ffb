// Lights and the scene's render settings (sun, ambient probe, sky, fog).
// The culling reads the enabled lights; the pipeline reads the settings.
// Main thread only.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "runtime/scene/component.h"
#include "runtime/field_visitor.h"
#include "runtime/math.h"
#include "runtime/render/culling.h"

namespace Runtime {

class Material;

enum class LightShadows : int { None = 0, Hard = 1, Soft = 2 };
enum class LightmapBakeType : int { Mixed = 1, Baked = 2, Realtime = 4 };
enum class MixedLightingMode : int { IndirectOnly = 0, Subtractive = 1, Shadowmask = 2 };

struct LightBakingOutput {
  bool isBaked = false;
  LightmapBakeType lightmapBakeType = LightmapBakeType::Realtime;
  MixedLightingMode mixedLightingMode = MixedLightingMode::IndirectOnly;
};

class Light final : public Behaviour {
  RUNTIME_OBJECT(Light, Behaviour)
 public:
  Light();
  Light(const Light& other);
  ~Light() override;

  LightType type() const { return type_; }
  void SetType(LightType type) { type_ = type; }
  Color color() const { return color_; }
  void SetColor(const Color& color) { color_ = color; }
  float intensity() const { return intensity_; }
  void SetIntensity(float intensity) { intensity_ = intensity; }
  float range() const { return range_; }
  void SetRange(float range) { range_ = range; }
  // Full cone angle in degrees.
  float spotAngle() const { return spotAngle_; }
  void SetSpotAngle(float degrees) { spotAngle_ = degrees; }
  LightShadows shadows() const { return shadows_; }
  void SetShadows(LightShadows shadows) { shadows_ = shadows; }
  const LightBakingOutput& bakingOutput() const { return bakingOutput_; }
  void SetBakingOutput(const LightBakingOutput& output) { bakingOutput_ = output; }

  // Colour times intensity; with Graphics::lightsUseLinearIntensity the
  // colour is linearised first, else the product is taken as it is.
  Color finalColor() const;

  // Every live light, in creation order (enabled or not).
  static std::span<Light* const> allLights();

  void VisitFields(FieldVisitor& v) override;

 private:
  LightType type_ = LightType::Point;
  Color color_{1, 1, 1, 1};
  float intensity_ = 1.0f;
  float range_ = 10.0f;
  float spotAngle_ = 30.0f;
  LightShadows shadows_ = LightShadows::None;
  LightBakingOutput bakingOutput_;
};

// Second-order spherical harmonics: 9 coefficients for each of r, g, b.
struct SphericalHarmonicsL2 {
  std::array<std::array<float, 9>, 3> coefficients{};
  float& operator()(int rgb, int coefficient) {
    return coefficients[static_cast<std::size_t>(rgb)][static_cast<std::size_t>(coefficient)];
  }
  float operator()(int rgb, int coefficient) const {
    return coefficients[static_cast<std::size_t>(rgb)][static_cast<std::size_t>(coefficient)];
  }
  bool operator==(const SphericalHarmonicsL2&) const = default;
};

enum class FogMode : int { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

// The active scene's lighting and sky settings.
class Texture;

// Where a scene's ambient light comes from (engine numbers).
enum class AmbientMode : int { Skybox = 0, Trilight = 1, Flat = 3, Custom = 4 };

class RenderSettings {
 public:
  static inline AmbientMode ambientMode = AmbientMode::Skybox;
  static inline float ambientIntensity = 1.0f;
  static inline Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};
  static inline Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
  static inline Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
  static inline Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
  // The reflection cube map used instead of the sky's; null for none.
  static Texture* customReflection();
  static void SetCustomReflection(Texture* cubemap);

  static Light* sun();
  static void SetSun(Light* light);
  static inline SphericalHarmonicsL2 ambientProbe{};
  static inline float reflectionIntensity = 1.0f;
  static inline Color subtractiveShadowColor{0.42f, 0.478f, 0.627f, 1.0f};

  static Material* skybox();
  // The writes, oldest first: the material's name, or "" for none. At most
  // the last kMaxSkyboxWrites are kept (droppedSkyboxWrites counts the
  // others) in a ring, so a sky set every frame neither grows the log nor,
  // once it is full, allocates; the ordered list is made when asked for.
  static constexpr std::size_t kMaxSkyboxWrites = 1024;
  static void SetSkybox(Material* material);
  static const std::vector<std::string>& skyboxWrites();
  static std::size_t droppedSkyboxWrites();

  static inline bool fog = false;
  static inline FogMode fogMode = FogMode::ExponentialSquared;
  static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
  static inline float fogDensity = 0.01f;
  static inline float fogStartDistance = 0.0f;
  static inline float fogEndDistance = 300.0f;

  // Back to the defaults above, no sun, no sky and no writes.
  static void Reset();
};

// sRGB <-> linear for one channel, as the engine converts colours.
float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
Color GammaToLinear(const Color& color);
Color LinearToGamma(const Color& color);

}  // namespace Runtime
