// Whole-camera frames with the post chain: the frame scene's asset with the
// bloom and uber shaders, and cameras that carry a volume profile with the
// bloom and distortion components.
#pragma once

#include <string>

#include "render/pipeline/tests/frame_scene.h"
#include "render/post/post_processing.h"
#include "runtime/render/volume.h"

namespace PostTest {

using namespace FrameScene;

class PostFixture : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    MakeScene();
    bloomShader = MakeShader("Hidden/PostProcessing/Bloom", {}, 2000);
    for (int i = 0; i < 5; ++i) bloomShader->AddPass({"SRPDefaultUnlit", {}});
    resources->postShaders.bloom = bloomShader;
    resources->postShaders.uber = MakeShader("Hidden/PostProcessing/Uber", {}, 2000);
    Runtime::SystemInfo::SetCapabilities(Runtime::GpuCapabilities{});
  }
  // A volume on the camera's object with both components, neither
  // overriding anything yet (bloom intensity 0, distortion off).
  Runtime::VolumeProfile* AddVolume(Camera* camera) {
    auto* profile = Runtime::New<Runtime::VolumeProfile>();
    profile->Add<Bloom>();
    profile->Add<Distortion>();
    camera->gameObject()->AddComponent<Runtime::Volume>()->SetSharedProfile(profile);
    return profile;
  }
  void SetMasks(std::int32_t scene, std::int32_t ui) {
    asset->postProcessing.scenePostProcessing = scene;
    asset->postProcessing.uiPostProcessing = ui;
  }
  PostProcessing& Post() { return Forward().postProcessing(); }
  Runtime::Material* UberMaterial() {
    return Forward().context().TryGetSharedMaterial(resources->postShaders.uber.Get());
  }

  Runtime::Shader* bloomShader = nullptr;
};

}  // namespace PostTest
