// The host's creation and first frame with the JVM up, as on the phone: the
// crash report's channel id comes from the native channel agent, and the
// UI's default material gets the host's default UI shader.
#include <gtest/gtest.h>

#include <memory>

#include "host/game_root.h"
#include "platform/channel_agent.h"
#include "platform/webgl_plat_setting.h"
#include "runtime/android/fake_java.h"
#include "runtime/clock.h"
#include "runtime/crash_report.h"
#include "runtime/engine.h"
#include "runtime/render/material.h"
#include "runtime/scene/scene.h"
#include "runtime/ui/graphic.h"
#include "testsupport/refusing_port.h"

namespace {

using Runtime::Android::FakeJava;

class GameRootCreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FakeJava::Reset());
    Vantor::ChannelAgent::ResetForTests();
    GameRoot::Settings& s = GameRoot::settings();
    s = GameRoot::Settings{};
    s.startJvm = true;
    // A boot would find nobody there.
    SrpEngine::WebGL::WebGLPlatSetting setting;
    setting.queryUrl = port.Url() + "/query";
    setting.platType = SrpEngine::WebGL::WebGLPlatType::Android;
    s.platSetting = setting;
    Runtime::CrashReport::state() = {};
  }
  void TearDown() override {
    GameRoot::StopServices();
    engine.reset();
    Runtime::SceneManager::ClearBuild();
    Vantor::ChannelAgent::ResetForTests();
    FakeJava::Reset();
  }
  // Scene 0 brings the host: its creation runs.
  void StartEngine() {
    engine = std::make_unique<Runtime::Engine>(clock);
    GameRoot::RegisterScenes();
    engine->Start();
    ASSERT_NE(GameRoot::Instance(), nullptr);
  }

  TestSupport::RefusingPort port;
  Runtime::FakeClock clock;
  std::unique_ptr<Runtime::Engine> engine;
};

TEST_F(GameRootCreationTest, TheCrashReportTakesTheChannelIdOfTheNativeChannelAgent) {
  ASSERT_TRUE(FakeJava::Set("ChannelAgent.getChannelID", "7001"));
  StartEngine();
  // Not the platform setting's fallback "dev", which the boot's channel id
  // gives before the channel agent and the launch query are in.
  EXPECT_EQ(Runtime::CrashReport::state().channelId, "7001");
  EXPECT_TRUE(Runtime::CrashReport::state().initialized);
}

TEST_F(GameRootCreationTest, TheFirstFrameGivesTheUIDefaultMaterialTheDefaultUIShader) {
  Runtime::Material* material = Runtime::UI::Graphic::defaultGraphicMaterial();
  material->SetShader(nullptr);
  StartEngine();
  EXPECT_EQ(material->shader(), nullptr);  // not on creation
  engine->RunFrame();
  Runtime::Shader* shader = GameRoot::Instance()->defaultUIShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->name(), "UI/Default");
  EXPECT_EQ(Runtime::UI::Graphic::defaultGraphicMaterial(), material);
  EXPECT_EQ(material->shader(), shader);
  EXPECT_EQ(material->name(), "Default UI Material");
}

}  // namespace
