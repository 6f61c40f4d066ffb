#include "core/file_util/streaming_assets_lua.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/file_util/streaming_assets.h"
#include "runtime/lua/lua_runtime.h"

namespace Vantor {
namespace {

// The scripts' copy lets a failure reach the caller: a Lua error with its cause.
std::string ReadPackagedText(std::string_view path) {
  std::string error;
  std::optional<std::string> text = StreamingAssets::ReadAllText(path, &error);
  if (!text) throw std::runtime_error(error);
  return *std::move(text);
}

}  // namespace

void RegisterStreamingAssets(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  L.BeginStaticLibs("StreamingAssets");
  L.RegFunction("ReadAllText", Function<&ReadPackagedText>);
  L.RegFunction("Existed", Function<&StreamingAssets::Existed>);
  L.EndStaticLibs();
}

}  // namespace Vantor
