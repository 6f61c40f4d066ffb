/*
 * Exposes CameraFollow to Lua as a class with properties and functions. Numbers from scripts pass
 * through Accept or FiniteFieldSet on their way in, while flags and object references go straight
 * to the component. The screening matters because a NaN would stick: std::clamp lets it through
 * and the easing in LateUpdate would carry it from frame to frame.
 */
#include "world/camera_follow_lua.h"

#include "core/extensions/component_types.h"
#include "runtime/audio/audio_source.h"
#include "runtime/lua/binding.h"
#include "runtime/lua/lua_state.h"
#include "runtime/lua/script_math.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "world/camera_follow.h"
#include "world/script_finite.h"

namespace {

using Runtime::Vector2;
using WorldScript::Accept;
using WorldScript::FiniteFieldSet;

Runtime::Transform* GetTarget(CameraFollow* c) { return c->Target(); }
void PutTarget(CameraFollow* c, Runtime::Transform* t) { c->SetTarget(t); }
float GetFieldOfView(CameraFollow* c) { return c->FieldOfView(); }
// A refused value leaves both the stored field of view and the camera as they were.
void PutFieldOfView(CameraFollow* c, float v) {
  if (Accept("CameraFollow.FieldOfView", v)) c->SetFieldOfView(v);
}
bool GetAutoRotation(CameraFollow* c) { return c->AutoRotation(); }
void PutAutoRotation(CameraFollow* c, bool v) { c->SetAutoRotation(v); }
float GetMaxAngleY(CameraFollow* c) { return c->MaxAngleY(); }
void PutMaxAngleY(CameraFollow* c, float v) {
  if (Accept("CameraFollow.MaxAngleY", v)) c->SetMaxAngleY(v);
}
bool GetFree(CameraFollow* c) { return c->isFreeCtrlCamera(); }
void PutFree(CameraFollow* c, bool v) { c->SetIsFreeCtrlCamera(v); }
Runtime::AudioListener* GetListener(CameraFollow* c) { return c->AudioListener(); }
void PutListener(CameraFollow* c, Runtime::AudioListener* l) { c->SetAudioListener(l); }

// Both parts are checked as one vector, so a bad x also drops the y of that swipe.
void Swipe(CameraFollow* c, float x, float y) {
  if (Accept("CameraFollow.Swipe", Vector2(x, y))) c->Swipe(x, y);
}
void Pinch(CameraFollow* c, float delta) {
  if (Accept("CameraFollow.Pinch", delta)) c->Pinch(delta);
}
void ChangeAngle(CameraFollow* c, Vector2 v) {
  if (Accept("CameraFollow.ChangeAngle", v)) c->ChangeAngle(v);
}

}  // namespace

// The strings are the names scripts use, so renaming one breaks its callers. Members must be
// registered between BeginClass and EndClass.
void RegisterCameraFollow(Runtime::Lua::LuaState& L) {
  using namespace Runtime::Lua;
  AddComponentType<CameraFollow>("CameraFollow");
  L.BeginClass<CameraFollow, Runtime::MonoBehaviour>("CameraFollow");
  L.RegFunction("Bind", Function<&CameraFollow::Bind>);
  // These go through the component's own accessors, because some setters do more than store:
  // Target moves the focal point and FieldOfView updates the camera.
  L.RegVar("Target", Function<&GetTarget>, Function<&PutTarget>);
  L.RegVar("FieldOfView", Function<&GetFieldOfView>, Function<&PutFieldOfView>);
  L.RegVar("AutoRotation", Function<&GetAutoRotation>, Function<&PutAutoRotation>);
  L.RegVar("MaxAngleY", Function<&GetMaxAngleY>, Function<&PutMaxAngleY>);
  L.RegVar("isFreeCtrlCamera", Function<&GetFree>, Function<&PutFree>);
  L.RegVar("AudioListener", Function<&GetListener>, Function<&PutListener>);
  // With the obstacle check open, PullIn and Relax also write this field, so a script's value can
  // drift.
  L.RegVar("TargetOffset", FieldGet<&CameraFollow::TargetOffset>, FiniteFieldSet<&CameraFollow::TargetOffset>);
  L.RegVar("AllowRotation", FieldGet<&CameraFollow::AllowRotation>, FieldSet<&CameraFollow::AllowRotation>);
  L.RegVar("AllowXRotation", FieldGet<&CameraFollow::AllowXRotation>, FieldSet<&CameraFollow::AllowXRotation>);
  L.RegVar("AllowYRotation", FieldGet<&CameraFollow::AllowYRotation>, FieldSet<&CameraFollow::AllowYRotation>);
  // Start reads this once; to turn a running camera, scripts need ChangeAngle, which sets the
  // current angle too.
  L.RegVar("OriginAngle", FieldGet<&CameraFollow::OriginAngle>, FiniteFieldSet<&CameraFollow::OriginAngle>);
  L.RegVar("RotationSmoothing", FieldGet<&CameraFollow::RotationSmoothing>,
           FiniteFieldSet<&CameraFollow::RotationSmoothing>);
  // A direct write skips the limits in Pinch; LateUpdate still limits the distance it uses.
  L.RegVar("Distance", FieldGet<&CameraFollow::Distance>, FiniteFieldSet<&CameraFollow::Distance>);
  // With the obstacle check open, this eases back to BaseMaxDistance when the way is clear, so a
  // lasting limit needs both set.
  L.RegVar("MaxDistance", FieldGet<&CameraFollow::MaxDistance>, FiniteFieldSet<&CameraFollow::MaxDistance>);
  L.RegVar("BaseMaxDistance", FieldGet<&CameraFollow::BaseMaxDistance>,
           FiniteFieldSet<&CameraFollow::BaseMaxDistance>);
  L.RegVar("ZoomSmoothing", FieldGet<&CameraFollow::ZoomSmoothing>, FiniteFieldSet<&CameraFollow::ZoomSmoothing>);
  L.RegFunction("Swipe", Function<&Swipe>);
  L.RegFunction("Pinch", Function<&Pinch>);
  // No number comes in with these calls, so they are bound without a wrapper.
  L.RegFunction("MoveToTarget", Function<&CameraFollow::MoveToTarget>);
  L.RegFunction("SyncImmediate", Function<&CameraFollow::SyncImmediate>);
  L.RegFunction("SyncRotation", Function<&CameraFollow::SyncRotation>);
  L.RegFunction("ChangeAngle", Function<&ChangeAngle>);
  L.RegFunction("SetFocalPoint", Function<&CameraFollow::SetFocalPoint>);
  L.RegFunction("CreateFocalPoint", Function<&CameraFollow::CreateFocalPoint>);
  L.EndClass();
}
