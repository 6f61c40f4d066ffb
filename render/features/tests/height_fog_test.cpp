// The height fog: two full-screen passes on the main camera, one before and
// one after the transparents, each in the other intermediate and bound
// NoLoad_Store without a clear; the depth texture includes the
// transparents even while a material is missing.
#include <gtest/gtest.h>

#include "render/features/height_fog.h"
#include "render/features/tests/feature_scene.h"
#include "runtime/scene/game_object.h"

namespace {

using namespace FeatureTest;

class HeightFogTest : public FeatureSceneTest {
 protected:
  void SetUp() override {
    FeatureSceneTest::SetUp();
    MakeScene();
    // The bindings keep the load and store actions they ask for.
    asset->optimizeSetting.useRenderBuffAction = true;
    fogShader = MakeShader("Fog/Height", {}, 2000);
  }
  Runtime::Material* FogMaterial(const char* name) {
    auto* material = Runtime::New<Runtime::Material>(fogShader);
    material->SetName(name);
    return material;
  }
  // Set up before it wakes, as a scene loads it.
  HightFogStartup* AddFog(Runtime::Material* first, Runtime::Material* second) {
    auto* go = Runtime::GameObject::Create("Fog");
    go->SetActive(false);
    auto* fog = go->AddComponent<HightFogStartup>();
    fog->material1 = first;
    fog->material2 = second;
    go->SetActive(true);
    return fog;
  }
  // Indexes of a camera's records of "<kind> <buffer>".
  std::vector<std::size_t> Find(const std::vector<std::string>& records, const std::string& what) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i] == what) at.push_back(i);
    return at;
  }
  std::vector<std::string> FogBlits() {
    std::vector<std::string> out;
    for (const auto& line : Operands("Main", TraceKind::Blit))
      if (line.find("Fog") != std::string::npos) out.push_back(line);
    return out;
  }
  // After the depth copy the depth buffer is stored again, so the depth
  // texture includes the transparents.
  void ExpectDepthKeptForTheTransparents(const std::vector<std::string>& records) {
    const auto copies = Find(records, "BLIT CopyDetphMap");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(records[copies[0] + 1], "TARGET SetRenderTarget(Load_Store, Load_Store)");
  }
  Runtime::Shader* fogShader = nullptr;
};

TEST_F(HeightFogTest, TheImageGoesThroughEachMaterialAroundTheTransparents) {
  Camera* main = MakeCamera("Main", "MainCamera");
  AddFog(FogMaterial("Fog1"), FogMaterial("Fog2"));
  Frame({main});
  const auto records = Records("Main");
  const auto blits = Find(records, "BLIT Hight Fog");
  const auto transparents = Find(records, "DRAW Transparents");
  ASSERT_EQ(blits.size(), 2u);
  ASSERT_EQ(transparents.size(), 1u);
  EXPECT_LT(blits[0], transparents[0]);
  EXPECT_GT(blits[1], transparents[0]);
  // Into the other intermediate and back.
  const auto lines = FogBlits();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "IntermediateColor1 -> IntermediateColor2 Fog1#0");
  EXPECT_EQ(lines[1], "IntermediateColor2 -> IntermediateColor1 Fog2#0");
  // Each destination bound without loading and without a clear, and the
  // camera's target bound again for what follows.
  for (std::size_t at : blits) {
    EXPECT_EQ(records[at - 1], "TARGET SetRenderTarget(NoLoad_Store, NoLoad_Store)");
    EXPECT_EQ(records[at + 1], "TARGET SetRenderTarget(Load_Store, Load_Store)");
  }
  for (const auto& record : records) EXPECT_NE(record, "CLEAR Hight Fog");
  ExpectDepthKeptForTheTransparents(records);
  EXPECT_EQ(Features::Instance().FeaturesRanLastFrame("Main"), (std::vector<std::string>{"HightFog"}));
}

TEST_F(HeightFogTest, AMissingMaterialSkipsItsPassButKeepsTheIntermediatesAndDepth) {
  Camera* main = MakeCamera("Main", "MainCamera");
  HightFogStartup* half = AddFog(nullptr, FogMaterial("Fog2"));
  Frame({main});
  const auto lines = FogBlits();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Fog2#0"), std::string::npos);
  ExpectDepthKeptForTheTransparents(Records("Main"));

  AddFog(nullptr, nullptr);
  Runtime::Object::DestroyImmediate(half->gameObject());
  Frame({main});
  EXPECT_TRUE(FogBlits().empty());
  bool intermediate = false;
  for (const auto& binding : Reader().Bindings("Main")) intermediate |= binding.color == "IntermediateColor1";
  EXPECT_TRUE(intermediate);
  ExpectDepthKeptForTheTransparents(Records("Main"));
}

TEST_F(HeightFogTest, TheHightFogSwitchChangesNothing) {
  Camera* main = MakeCamera("Main", "MainCamera");
  AddFog(FogMaterial("Fog1"), FogMaterial("Fog2"));
  Switch("HightFog", false);
  Frame({main});
  EXPECT_EQ(FogBlits().size(), 2u);
}

TEST_F(HeightFogTest, EnabledBeforeTheMainCameraExistsFogsFromItsFirstFrame) {
  Cameras::Reset();
  auto* fog = AddFog(FogMaterial("Fog1"), FogMaterial("Fog2"));
  EXPECT_EQ(Features::Instance().heldCount(), 2u);
  Camera* main = MakeCamera("Main", "MainCamera");
  Frame({main});
  EXPECT_EQ(FogBlits().size(), 2u);
  EXPECT_EQ(RegistrationsOf(fog->hightFog1.get()).size(), 1u);
  // Disabled: both leave the registry.
  fog->SetEnabled(false);
  EXPECT_TRUE(RegistrationsOf(fog->hightFog1.get()).empty());
  EXPECT_TRUE(RegistrationsOf(fog->hightFog2.get()).empty());
  Frame({main});
  EXPECT_TRUE(FogBlits().empty());
}

TEST_F(HeightFogTest, TheFogRateControlIsInertWithoutAFeature) {
  auto* go = Runtime::GameObject::Create("Control");
  auto* com = go->AddComponent<HightFogCom>();
  Runtime::Material* material = FogMaterial("Fog1");
  com->SetMaterial(material);
  com->SetFogRate(0.5f);
  EXPECT_EQ(com->material.Get(), nullptr);
  EXPECT_EQ(com->cloneMaterial.Get(), nullptr);
  // Handed a feature, the rate goes to a copy the feature draws with.
  HightFog feature(nullptr);
  com->hightFog = &feature;
  com->SetMaterial(material);
  EXPECT_EQ(feature.material(), material);
  com->SetFogRate(0.5f);
  ASSERT_NE(com->cloneMaterial.Get(), nullptr);
  EXPECT_EQ(feature.material(), com->cloneMaterial.Get());
  EXPECT_FLOAT_EQ(com->cloneMaterial->GetFloat("_FogRate"), 0.5f);
  EXPECT_FLOAT_EQ(material->GetFloat("_FogRate"), 0.0f);
  com->ResetFogRate();
  EXPECT_FLOAT_EQ(com->cloneMaterial->GetFloat("_FogRate"), 0.0f);
  auto* controller = go->AddComponent<HightFogController>();
  EXPECT_FLOAT_EQ(controller->fogRate, 0.2f);
}

}  // namespace
