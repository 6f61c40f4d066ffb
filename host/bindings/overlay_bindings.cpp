// Script API of the debug overlays (ShowFPS, FPSSampler, RuntimeGUIMgr and
// its singleton accessor) and of the runtime's UI pieces the host's views
// use (UINameTable, the UI text).
#include "host/bindings/bindings.h"
#include "host/bindings/component_types.h"
#include "host/fps_sampler.h"
#include "host/runtime_gui_mgr.h"
#include "host/show_fps.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/ui/text.h"
#include "runtime/ui/ui_name_table.h"

using namespace Runtime::Lua;
using Runtime::UI::Text;

namespace {

// The class of the lazily created singleton's accessor.
struct SingletonRuntimeGUIMgr {};

Text* GetOverlayText(ShowFPS* overlay) { return overlay ? overlay->text.Get() : nullptr; }
void SetOverlayText(ShowFPS* overlay, Text* text) {
  if (overlay) overlay->text.Reset(text);
}

std::string GetText(Text* text) { return text ? text->text() : std::string(); }
void SetText(Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

Runtime::GameObject* NameTableFind(Vantor::UINameTable* table, const std::string& name) {
  return table ? table->Find(name) : nullptr;
}
bool NameTableAdd(Vantor::UINameTable* table, const std::string& name, Runtime::GameObject* widget) {
  return table && table->Add(name, widget);
}

std::shared_ptr<RuntimeGUIMgr> GuiInstance() { return RuntimeGUIMgr::Instance(); }
bool IsGUIOpening(RuntimeGUIMgr* mgr) { return mgr && mgr->IsGUIOpening(); }
float GetGameSpeed(RuntimeGUIMgr* mgr) { return mgr ? mgr->GetGameSpeed() : -1.0f; }

// FPSEvent: (sampler, fn [, self]).
int AddFPSEvent(lua_State* L) {
  const int top = lua_gettop(L);
  if (top < 2 || top > 3 || !Stack<FPSSampler*>::Is(L, 1) || lua_isnil(L, 1) || !lua_isfunction(L, 2))
    return InvalidArguments(L);
  FPSSampler* sampler = Stack<FPSSampler*>::Get(L, 1);
  std::shared_ptr<LuaDelegate> delegate = LuaDelegate::Create(L, 2, top == 3 ? 3 : 0);
  return Guarded(L, [&] {
    sampler->AddFPSListener([delegate](std::int32_t fps) { delegate->Invoke<void>(fps); }, delegate);
    return 0;
  });
}
int RemoveFPSEvent(lua_State* L) {
  const int top = lua_gettop(L);
  if (top < 2 || top > 3 || !Stack<FPSSampler*>::Is(L, 1) || lua_isnil(L, 1)) return InvalidArguments(L);
  FPSSampler* sampler = Stack<FPSSampler*>::Get(L, 1);
  return Guarded(L, [&] {
    sampler->RemoveFPSListeners([L, top](const void* key) {
      return static_cast<const LuaDelegate*>(key)->Targets(L, 2, top == 3 ? 3 : 0);
    });
    return 0;
  });
}

}  // namespace

namespace HostBindings {

void ProvideOverlayBindings(LuaBindingTable& table) {
  table.Provide("FPSSampler", [](LuaState& L) {
    L.BeginClass<FPSSampler, Runtime::MonoBehaviour>("FPSSampler");
    L.RegVar("SamplePeriod", Function<&FPSSampler::SamplePeriod>, Function<&FPSSampler::SetSamplePeriod>);
    L.RegVar("ThresholdDeltaTime", Function<&FPSSampler::ThresholdDeltaTime>,
             Function<&FPSSampler::SetThresholdDeltaTime>);
    L.RegEvent("FPSEvent", AddFPSEvent, RemoveFPSEvent);
    L.EndClass();
  });
  table.Provide("UINameTable", [](LuaState& L) {
    AddComponentType<Vantor::UINameTable>("UINameTable");
    L.BeginClass<Vantor::UINameTable, Runtime::MonoBehaviour>("UINameTable");
    L.RegFunction("Find", Function<&NameTableFind>);
    L.RegFunction("Add", Function<&NameTableAdd>);
    L.EndClass();
  });
  table.Provide("RuntimeGUIMgr", [](LuaState& L) {
    L.BeginClass<RuntimeGUIMgr>("RuntimeGUIMgr");
    L.RegFunction("IsGUIOpening", Function<&IsGUIOpening>);
    L.RegFunction("GetGameSpeed", Function<&GetGameSpeed>);
    L.EndClass();
  });
  table.Provide("ShowFPS", [](LuaState& L) {
    AddComponentType<ShowFPS>("ShowFPS");
    L.BeginClass<ShowFPS, Runtime::MonoBehaviour>("ShowFPS");
    L.RegFunction("SetSwich", Function<&ShowFPS::SetSwich>);
    L.RegVar("text", Function<&GetOverlayText>, Function<&SetOverlayText>);
    L.EndClass();
  });
  table.Provide("Vantor.Singleton_RuntimeGUIMgr", [](LuaState& L) {
    L.BeginClass<SingletonRuntimeGUIMgr>("Singleton_RuntimeGUIMgr");
    L.RegVar("Instance", Function<&GuiInstance>, nullptr);
    L.EndClass();
  });
  table.Provide("Engine.UI.Text", [](LuaState& L) {
    L.BeginClass<Text, Runtime::Behaviour>("Text");
    L.RegVar("text", Function<&GetText>, Function<&SetText>);
    L.EndClass();
  });
}

}  // namespace HostBindings
