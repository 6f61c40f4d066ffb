// Setters whose texts come from the scripts' string ring, so a per-frame
// rename passes a number instead of a new Lua string.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/scene/game_object.h"
#include "runtime/ui/text.h"

class LuaBindingCall {
 public:
  // The ring's lookup (the string pool installs it): the slot's text, or
  // nothing / "" outside the ring. Without one every id reads as "".
  using StringRing = std::optional<std::string_view> (*)(int id);
  static void SetStringRing(StringRing ring) { ring_ = ring; }

  // Names the scene object after ring slot `nameId` ("" outside the ring),
  // through the object-name cache. A null object is left alone.
  static void SetGoName(Runtime::GameObject* gameObject, int nameId);
  // Sets the label's text to ring slot `strId` ("" outside the ring). A
  // null label is left alone.
  static void SetTextStr(Runtime::UI::Text* text, int strId);
  // The ring's text for an id.
  static std::string_view IdToLuaString(int id);

 private:
  static inline StringRing ring_ = nullptr;
};
