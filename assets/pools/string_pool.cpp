/*
 * Serves both tables by plain index, and since ring slots are handed out in rotation, an id stays
 * good only until the 2000th later text overwrites its slot.
 */
#include "assets/pools/string_pool.h"

namespace SrpEngine::WebGL {

void StringPool::Initialize(const WebGLStringPoolSetting& setting) {
  strings = setting.strings;
  luaStrCount_ = 0;
  for (auto& slot : luaStrings_) slot.reset();
}

std::string_view StringPool::StringAt(int id) {
  if (id < 0 || static_cast<std::size_t>(id) >= strings.size()) return {};
  return strings[static_cast<std::size_t>(id)];
}

int StringPool::LuaStringToId(std::optional<std::string_view> text) {
  if (!text || text->empty()) return -1;
  // After slot 1999 is filled the counter rests at 2000; the next store wraps it here and lands in
  // slot 0.
  if (luaStrCount_ >= maxLuaStrCount) luaStrCount_ = 0;
  const int id = luaStrCount_++;
  luaStrings_[static_cast<std::size_t>(id)] = std::string(*text);
  return id;
}

std::optional<std::string_view> StringPool::IdToLuaString(int id) {
  if (id < 0 || id >= maxLuaStrCount) return std::string_view();
  const auto& slot = luaStrings_[static_cast<std::size_t>(id)];
  if (!slot) return std::nullopt;
  return std::string_view(*slot);
}

}  // namespace SrpEngine::WebGL
