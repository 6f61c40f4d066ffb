// An asset identity crosses to the scripts by value: read as a table
// {bundleName = ..., assetName = ..., assetGUID = ...} (an absent name is
// nil), written as such a table or as the text "bundle:asset". A text
// without a colon raises "Can not parse AssetID.".
#pragma once

#include <lua.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "assets/asset_id.h"
#include "runtime/lua/stack.h"

namespace Runtime::Lua {

template <>
struct Stack<Vantor::AssetID> {
  static void Push(lua_State* L, const Vantor::AssetID& id) {
    lua_createtable(L, 0, 3);
    auto field = [L](const char* key, bool present, std::string_view value) {
      if (!present) return;
      lua_pushlstring(L, value.data(), value.size());
      lua_setfield(L, -2, key);
    };
    field("bundleName", id.HasBundleName(), id.BundleName());
    field("assetName", id.HasAssetName(), id.AssetName());
    field("assetGUID", !id.AssetGUID().empty(), id.AssetGUID());
  }
  static bool Is(lua_State* L, int i) {
    const int t = lua_type(L, i);
    return t == LUA_TTABLE || t == LUA_TSTRING;
  }
  // Throws on a text without a colon; the bindings turn it into a Lua error.
  static Vantor::AssetID Get(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) {
      std::size_t n = 0;
      const char* text = lua_tolstring(L, i, &n);
      std::string error;
      std::optional<Vantor::AssetID> id = Vantor::AssetID::Parse(std::string_view(text, n), &error);
      if (!id) throw std::runtime_error(error);
      return *id;
    }
    // A negative index would move as fields are pushed.
    if (i < 0) i = lua_gettop(L) + 1 + i;
    Vantor::AssetID id;
    if (std::optional<std::string> bundle = Field(L, i, "bundleName")) id.SetBundleName(std::move(*bundle));
    if (std::optional<std::string> asset = Field(L, i, "assetName")) id.SetAssetName(std::move(*asset));
    return id;
  }
  static const char* Name() { return "AssetID"; }

 private:
  static std::optional<std::string> Field(lua_State* L, int i, const char* key) {
    lua_getfield(L, i, key);
    std::optional<std::string> value;
    if (lua_type(L, -1) == LUA_TSTRING) {
      std::size_t n = 0;
      const char* s = lua_tolstring(L, -1, &n);
      value.emplace(s, n);
    }
    lua_pop(L, 1);
    return value;
  }
};

}  // namespace Runtime::Lua
