// The scripts' members of the render features: DepthMapHelper.OpenDepthMap
// and ShadowProjector.SetTarget, reached through GetOrAddComponent.
#include "host/tests/host_lua_test.h"
#include "render/features/depth_map_requests.h"
#include "render/features/shadow_project.h"
#include "render/pipeline/cameras.h"
#include "render/pipeline/features.h"
#include "runtime/render/camera.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

using Qel::Rendering::SRP::Cameras;
using Qel::Rendering::SRP::DepthMapFeature;
using Qel::Rendering::SRP::Features;
using Runtime::GameObject;

class LayerFeatureBindingsTest : public HostTest::HostLuaTest {
 protected:
  void SetUp() override {
    HostTest::HostLuaTest::SetUp();
    Forget();
    engine->Start();
    Bind();
  }
  void AfterStateClosed() override {
    Forget();
    HostTest::HostLuaTest::AfterStateClosed();
  }
  static void Forget() {
    Features::Instance().Dispose();
    Features::Instance().Initialize();
    Cameras::Reset();
  }
  void Global(const char* name, Runtime::Object* object) {
    Runtime::Lua::Push(L(), object);
    lua_setglobal(L(), name);
  }
  std::size_t DepthMapRegistrations() {
    std::size_t n = 0;
    for (const auto& item : Features::Instance().linkList()) n += item.featureType == typeid(DepthMapFeature) ? 1 : 0;
    return n;
  }
};

TEST_F(LayerFeatureBindingsTest, ScriptsOpenTheDepthMapOfTheMainCamera) {
  auto* cameraObject = GameObject::Create("Main");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<Runtime::Camera>();
  auto* hero = GameObject::Create("Hero");
  Global("hero", hero);
  EXPECT_EQ(Run("helper = hero:GetOrAddComponent(DepthMapHelper) helper:OpenDepthMap(true)"), "");
  auto* helper = hero->GetComponent<DepthMapHelper>();
  ASSERT_NE(helper, nullptr);
  EXPECT_TRUE(helper->isAddFeature);
  EXPECT_EQ(DepthMapRegistrations(), 1u);
  // The engine component's members are its base.
  EXPECT_EQ(Eval("helper:GetOrAddComponent(DepthMapHelper) == helper"), "true");
  EXPECT_EQ(Eval("hero:GetOrAddComponent(DepthMapHelper) == helper"), "true");

  const std::string wrong = Run("helper:OpenDepthMap('yes')");
  EXPECT_NE(wrong.find("invalid arguments to method: DepthMapHelper.OpenDepthMap"), std::string::npos) << wrong;
  EXPECT_NE(Run("helper:OpenDepthMap()").find("invalid arguments to method: DepthMapHelper.OpenDepthMap"),
            std::string::npos);
  EXPECT_EQ(DepthMapRegistrations(), 1u);

  EXPECT_EQ(Run("helper:OpenDepthMap(false)"), "");
  EXPECT_FALSE(helper->isAddFeature);
  EXPECT_EQ(DepthMapRegistrations(), 0u);
  EXPECT_EQ(Run("helper = nil hero = nil"), "");
}

TEST_F(LayerFeatureBindingsTest, ScriptsSetTheTargetAProjectedShadowFollows) {
  auto* hero = GameObject::Create("Hero");
  hero->transform()->SetPosition({3, 0, 4});
  auto* shadowObject = GameObject::Create("Shadow");
  Global("heroTransform", hero->transform());
  Global("shadowObject", shadowObject);
  EXPECT_EQ(Run("shadow = shadowObject:GetOrAddComponent(ShadowProjector) shadow:SetTarget(heroTransform)"), "");
  auto* shadow = shadowObject->GetComponent<ShadowProjector>();
  ASSERT_NE(shadow, nullptr);
  EXPECT_NE(shadowObject->GetComponent<Runtime::Projector>(), nullptr);
  EXPECT_EQ(shadow->target.Get(), hero->transform());
  engine->RunFrame();
  EXPECT_EQ(shadowObject->transform()->position(), Runtime::Vector3(3, 0, 4));  // offset 0

  const std::string wrong = Run("shadow:SetTarget(42)");
  EXPECT_NE(wrong.find("invalid arguments to method: ShadowProjector.SetTarget"), std::string::npos) << wrong;
  EXPECT_EQ(shadow->target.Get(), hero->transform());
  EXPECT_EQ(Run("shadow:SetTarget(nil)"), "");
  EXPECT_EQ(shadow->target.Get(), nullptr);
  EXPECT_EQ(Eval("shadow:GetOrAddComponent(ShadowProjector) == shadow"), "true");
  EXPECT_EQ(Run("shadow = nil heroTransform = nil shadowObject = nil"), "");
}

}  // namespace
