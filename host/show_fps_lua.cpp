/*
 * Registers the overlay as a component type and gives scripts its static switch and, through
 * null-tolerant accessors, its label.
 */
#include "host/show_fps_lua.h"

#include "core/extensions/component_types.h"
#include "host/show_fps.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/ui/text.h"

namespace {

using Runtime::UI::Text;

Text* GetOverlayText(ShowFPS* overlay) { return overlay ? overlay->text.Get() : nullptr; }
// A null overlay is ignored; a null label is handed on to Reset.
void SetOverlayText(ShowFPS* overlay, Text* text) {
  if (overlay) overlay->text.Reset(text);
}

}  // namespace

void RegisterShowFPS(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<ShowFPS>("ShowFPS");
  L.BeginClass<ShowFPS, Runtime::MonoBehaviour>("ShowFPS");
  L.RegFunction("SetSwich", Function<&ShowFPS::SetSwich>);
  L.RegVar("text", Function<&GetOverlayText>, Function<&SetOverlayText>);
  L.EndClass();
}
