// The gradient sky: the texture's rows read back, its rebuild on a size
// change, the sun, moon, space and blend switches, the out-of-order
// blending calls and the component without a shader.
#include <gtest/gtest.h>

#include "render/features/gradient_sky.h"
#include "runtime/log.h"
#include "runtime/render/light.h"
#include "runtime/scene/game_object.h"
#include "runtime/tests/test_engine.h"

namespace {

using Runtime::Color;
using Runtime::LogType;

// Drives the sky component mostly by calling Update directly, then reads back the textures,
// keywords and material values it produced. Update does the work: it builds the material and the
// one-pixel-wide gradient texture when needed and makes the material the scene's skybox. Field
// edits therefore show up only after the next Update. The skybox lives in the static
// RenderSettings, which TearDown resets so that it does not reach the next test.
class GradientSkyTest : public RuntimeTest::EngineTest {
 protected:
  void SetUp() override {
    shader = Runtime::New<Runtime::Shader>("Skybox/Gradient");
    sky = Runtime::GameObject::Create("Sky")->AddComponent<Sky>();
    sky->SkyboxShader = shader;
  }
  void TearDown() override {
    Runtime::RenderSettings::Reset();
    RuntimeTest::EngineTest::TearDown();
  }
  // Both alpha keys are 1, so the ramp differs between its ends in colour alone.
  static Runtime::Gradient TwoKeys(Color bottom, Color top) {
    Runtime::Gradient g;
    const Runtime::GradientColorKey colors[] = {{bottom, 0.0f}, {top, 1.0f}};
    const Runtime::GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    g.SetKeys(colors, alphas);
    return g;
  }
  static void ExpectRow(const Runtime::Texture2D& texture, int row, const Color& expected) {
    const Color c = texture.GetPixel(0, row);
    // One 8-bit step of tolerance, since RGB24 rounds each channel: 0.25 is 63.75 of 255, and
    // either 63 or 64 passes. Alpha is not compared because the format stores none.
    EXPECT_NEAR(c.r, expected.r, 1.0f / 255.0f) << row;
    EXPECT_NEAR(c.g, expected.g, 1.0f / 255.0f) << row;
    EXPECT_NEAR(c.b, expected.b, 1.0f / 255.0f) << row;
  }
  Runtime::Shader* shader = nullptr;
  Sky* sky = nullptr;
};

TEST_F(GradientSkyTest, RowsSampleTheGradientFromBottomToTop) {
  sky->SetGradient(TwoKeys({0, 0, 0, 1}, {1, 0.5f, 0.25f, 1}));
  sky->Update();
  Runtime::Texture2D* tex = sky->tex0();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 1);
  EXPECT_EQ(tex->height(), 32);
  EXPECT_EQ(tex->format(), Runtime::TextureFormat::RGB24);
  EXPECT_EQ(tex->mipmapCount(), 1);
  EXPECT_EQ(tex->wrapMode(), Runtime::TextureWrapMode::Clamp);
  EXPECT_EQ(tex->filterMode(), Runtime::FilterMode::Bilinear);
  EXPECT_EQ(tex->applyCount(), 1);
  ExpectRow(*tex, 0, sky->SkyGradient.Evaluate(0.0f));
  ExpectRow(*tex, 31, sky->SkyGradient.Evaluate(1.0f));
  // Row y of a texture h high samples y / (h - 1), so that the last row lands exactly on 1. Row 16
  // of 32 is 16/31, about 0.516, not 0.5.
  ExpectRow(*tex, 16, sky->SkyGradient.Evaluate(16.0f / 31.0f));
  EXPECT_EQ(sky->material()->GetTexture("_MainTex"), tex);
  EXPECT_EQ(Runtime::RenderSettings::skybox(), sky->material());
  // Steady: not rebuilt, still the sky.
  sky->Update();
  EXPECT_EQ(tex->applyCount(), 1);
  // Two updates, two skybox writes, though the texture was uploaded once: the steady path still
  // assigns the skybox.
  EXPECT_EQ(Runtime::RenderSettings::skyboxWrites().size(), 2u);
  // An edit marks it dirty.
  sky->OnValidate();
  sky->Update();
  EXPECT_EQ(tex->applyCount(), 2);
}

TEST_F(GradientSkyTest, ANewSizeRemakesTheTextureWithoutADirtyMark) {
  sky->Update();
  // The Ref turns false once its object is destroyed, so the old texture can be tested after the
  // rebuild, where a raw pointer would dangle.
  Runtime::Ref<Runtime::Texture2D> old(sky->tex0());
  sky->TextureSize = Sky::EnumTextureSize::_64x1;
  // Rules out the dirty mark as the cause, so the rebuild below must come from the size
  // difference.
  ASSERT_FALSE(sky->tex0Dirty());
  sky->Update();
  EXPECT_FALSE(old);
  ASSERT_NE(sky->tex0(), nullptr);
  EXPECT_EQ(sky->tex0()->height(), 64);
  ExpectRow(*sky->tex0(), 63, sky->SkyGradient.Evaluate(1.0f));
}

