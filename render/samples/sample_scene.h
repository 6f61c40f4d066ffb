// The sample game's render scenes, built in code: what the client renders
// every frame once the render host is up, and what the golden traces of
// render/tests/golden/ are recorded from.
//   "main + UI": a lit scene of 30 renderers in the opaque, alpha-test and
//   transparent queues with a sun and three point lights, and a UI camera
//   showing a 3D model;
//   the main camera carries a post-processing volume with bloom on;
//   "loading": a loading camera only.
// AddLayerFeatures adds the layer-draw and projected-shadow features to
// "main + UI", AddReflectiveWater its reflective pond, AddSceneFeatures the
// fog, gradient sky and clouds, and AddBackgroundDome a dome as the sky.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "runtime/render/camera.h"
#include "runtime/render/frame_trace.h"
#include "runtime/render/renderer.h"
#include "runtime/render/volume.h"

namespace Qel::Rendering::SRP {

class QelRenderPipelineAsset;
class PipelineResources;

namespace Samples {

// The layer the UI camera sees (the engine's "UI" layer), and the one the
// sample world is on, so that the main camera draws nothing else of a game.
constexpr int kUILayer = 5;
constexpr int kWorldLayer = 8;
// The layer the scene's projected shadow takes its casters from, named
// "CastShadow" by AddLayerFeatures.
constexpr int kCastShadowLayer = 9;

struct SampleScene {
  std::vector<Runtime::Camera*> cameras;  // in the order the frame draws them
  std::vector<Runtime::Renderer*> renderers;
  std::vector<Runtime::GameObject*> objects;  // every object the scene made
  std::vector<Runtime::VolumeProfile*> profiles;
};

// Gives the asset's built-in resources (made when it has none) the
// sample's built-in shaders and depth-copy kernel where they are missing:
// the settings file cannot name shaders, so code supplies them.
void InstallBuiltinShaders(QelRenderPipelineAsset& asset);

// Makes the engine render through Graphics::RenderFrame, first giving
// whichever pipeline asset has become effective (the quality tiers swap it)
// the sample's built-in shaders, which neither the settings file nor a
// bundle can name.
void RenderWithBuiltinShaders(Runtime::Engine& engine);

// `uiCamera`: the game's own UI camera to show the model with; null makes
// one named "UICamera".
SampleScene BuildMainAndUI(Runtime::Camera* uiCamera = nullptr);
SampleScene BuildLoading();
// On "main + UI": the main camera's outline and scene planar shadow, drawn
// by the heroes (their bits and a "PlanarShadow" pass), a sun object at
// "weath/sun" giving the shadows their direction, and a projected shadow
// following Hero0, which casts as a scene object from "CastShadow".
void AddLayerFeatures(SampleScene& scene);
// On "main + UI": the main camera's timed screen distortion
// (PostEffectHelper) and water wave (WaterWaveCom, with "Hidden/WaterWave").
void AddPostEffects(SampleScene& scene);
// On "main + UI": the pond becomes a reflective water (its shader offers
// the water's reflection texture) mirroring the rocks, which get a
// "BaseOnly" pass and the reflection bit.
void AddReflectiveWater(SampleScene& scene);
// On "main + UI": the height fog on the main camera, the gradient sky as
// the engine sky, and a cloud layer on layer 0, which the main camera then
// also sees.
void AddSceneFeatures(SampleScene& scene);
// A background dome, enabled: it becomes the sky every camera draws.
void AddBackgroundDome(SampleScene& scene);
// On "main + UI": the four sparks become one effect under "Sparks" with an
// effect component over their renderers; Spark3 stands 130 units out,
// beyond the default far distance of the effect culling.
void AddSparkEffect(SampleScene& scene);
// On "main + UI": a statue beside the heroes, a skinned cube carrying the
// geometry-shader outline with its twelve edge records. The outline
// registers and draws only on a device with geometry shaders.
void AddGeometryOutline(SampleScene& scene);
// "geometry outline: ..." - whether the statue's outline is registered and
// drew in the last frame, and the render utilities run on the scene: the
// sphere and box around the world renderers' centres.
std::string GeometryOutlineSummary(const SampleScene& scene);
// Destroys what the scene made and clears the sun and sky it set.
void Destroy(SampleScene& scene);

// One line per camera of a traced frame: its draws (opaque, sky,
// transparent), bindings, blits and whether the final blit ran in it.
std::vector<std::string> CameraSummary(const Runtime::FrameTrace& trace);

}  // namespace Samples
}  // namespace Qel::Rendering::SRP
