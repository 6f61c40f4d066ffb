// Shared fixture of the feature tests: the pipeline-frame scene fixture with
// every quality switch of the project's table on, a main camera at the
// origin looking along +Z, and helpers to read what a frame drew.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/pipeline/feature_settings.h"
#include "render/pipeline/tests/frame_scene.h"
#include "runtime/log.h"
#include "runtime/scene/layers.h"

namespace FeatureTest {

using namespace FrameScene;

class FeatureSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    switches = TqFeaturesSettings::CreateWithAllRecords();
    switches->TryAddFeatureSettings();
    for (const auto& [name, setting] : switches->featureSettingDic()) setting->enable = true;
    asset->featuresSetting = switches;
    lit = MakeShader("Lit", {"Forward", "DepthOnly"}, 2000);
  }
  void TearDown() override {
    Runtime::LayerMask::ResetLayerNames();
    SceneTest::TearDown();
  }
  void Switch(const std::string& name, bool on) { switches->Find(name)->enable = on; }
  // A renderer at `position` with a 1 m box, on `layer`.
  Runtime::MeshRenderer* Place(const char* name, Runtime::Shader* shader, Runtime::Vector3 position,
                               std::uint32_t renderingLayers = RenderingLayerMask::Default, int layer = 0) {
    Runtime::MeshRenderer* r = MakeRenderer(name, shader, renderingLayers);
    r->gameObject()->SetLayer(layer);
    r->transform()->SetPosition(position);
    r->SetBounds(Runtime::Bounds::FromCenterSize(position, {1.0f, 1.0f, 1.0f}));
    return r;
  }
  // The registrations of a feature object.
  std::vector<const FeatureItem*> RegistrationsOf(const IFeature* feature) {
    std::vector<const FeatureItem*> out;
    for (const FeatureItem& item : Features::Instance().linkList())
      if (item.feature == feature) out.push_back(&item);
    return out;
  }
  // The renderers of a camera's draw lists of that name, each "renderer:tag".
  std::vector<std::string> DrawnBy(const std::string& camera, const std::string& list) { return Drawn(camera, list); }
  // The DRAW operands ("2 opaque sort 59 ...") of a camera's lists of that name.
  std::vector<std::string> DrawHeads(const std::string& camera, const std::string& list) {
    std::vector<std::string> out;
    const auto& trace = Trace();
    for (const auto& record : trace.records())
      if (record.kind == TraceKind::Draw && record.camera >= 0 && trace.Name(record.camera) == camera &&
          record.buffer >= 0 && trace.Name(record.buffer) == list)
        out.push_back(record.operands);
    return out;
  }

  TqFeaturesSettings* switches = nullptr;
};

}  // namespace FeatureTest
