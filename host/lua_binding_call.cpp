/*
 * Both setters resolve their id through IdToLuaString, where a missing ring and an empty lookup
 * both end as an empty view, so neither needs its own fallback.
 */
#include "host/lua_binding_call.h"

#include <string>

#include "core/object_names.h"

std::string_view LuaBindingCall::IdToLuaString(int id) {
  if (!ring_) return {};
  return ring_(id).value_or(std::string_view());
}

void LuaBindingCall::SetGoName(Runtime::GameObject* gameObject, int nameId) {
  if (!gameObject) return;
  SrpEngine::ObjectNames::Instance().SetObjectName(gameObject, std::string(IdToLuaString(nameId)));
}

void LuaBindingCall::SetTextStr(Runtime::UI::Text* text, int strId) {
  if (!text) return;
  text->SetText(IdToLuaString(strId));
}
