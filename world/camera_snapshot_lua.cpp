/*
 * Offers CameraSnapshot to the scripts as a class with three functions. SnapShot and
 * DelSnapShotImg bind straight to the methods, while TakePicture passes through a wrapper that
 * checks the script's number before it becomes a size.
 */
#include "world/camera_snapshot_lua.h"

#include "core/extensions/component_types.h"
#include "runtime/lua/lua_runtime.h"
#include "world/camera_snapshot.h"

namespace {

// The size is one of the pipeline's percentages (10, 20, ... 100); any other
// number is refused.
void TakePicture(CameraSnapshot* s, int size, CameraSnapshot::PictureCallback callback) {
  // Checked before the cast, because the cast takes any int: 35 would become an enum value that
  // names no size.
  if (!Qel::Rendering::SRP::IsRtDimensionSize(size)) throw Runtime::Lua::InvalidArgumentsError();
  s->TakePicture(static_cast<CameraSnapshot::RtDimensionSize>(size), std::move(callback));
}

}  // namespace

void RegisterCameraSnapshot(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<CameraSnapshot>("CameraSnapshot");
  L.BeginClass<CameraSnapshot, Runtime::MonoBehaviour>("CameraSnapshot");
  L.RegFunction("SnapShot", Function<&CameraSnapshot::SnapShot>);
  L.RegFunction("TakePicture", Function<&TakePicture>);
  L.RegFunction("DelSnapShotImg", Function<&CameraSnapshot::DelSnapShotImg>);
  L.EndClass();
}
