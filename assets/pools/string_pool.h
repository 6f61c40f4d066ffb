// The string table behind stripped references in templates and materials
// (indices into `strings`), and the ring of texts the scripts hand over once
// and then refer to by slot number. Main thread only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/assets/scriptable_object.h"
#include "runtime/field_visitor.h"

namespace SrpEngine::WebGL {

// The settings record "stringpool.asset".
class WebGLStringPoolSetting final : public Runtime::ScriptableObject {
  RUNTIME_OBJECT(WebGLStringPoolSetting, Runtime::ScriptableObject)
 public:
  WebGLStringPoolSetting() = default;
  WebGLStringPoolSetting(const WebGLStringPoolSetting&) = default;

  std::vector<std::string> strings;
  void VisitFields(Runtime::FieldVisitor& v) override { Runtime::Visit(v, "strings", strings); }
};

class StringPool {
 public:
  static constexpr int maxLuaStrCount = 2000;

  // The string table; the scripts may read and replace it.
  static inline std::vector<std::string> strings;

  // Copies the setting's table, empties the ring and rewinds it to slot 0.
  static void Initialize(const WebGLStringPoolSetting& setting);
  // The table entry, or "" for an id outside the table (ids come from
  // downloaded data, so they are checked).
  static std::string_view StringAt(int id);

  // Stores a text in the next slot (wrapping after 2000) and returns the slot;
  // -1, storing nothing, for an absent or empty text. Texts are not compared.
  static int LuaStringToId(std::optional<std::string_view> text);
  // The slot's text, nothing for a slot never filled, "" for an id outside
  // 0..1999. The view lives until the slot is written again.
  static std::optional<std::string_view> IdToLuaString(int id);
  // The next slot to be written.
  static int luaStrCount() { return luaStrCount_; }

 private:
  static inline std::array<std::optional<std::string>, maxLuaStrCount> luaStrings_;
  static inline int luaStrCount_ = 0;
};

}  // namespace SrpEngine::WebGL
