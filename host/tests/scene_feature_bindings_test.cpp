// The scripts' members of the background dome: texture read and replaced,
// and Draw, which scripts can only call without a pipeline context.
#include "host/tests/host_lua_test.h"
#include "render/features/background_dome.h"
#include "render/pipeline/features.h"
#include "runtime/render/mesh.h"
#include "runtime/render/render_pipeline.h"
#include "runtime/render/texture.h"
#include "runtime/scene/game_object.h"

namespace {

using Qel::Rendering::SRP::Features;
using Runtime::GameObject;

// Starts the engine and the script bindings for a test that shares scene objects with Lua.
class SceneFeatureBindingsTest : public HostTest::HostLuaTest {
 protected:
  void SetUp() override {
    HostTest::HostLuaTest::SetUp();
    engine->Start();
    Bind();
  }
  void AfterStateClosed() override {
    // The feature settings are a singleton that outlives the test, so the skybox override must not
    // stay set.
    Features::Instance().SetOverrideSkybox(nullptr);
    HostTest::HostLuaTest::AfterStateClosed();
  }
  // Publishes an engine object to the scripts under a global name.
  void Global(const char* name, Runtime::Object* object) {
    Runtime::Lua::Push(L(), object);
    lua_setglobal(L(), name);
  }
};

TEST_F(SceneFeatureBindingsTest, ScriptsReadAndReplaceTheDomePictureAndCannotDrawIt) {
  auto* meshObject = GameObject::Create("DomeMesh");
  meshObject->AddComponent<Runtime::MeshFilter>()->SetSharedMesh(Runtime::New<Runtime::Mesh>("Dome"));
  auto* go = GameObject::Create("Sky");
  // Kept inactive while the fields are filled in, so the dome finds its mesh, shader and texture
  // when it is enabled.
  go->SetActive(false);
  auto* dome = go->AddComponent<BackgroundDome>();
  auto* stars = Runtime::New<Runtime::Texture2D>(2, 2);
  stars->SetName("Stars");
  dome->SkyDome = meshObject;
  dome->Shader = Runtime::New<Runtime::Shader>("Sky/Dome");
  dome->texture = stars;
  go->SetActive(true);
  auto* dawn = Runtime::New<Runtime::Texture2D>(2, 2);
  dawn->SetName("Dawn");
  Global("skyObject", go);
  Global("dawn", dawn);
  Global("stars", stars);
  EXPECT_EQ(Run("dome = skyObject:GetOrAddComponent(BackgroundDome)"), "");
  // The texture reaches Lua by two ways, through the field and as a global, and must still compare
  // equal.
  EXPECT_EQ(Eval("dome.texture == stars"), "true");
  EXPECT_EQ(Run("dome.texture = dawn"), "");
  EXPECT_EQ(dome->texture.Get(), dawn);
  // Setting the field does not touch the material, which still shows the old picture.
  EXPECT_EQ(dome->material()->mainTexture(), stars);  // until it is enabled again

  // An unchanged count after the call shows that drawing without a context leaves no command
  // buffer taken from the pool.
  const int buffers = Runtime::CommandBufferPool::liveCount();
  EXPECT_EQ(Run("dome:Draw(nil)"), "");
  EXPECT_EQ(Runtime::CommandBufferPool::liveCount(), buffers);
  // A wrong type, a missing argument, an object of another class and a nil receiver are all
  // refused with the same message.
  for (const char* call : {"dome:Draw('x')", "dome:Draw()", "dome:Draw(dome)", "dome.Draw(nil, nil)"}) {
    const std::string error = Run(call);
    EXPECT_NE(error.find("invalid arguments to method: BackgroundDome.Draw"), std::string::npos) << call << error;
  }
  EXPECT_EQ(Eval("dome.texture == dawn"), "true");
  EXPECT_EQ(Run("dome = nil skyObject = nil dawn = nil stars = nil"), "");
}

}  // namespace
