// The scripts' members of the UI's render-order groups and effects: the
// manager through its singleton, the order items, the greyscale and grey
// switches and the canvas classes, all reached from Lua.
#include "host/tests/host_lua_test.h"
#include "runtime/render/material.h"
#include "runtime/render/renderer.h"
#include "runtime/scene/game_object.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "runtime/ui/canvas_scaler.h"
#include "runtime/ui/image.h"
#include "runtime/ui/rect_transform.h"
#include "ui/override_order_group_mgr.h"
#include "ui/ui3d_model.h"
#include "ui/ui_material_effect.h"
#include "ui/ui_override_order.h"

namespace {

using Runtime::GameObject;

// The manager is a singleton that outlives a single test, so whatever one test registers or
// changes would be seen by the next. The fixture therefore puts it back both before and after a
// test: stopped, with an interval of 60. The screen object is the common parent for what Child
// builds, and scripts reach it as a global.
class UIOrderScriptsTest : public HostTest::HostLuaTest {
 protected:
  void SetUp() override {
    HostTest::HostLuaTest::SetUp();
    engine->Start();
    OverrideOrderGroupMgr::Instance().OnGameStop();
    OverrideOrderGroupMgr::Instance().SetGroupCanvasOrderInterval(60);
    Bind();
    screen = GameObject::Create("Screen");
    screen->AddComponent<Runtime::RectTransform>();
    screen->AddComponent<Runtime::UI::CanvasScaler>();
    Global("screen", screen);
  }
  void AfterStateClosed() override {
    OverrideOrderGroupMgr::Instance().OnGameStop();
    OverrideOrderGroupMgr::Instance().SetGroupCanvasOrderInterval(60);
    HostTest::HostLuaTest::AfterStateClosed();
  }
  // lua_setglobal pops the pushed value, so the Lua stack is as deep after the call as before.
  void Global(const char* name, Runtime::Object* object) {
    Runtime::Lua::Push(L(), object);
    lua_setglobal(L(), name);
  }
  GameObject* Child(const char* name) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<Runtime::RectTransform>();
    go->transform()->SetParent(screen->transform(), false);
    return go;
  }
  GameObject* screen = nullptr;
};

// Checks the order numbers that follow from a root canvas at 100: the popup's own canvas gets 101
// and the mesh handed to the 3D model gets 103. They are read after the script has called the
// manager's Update.
TEST_F(UIOrderScriptsTest, TheManagerOrdersWhatTheScriptsAdd) {
  GameObject* popup = Child("Popup");
  GameObject* stage = Child("Stage");
  auto* mesh = GameObject::Create("Mesh");
  mesh->AddComponent<Runtime::MeshRenderer>();
  Global("popup", popup);
  Global("stage", stage);
  Global("mesh", mesh);
  EXPECT_EQ(Run("canvas = screen:GetOrAddComponent(Engine.Canvas)\n"
                "canvas.sortingOrder = 100\n"
                "order = popup:GetOrAddComponent(UIOverrideOrder)\n"
                "model = stage:GetOrAddComponent(UI3DModel)\n"
                "model:SetIsSupportClip(true)\n"
                "model:OnAddGameobject(mesh)\n"),
            "");
  engine->RunFrame();  // the nested canvas joins at its first frame
  // An interval of 0 is not taken over: the manager still reports 60 further down.
  EXPECT_EQ(Run("mgr = Vantor.Singleton_OverrideOrderGroupMgr.Instance\n"
                "mgr:SetGroupCanvasOrderInterval(0)\n"
                "mgr:Update()\n"),
            "");
  EXPECT_EQ(Eval("popup:GetOrAddComponent(Engine.Canvas).sortingOrder"), "101");
  // The script wrote nothing but sortingOrder on this canvas, yet overrideSorting must read true.
  EXPECT_EQ(Eval("canvas.overrideSorting"), "true");
  EXPECT_EQ(Eval("order:GetTarget() == popup"), "true");
  EXPECT_EQ(Eval("model:GetTarget() == stage"), "true");
  EXPECT_EQ(mesh->GetComponent<Runtime::MeshRenderer>()->sortingOrder(), 103);
  EXPECT_EQ(OverrideOrderGroupMgr::Instance().GroupCanvasOrderInterval(), 60);
  // Taking the mesh out of the model puts its renderer's order back to 0. The stop is called from
  // Lua but checked on the C++ side, which shows that both reach the same instance.
  EXPECT_EQ(Run("model:OnRemoveGameObject(mesh) mgr:OnGameStop()"), "");
  EXPECT_EQ(mesh->GetComponent<Runtime::MeshRenderer>()->sortingOrder(), 0);
  EXPECT_FALSE(OverrideOrderGroupMgr::Instance().isStarted());
  // Drops the script's references to engine objects while the Lua state is still open.
  EXPECT_EQ(Run("canvas = nil order = nil model = nil mgr = nil"), "");
}

TEST_F(UIOrderScriptsTest, EffectsGreysAndGroupsFromTheScripts) {
  GameObject* fx = Child("Fx");
  GameObject* icon = Child("Icon");
  icon->AddComponent<Runtime::UI::Image>();
  auto* greyMaterial = Runtime::New<Runtime::Material>();
  Global("fx", fx);
  Global("icon", icon);
  Global("greyMaterial", greyMaterial);
  // SetIsGrey is called on the screen, yet the icon's image ends up with the grey material, so the
  // switch reaches down to children. The image is added before the script runs, so the switch
  // finds something to change.
  EXPECT_EQ(Run("effect = fx:GetOrAddComponent(UIEffect)\n"
                "effect.orderOffset = 1000\n"
                "gray = icon:GetOrAddComponent(UIGrayscale)\n"
                "gray.GrayScale = 256\n"
                "grey = screen:GetOrAddComponent(UIGrey)\n"
                "grey:SetIsGrey(true, greyMaterial)\n"
                "group = screen:GetOrAddComponent(Engine.CanvasGroup)\n"
                "group.alpha = 0.5\n"
                "group.blocksRaycasts = false\n"),
            "");
  EXPECT_EQ(Eval("effect.orderOffset"), "1000");
  EXPECT_EQ(Eval("effect:GetTarget() == fx"), "true");
  EXPECT_EQ(Eval("gray.GrayScale"), "256");
  // The script property still reads 256, but the material key holds 0, which is what 256 leaves in
  // eight bits: 256 - 256 = 0.
  EXPECT_EQ(icon->GetComponent<Vantor::UIMaterialEffect>()->MaterialKey().GrayScale, 0);
  EXPECT_EQ(Eval("grey:GetIsGrey()"), "true");
  EXPECT_EQ(icon->GetComponent<Runtime::UI::Image>()->material(), greyMaterial);
  // 0.5 is exact in binary, so its printed text can be compared directly.
  EXPECT_EQ(Eval("group.alpha"), "0.5");
  EXPECT_EQ(Eval("group.blocksRaycasts"), "false");
  // Both sides are compared as printed text, so IntToEnum(0) has to print the same as the named
  // member.
  EXPECT_EQ(Eval("AnimatorCullingMode.AlwaysAnimate"), Eval("AnimatorCullingMode.IntToEnum(0)"));
  EXPECT_EQ(Run("effect = nil gray = nil grey = nil group = nil"), "");
}

}  // namespace
