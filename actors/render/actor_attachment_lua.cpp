/*
 * Makes the two attachment components available to scripts: each function registers the component
 * type under its script name, then opens a class, adds its functions and closes it.
 */
#include "actors/render/actor_attachment_lua.h"

#include "actors/render/actor_attachment.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"

namespace {
int GetProf(ActorAttachment* a) { return a->Prof(); }
}  // namespace

void RegisterActorAttachment(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  // Registers both components, which is why RegisterAttachObject does not do so itself.
  RegisterAttachmentTypes();
  AddComponentType<ActorAttachment>("ActorAttachment");
  L.BeginClass<ActorAttachment, Runtime::MonoBehaviour>("ActorAttachment");
  L.RegFunction("GetAttachPoint", Function<&ActorAttachment::GetAttachPoint>);
  L.RegFunction("AddMount", Function<&ActorAttachment::AddMount>);
  L.RegFunction("RemoveMount", Function<&ActorAttachment::RemoveMount>);
  // The null stands in the setter's place, so scripts can read Prof but not assign it.
  L.RegVar("Prof", Function<&GetProf>, nullptr);
  L.EndClass();
}

void RegisterAttachObject(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<AttachObject>("AttachObject");
  L.BeginClass<AttachObject, Runtime::MonoBehaviour>("AttachObject");
  L.RegFunction("SetAttached", Function<&AttachObject::SetAttached>);
  L.RegFunction("CleanAttached", Function<&AttachObject::CleanAttached>);
  L.RegFunction("SetStopRotate", Function<&AttachObject::SetStopRotate>);
  L.RegFunction("SetTransform", Function<&AttachObject::SetTransform>);
  L.EndClass();
}
