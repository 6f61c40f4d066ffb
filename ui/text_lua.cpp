/*
 * Exposes the engine's text component to Lua as a class based on Behaviour, whose one property
 * reads and writes through two helpers that tolerate a null text.
 */
#include "ui/text_lua.h"

#include <string>

#include "runtime/lua/lua_runtime.h"
#include "runtime/ui/text.h"

namespace {

using Runtime::UI::Text;

std::string GetText(Text* text) { return text ? text->text() : std::string(); }
void SetText(Text* text, const std::string& value) {
  if (text) text->SetText(value);
}

}  // namespace

void RegisterText(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginClass<Text, Runtime::Behaviour>("Text");
  L.RegVar("text", Function<&GetText>, Function<&SetText>);
  L.EndClass();
}
