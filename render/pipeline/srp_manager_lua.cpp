/*
 * Binds the render texture manager to Lua through free functions that work on the one process-wide
 * instance. Scripts fetch that instance, borrow textures through it and hand them back. Argument
 * count and types are checked here, value ranges in the manager.
 */
#include "render/pipeline/srp_manager_lua.h"

#include <memory>

#include "render/pipeline/srp_manager.h"
#include "runtime/lua/lua_runtime.h"
#include "runtime/render/render_texture.h"

namespace Qel::Rendering::SRP {
namespace {

using namespace Runtime::Lua;

int SRPManagerInstance(lua_State* L) {
  // The manager lives for the whole process: the handle owns nothing.
  Push(L, std::shared_ptr<SRPManager>(std::shared_ptr<void>(), &SRPManager::Instance()));
  return 1;
}

// GetTemporaryRT(size [, depthBits [, format]]), picked by argument count;
// the values themselves are checked by the manager.
int SRPManagerGetTemporaryRT(lua_State* L) {
  // With a size and depth the stack holds three values, so count is 2 and the arguments sit at
  // indices 2 and 3.
  const int count = lua_gettop(L) - 1;  // after the instance
  if (count < 1 || count > 3 || !IsInstance<SRPManager>(L, 1)) return InvalidArguments(L);
  for (int i = 2; i <= count + 1; ++i)
    if (!Is<int>(L, i)) return InvalidArguments(L);
  const int depth = count >= 2 ? Get<int>(L, 3) : 0;
  const int format = count >= 3 ? Get<int>(L, 4) : static_cast<int>(Runtime::RenderTextureFormat::Default);
  // Index 1 was only type-checked; the call goes to the singleton itself.
  Push(L, static_cast<Runtime::Object*>(SRPManager::Instance().GetTemporaryRT(Get<int>(L, 2), depth, format)));
  return 1;
}

// A null manager is ignored here, a null texture by the manager.
void ReleaseTemporaryRT(SRPManager* manager, Runtime::RenderTexture* texture) {
  if (manager) manager->ReleaseTemporaryRT(texture);
}

void OnGameStop(SRPManager* manager) {
  if (manager) manager->OnGameStop();
}

}  // namespace

void RegisterSRPManager(Runtime::Lua::LuaState& L) {
  L.BeginClass<SRPManager>("SRPManager");
  L.RegVar("Instance", SRPManagerInstance, nullptr);
  L.RegFunction("GetTemporaryRT", SRPManagerGetTemporaryRT);
  L.RegFunction("ReleaseTemporaryRT", Function<&ReleaseTemporaryRT>);
  L.RegFunction("OnGameStop", Function<&OnGameStop>);
  L.EndClass();
}

// Adds no members of its own, only the link to the Texture base.
void RegisterRenderTexture(Runtime::Lua::LuaState& L) {
  L.BeginClass<Runtime::RenderTexture, Runtime::Texture>("RenderTexture");
  L.EndClass();
}

}  // namespace Qel::Rendering::SRP
