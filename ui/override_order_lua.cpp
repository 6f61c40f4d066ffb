/*
 * Gives Lua scripts access to the order-group manager, the UI components that carry render orders
 * or greying, and the canvas classes. Scripts reach the manager through the `Instance` variable of
 * a separate accessor class, while the components are bound as classes over their engine base.
 * Small free functions sit between script and object: they take the object pointer first, and on
 * null they return a neutral value or do nothing. The Register functions then open a class or enum
 * on the given state, attach those functions under their script names and close it again.
 */
#include "ui/override_order_lua.h"

#include <memory>

#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/camera.h"
#include "runtime/render/renderer.h"
#include "runtime/ui/canvas.h"
#include "runtime/ui/canvas_group.h"
#include "ui/override_order_group_mgr.h"
#include "ui/ui3d_model.h"
#include "ui/ui_effect.h"
#include "ui/ui_material_effect.h"
#include "ui/ui_override_order.h"

namespace {

using Runtime::UI::Canvas;
using Runtime::UI::CanvasGroup;

// The class of the lazily created singleton's accessor.
struct SingletonOverrideOrderGroupMgr {};

// Written directly against `lua_State`, so it pushes its own result. The handle is an aliasing
// `shared_ptr` built on an empty owner: it points at the manager but has no control block, so a
// script dropping it cannot destroy the singleton.
int MgrInstance(lua_State* L) {
  // The manager lives for the whole process: the handle owns nothing.
  Runtime::Lua::Push(L, std::shared_ptr<OverrideOrderGroupMgr>(std::shared_ptr<void>(),
                                                               &OverrideOrderGroupMgr::Instance()));
  // One value was left on the Lua stack as the result.
  return 1;
}
void MgrOnGameStop(OverrideOrderGroupMgr* mgr) {
  if (mgr) mgr->OnGameStop();
}
// The null test here covers the manager only; the range rule is the manager's own, which ignores
// an interval of 0 or less.
void MgrSetInterval(OverrideOrderGroupMgr* mgr, int interval) {
  if (mgr) mgr->SetGroupCanvasOrderInterval(interval);
}
// Lets a script run the frame step at once, apart from the frame listener that normally drives it.
void MgrUpdate(OverrideOrderGroupMgr* mgr) {
  if (mgr) mgr->Update();
}

// Null comes back both for a missing item and for an item whose target is null, so a script cannot
// tell the two apart.
Runtime::GameObject* OrderTarget(UIOverrideOrder* item) { return item ? item->GetTarget() : nullptr; }
Runtime::GameObject* ModelTarget(UI3DModel* model) { return model ? model->GetTarget() : nullptr; }
void ModelSetIsSupportClip(UI3DModel* model, bool flag) {
  if (model) model->SetIsSupportClip(flag);
}
// Only the component is tested; `object` goes on as given, null included.
void ModelAdd(UI3DModel* model, Runtime::GameObject* object) {
  if (model) model->OnAddGameobject(object);
}
void ModelRemove(UI3DModel* model, Runtime::GameObject* object) {
  if (model) model->OnRemoveGameObject(object);
}
Runtime::GameObject* EffectTarget(UIEffect* effect) { return effect ? effect->GetTarget() : nullptr; }
// A missing effect reads as 0, the same as an effect without an offset.
int GetOrderOffset(UIEffect* effect) { return effect ? effect->orderOffset : 0; }
// Assigns the field and calls nothing on the group manager.
void SetOrderOffset(UIEffect* effect, int offset) {
  if (effect) effect->orderOffset = offset;
}
int GetGrayScale(Vantor::UIGrayscale* grey) { return grey ? grey->GrayScale() : 0; }
void SetGrayScale(Vantor::UIGrayscale* grey, int value) {
  if (grey) grey->SetGrayScale(value);
}
// `material` is handed on unchecked, so a null one reaches the component.
void SetIsGrey(UIGrey* grey, bool isGrey, Runtime::Material* material) {
  if (grey) grey->SetIsGrey(isGrey, material);
}
bool GetIsGrey(UIGrey* grey) { return grey && grey->GetIsGrey(); }

int GetSortingOrder(Canvas* c) { return c ? c->sortingOrder() : 0; }
// On a canvas that heads an order group this also moves the group's band, which starts at the
// canvas's own order: going from 0 to 120 makes the band start at 120.
void SetSortingOrder(Canvas* c, int order) {
  if (c) c->SetSortingOrder(order);
}
bool GetOverrideSorting(Canvas* c) { return c && c->overrideSorting(); }
void SetOverrideSorting(Canvas* c, bool value) {
  if (c) c->SetOverrideSorting(value);
}
Runtime::Camera* GetWorldCamera(Canvas* c) { return c ? c->worldCamera() : nullptr; }
void SetWorldCamera(Canvas* c, Runtime::Camera* camera) {
  if (c) c->SetWorldCamera(camera);
}
float GetAlpha(CanvasGroup* g) { return g ? g->alpha() : 0.0f; }
// No clamping happens here; a value such as 1.5 reaches the canvas group as it is.
void SetAlpha(CanvasGroup* g, float alpha) {
  if (g) g->SetAlpha(alpha);
}
bool GetBlocksRaycasts(CanvasGroup* g) { return g && g->blocksRaycasts(); }
void SetBlocksRaycasts(CanvasGroup* g, bool value) {
  if (g) g->SetBlocksRaycasts(value);
}
bool GetInteractable(CanvasGroup* g) { return g && g->interactable(); }
void SetInteractable(CanvasGroup* g, bool value) {
  if (g) g->SetInteractable(value);
}

}  // namespace

