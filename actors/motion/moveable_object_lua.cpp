/*
 * Publishes the mover and the yaw lock to Lua as component types with their methods and
 * properties. Scripts reach overloaded members through pairs of small free functions, and three
 * properties through getter and setter functions. The grid takes another path: a converter
 * installed from C++ turns the script's value into a grid pointer, which then goes to the mover's
 * shared static state. That converter has to be installed before a script passes a grid other than
 * nil.
 */
#include "actors/motion/moveable_object_lua.h"

#include "actors/motion/moveable_object.h"
#include "core/extensions/component_types.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/delegate.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"

namespace {

using Runtime::Quaternion;
using Runtime::Vector3;

// The two forms of each overloaded member; Overloads picks one by count.
void SetPositionV(MoveableObject* m, Vector3 p) { m->SetPosition(p); }
void SetPositionXYZ(MoveableObject* m, float x, float y, float z) { m->SetPosition(x, y, z); }
void SetRotationQ(MoveableObject* m, Quaternion q) { m->SetRotation(q); }
void SetRotationXYZ(MoveableObject* m, float x, float y, float z) { m->SetRotation(x, y, z); }
void RotateToV(MoveableObject* m, Vector3 p, float speed) { m->RotateTo(p, speed); }
void RotateToXYZ(MoveableObject* m, float x, float y, float z, float speed) { m->RotateTo(x, y, z, speed); }
void MoveToV(MoveableObject* m, Vector3 p, float speed) { m->MoveTo(p, speed); }
void MoveToXYZ(MoveableObject* m, float x, float y, float z, float speed) { m->MoveTo(x, y, z, speed); }

// These properties go through the setters, so a script's assignment runs the mover's own code
// instead of writing a bare field.
bool GetIsFly(MoveableObject* m) { return m->IsFly(); }
void PutIsFly(MoveableObject* m, bool v) { m->SetIsFly(v); }
bool GetCheckWater(MoveableObject* m) { return m->CheckWater(); }
void PutCheckWater(MoveableObject* m, bool v) { m->SetCheckWater(v); }
float GetWaterHeight(MoveableObject* m) { return m->WaterHeight(); }
void PutWaterHeight(MoveableObject* m, float v) { m->SetWaterHeight(v); }

// Null until SetGridFindWayFromScript is called; until then a script can clear the grid but not
// set one.
GridFindWayFromScript gridFromScript = nullptr;

// MoveableObject.SetGridFindWay(grid): nil forgets the grid.
int SetGridFindWay(lua_State* L) {
  if (lua_gettop(L) != 1) return Runtime::Lua::InvalidArguments(L);
  // Nil is handled before the converter is looked at, so clearing works even when none is
  // installed.
  if (lua_isnil(L, 1)) {
    MoveableObject::SetGridFindWay(nullptr);
    return 0;
  }
  // A missing converter and a value it can't convert both give null here. Either way the call ends
  // as an argument error and the grid set earlier stays in place.
  const IGridFindWay* grid = gridFromScript ? gridFromScript(L, 1) : nullptr;
  if (!grid) return Runtime::Lua::InvalidArguments(L);
  MoveableObject::SetGridFindWay(grid);
  return 0;
}

}  // namespace

// The last converter given replaces the one before. It is read at each script call, so it may be
// installed before or after RegisterMoveableObject.
void SetGridFindWayFromScript(GridFindWayFromScript fromScript) { gridFromScript = fromScript; }

void RegisterMoveableObject(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<MoveableObject>("MoveableObject");
  L.BeginClass<MoveableObject, Runtime::MonoBehaviour>("MoveableObject");
  L.RegFunction("SetScenePlanarShadowConfig", Function<&MoveableObject::SetScenePlanarShadowConfig>);
  L.RegFunction("Reset", Function<&MoveableObject::Reset>);
  L.RegFunction("FixToGround", Function<&MoveableObject::FixToGround>);
  L.RegFunction("SetMoveCallback", Function<&MoveableObject::SetMoveCallback>);
  L.RegFunction("SetMoveUpdateCallback", Function<&MoveableObject::SetMoveUpdateCallback>);
  L.RegFunction("SetOffset", Function<&MoveableObject::SetOffset>);
  // Takes one vector or three numbers; RotateTo and MoveTo below take a speed after either form.
  L.RegFunction("SetPosition", Overloads<&SetPositionV, &SetPositionXYZ>);
  L.RegFunction("SetRotation", Overloads<&SetRotationQ, &SetRotationXYZ>);
  L.RegFunction("RotateTo", Overloads<&RotateToV, &RotateToXYZ>);
  L.RegFunction("StopRotate", Function<&MoveableObject::StopRotate>);
  L.RegFunction("MoveTo", Overloads<&MoveToV, &MoveToXYZ>);
  L.RegFunction("StopMove", Function<&MoveableObject::StopMove>);
  L.RegFunction("Height", Function<&MoveableObject::Height>);
  L.RegFunction("SetEnterWaterCallBack", Function<&MoveableObject::SetEnterWaterCallBack>);
  // Registered as a raw Lua function because it reads the stack itself to tell nil from a grid.
  L.RegFunction("SetGridFindWay", &SetGridFindWay);
  L.RegFunction("SetLogicMap", Function<&MoveableObject::SetLogicMap>);
  L.RegFunction("SetAutoRotate", Function<&MoveableObject::SetAutoRotate>);
  L.RegVar("enableScenePlanarShadow", FieldGet<&MoveableObject::enableScenePlanarShadow>,
           FieldSet<&MoveableObject::enableScenePlanarShadow>);
  L.RegVar("IsFly", Function<&GetIsFly>, Function<&PutIsFly>);
  L.RegVar("CheckWater", Function<&GetCheckWater>, Function<&PutCheckWater>);
  L.RegVar("WaterHeight", Function<&GetWaterHeight>, Function<&PutWaterHeight>);
  L.EndClass();
}

void RegisterLockRotation(Runtime::Lua::LuaState& L) {
  AddComponentType<LockRotation>("LockRotation");
  L.BeginClass<LockRotation, Runtime::MonoBehaviour>("LockRotation");
  L.EndClass();
}