TEST_F(GradientSkyTest, SunMoonAndSpaceSwitches) {
  sky->SunColor = {1.0f, 0.0f, 0.0f, 1.0f};
  sky->MoonAlpha = 1.0f;
  sky->MoonSize = -1.0f;
  sky->SpaceAlpha = 0.5f;
  sky->SpaceRotY = 90.0f;
  sky->Update();
  Runtime::Material* m = sky->material();
  EXPECT_TRUE(m->IsKeywordEnabled("SUN_ON"));
  EXPECT_EQ(m->GetColor("_SunColor"), (Color{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(m->IsKeywordEnabled("MOON_ON"));
  const Runtime::Vector4 moon = m->GetVector("_MoonDirSize");
  // The w component fits a reciprocal of the size: 2 gives 0.5 further down. The negative size set
  // above gives 8 instead of a negative value.
  EXPECT_FLOAT_EQ(moon.w, 8.0f);
  // 45 degrees down from the forward axis.
  EXPECT_NEAR(moon.y, -0.70710677f, 1e-5f);
  EXPECT_NEAR(moon.z, 0.70710677f, 1e-5f);
  EXPECT_TRUE(m->IsKeywordEnabled("SPACE_ON"));
  // Matrices are indexed column first, so [2][0] is the X part of where the Z axis goes: sin 90° =
  // 1.
  EXPECT_NEAR(m->GetMatrix("_SpaceTrans")[2][0], 1.0f, 1e-5f);  // +Z turned onto +X
  EXPECT_FALSE(m->IsKeywordEnabled("BLEND_ON"));

  sky->SunColor = {0.0f, 0.0f, 0.0f, 0.5f};  // black, whatever the alpha
  sky->MoonSize = 2.0f;
  sky->Update();
  EXPECT_TRUE(m->IsKeywordEnabled("SUN_OFF"));
  EXPECT_FALSE(m->IsKeywordEnabled("SUN_ON"));
  // Still the earlier red: switching the sun off changes the keywords and leaves the colour in the
  // material untouched.
  EXPECT_EQ(m->GetColor("_SunColor"), (Color{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(m->GetVector("_MoonDirSize").w, 0.5f);

  sky->MoonAlpha = 0.0f;
  sky->SpaceAlpha = 0.0f;
  sky->Update();
  EXPECT_TRUE(m->IsKeywordEnabled("MOON_OFF"));
  EXPECT_TRUE(m->IsKeywordEnabled("SPACE_OFF"));
  EXPECT_FALSE(m->IsKeywordEnabled("SPACE_ON"));
}

TEST_F(GradientSkyTest, BlendingCallsOutOfOrderWarnAndAFadeSettlesOnItsTarget) {
  Runtime::LogCapture log;
  // Neither call has a blend to act on, so both give the same warning, hence the count of 2. The
  // null start has its own message and leaves isBlending false.
  sky->UpdateBlending(0.5f);
  sky->StopBlending();
  sky->StartBlending(nullptr);
  EXPECT_EQ(log.Count(LogType::Warning, "【渐变天空盒】没有在blending状态"), 2);
  EXPECT_EQ(log.Count(LogType::Warning, "【渐变天空盒】Gradient为null"), 1);
  EXPECT_FALSE(sky->isBlending);

  const Runtime::Gradient night = TwoKeys({0, 0, 0.1f, 1}, {0, 0, 0.3f, 1});
  sky->StartBlending(&night);
  sky->UpdateBlending(0.25f);
  sky->Update();
  Runtime::Material* m = sky->material();
  EXPECT_TRUE(m->IsKeywordEnabled("BLEND_ON"));
  ASSERT_NE(sky->tex1(), nullptr);
  EXPECT_EQ(m->GetTexture("_BlendTex"), sky->tex1());
  EXPECT_FLOAT_EQ(m->GetFloat("_BlendFactor"), 0.25f);
  ExpectRow(*sky->tex1(), 31, {0, 0, 0.3f, 1});

  // Stopping makes the target the sky's own gradient, and the next Update rebuilds tex0 from it:
  // row 0 then holds night's bottom blue, 0.1.
  sky->StopBlending();
  EXPECT_EQ(sky->SkyGradient, night);
  sky->Update();
  EXPECT_FALSE(m->IsKeywordEnabled("BLEND_ON"));
  ExpectRow(*sky->tex0(), 0, {0, 0, 0.1f, 1});
}

TEST_F(GradientSkyTest, WithoutAShaderItWarnsOnceAndSwitchesItselfOff) {
  // This test needs real frames: the second one shows that the component, disabled by the first,
  // does not warn again.
  engine->Start();
  sky->SkyboxShader = nullptr;
  Runtime::LogCapture log;
  engine->RunFrame();
  engine->RunFrame();
  EXPECT_EQ(log.Count(LogType::Warning, "【渐变天空盒】无法创建天空盒材质，天空盒已关闭"), 1);
  EXPECT_FALSE(sky->enabled());
  EXPECT_EQ(sky->material(), nullptr);
}

TEST_F(GradientSkyTest, DisablingDestroysTheMaterialAndTheNextEnableMakesANewOne) {
  sky->Update();
  Runtime::Ref<Runtime::Material> first(sky->material());
  sky->SetEnabled(false);
  EXPECT_FALSE(first);
  // The dirty mark makes the next Update rebuild the gradient texture along with the new material.
  EXPECT_TRUE(sky->tex0Dirty());
  sky->SetEnabled(true);
  sky->Update();
  ASSERT_NE(sky->material(), nullptr);
  EXPECT_EQ(Runtime::RenderSettings::skybox(), sky->material());
}

}  // namespace