// No base class and no AddComponentType, unlike the component bindings: the manager is a plain
// singleton. OnGameStartup is not among the functions bound here, so this class lets a script stop
// the manager but not start it.
void RegisterOverrideOrderGroupMgr(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<OverrideOrderGroupMgr>("OverrideOrderGroupMgr");
  L.RegFunction("OnGameStop", Function<&MgrOnGameStop>);
  L.RegFunction("SetGroupCanvasOrderInterval", Function<&MgrSetInterval>);
  L.RegFunction("Update", Function<&MgrUpdate>);
  L.EndClass();
}

// The accessor type is an empty struct that serves only as a distinct C++ type to hang the script
// class on.
void RegisterSingletonOverrideOrderGroupMgr(Runtime::Lua::LuaState& L) {
  L.BeginClass<SingletonOverrideOrderGroupMgr>("Singleton_OverrideOrderGroupMgr");
  // MgrInstance already has the Lua C function signature, so it goes in without the `Function`
  // wrapper. The null in the setter's place leaves the variable without one.
  L.RegVar("Instance", MgrInstance, nullptr);
  L.EndClass();
}

void RegisterUIOverrideOrder(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  // The same string goes to AddComponentType and to BeginClass, here and in the other component
  // bindings; a rename has to change both.
  AddComponentType<UIOverrideOrder>("UIOverrideOrder");
  L.BeginClass<UIOverrideOrder, Runtime::MonoBehaviour>("UIOverrideOrder");
  L.RegFunction("GetTarget", Function<&OrderTarget>);
  L.EndClass();
}

void RegisterUI3DModel(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<UI3DModel>("UI3DModel");
  L.BeginClass<UI3DModel, Runtime::MonoBehaviour>("UI3DModel");
  L.RegFunction("GetTarget", Function<&ModelTarget>);
  L.RegFunction("SetIsSupportClip", Function<&ModelSetIsSupportClip>);
  // Lua names are case-sensitive, and this one has a small "o" in "object" where
  // OnRemoveGameObject has a capital. Scripts depend on these exact spellings.
  L.RegFunction("OnAddGameobject", Function<&ModelAdd>);
  L.RegFunction("OnRemoveGameObject", Function<&ModelRemove>);
  L.EndClass();
}

void RegisterUIEffect(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<UIEffect>("UIEffect");
  L.BeginClass<UIEffect, Runtime::MonoBehaviour>("UIEffect");
  L.RegFunction("GetTarget", Function<&EffectTarget>);
  // Bound as a variable, so a script reads and assigns it like a field while the two null-checked
  // functions do the work.
  L.RegVar("orderOffset", Function<&GetOrderOffset>, Function<&SetOrderOffset>);
  L.EndClass();
}

void RegisterUIGrayscale(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<Vantor::UIGrayscale>("UIGrayscale");
  // The script name leaves out the C++ namespace.
  L.BeginClass<Vantor::UIGrayscale, Runtime::MonoBehaviour>("UIGrayscale");
  L.RegVar("GrayScale", Function<&GetGrayScale>, Function<&SetGrayScale>);
  L.EndClass();
}

void RegisterUIGrey(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<UIGrey>("UIGrey");
  L.BeginClass<UIGrey, Runtime::MonoBehaviour>("UIGrey");
  // A function rather than a variable, because setting takes a material along with the flag and an
  // assignment carries only one value.
  L.RegFunction("SetIsGrey", Function<&SetIsGrey>);
  L.RegFunction("GetIsGrey", Function<&GetIsGrey>);
  L.EndClass();
}

// An enum needs no wrapper functions: its values are registered by name between BeginEnum and
// EndEnum.
void RegisterAnimatorCullingMode(Runtime::Lua::LuaState& L) {
  using Runtime::AnimatorCullingMode;
  L.BeginEnum<AnimatorCullingMode>("AnimatorCullingMode");
  L.RegEnumValue("AlwaysAnimate", AnimatorCullingMode::AlwaysAnimate);
  L.RegEnumValue("CullUpdateTransforms", AnimatorCullingMode::CullUpdateTransforms);
  L.RegEnumValue("CullCompletely", AnimatorCullingMode::CullCompletely);
  L.EndEnum();
}

void RegisterCanvas(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<Canvas>("Canvas");
  // The base is Behaviour, not MonoBehaviour as for the UI components above; CanvasGroup below
  // does the same.
  L.BeginClass<Canvas, Runtime::Behaviour>("Canvas");
  L.RegVar("sortingOrder", Function<&GetSortingOrder>, Function<&SetSortingOrder>);
  L.RegVar("overrideSorting", Function<&GetOverrideSorting>, Function<&SetOverrideSorting>);
  L.RegVar("worldCamera", Function<&GetWorldCamera>, Function<&SetWorldCamera>);
  L.EndClass();
}

void RegisterCanvasGroup(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<CanvasGroup>("CanvasGroup");
  L.BeginClass<CanvasGroup, Runtime::Behaviour>("CanvasGroup");
  L.RegVar("alpha", Function<&GetAlpha>, Function<&SetAlpha>);
  L.RegVar("blocksRaycasts", Function<&GetBlocksRaycasts>, Function<&SetBlocksRaycasts>);
  L.RegVar("interactable", Function<&GetInteractable>, Function<&SetInteractable>);
  L.EndClass();
}
