/*
 * Turns pointer and key state into a new rotation and position once per Update. Nothing moves
 * unless the primary button is held; the turn comes first, so that the step follows the new
 * direction. lastMouse and totalRun carry the drag and the run-up from frame to frame.
 */
#include "render/quality/fly_camera.h"

#include <algorithm>

#include "runtime/clock.h"
#include "runtime/input/input.h"
#include "runtime/scene/transform.h"

namespace Qel::Rendering::SRP::Analyze {

using Runtime::Input;
using Runtime::KeyCode;
using Runtime::Vector2;
using Runtime::Vector3;

Vector2 FlyCamera::GetInputPosition() {
  if (Input::touchCount() > 0) return Input::GetTouch(0).position;
  const Vector3 mouse = Input::mousePosition();
  return {mouse.x, mouse.y};
}

Vector3 FlyCamera::GetBaseInput() {
  if (Input::touchCount() >= 2) return {0, 0, 1};
  Vector3 v(0, 0, 0);
  if (Input::GetKey(KeyCode::W)) v += Vector3(0, 0, 1);
  if (Input::GetKey(KeyCode::S)) v += Vector3(0, 0, -1);
  if (Input::GetKey(KeyCode::A)) v += Vector3(-1, 0, 0);
  if (Input::GetKey(KeyCode::D)) v += Vector3(1, 0, 0);
  return v;
}

void FlyCamera::Update() {
  const Vector2 pointer = GetInputPosition();
  // A drag starts from the press position, so the first frame does not turn the view.
  if (Input::GetMouseButtonDown(0)) lastMouse = pointer;
  if (!Input::GetMouseButton(0)) {
    lastMouse = pointer;
    return;
  }
  Runtime::Transform* t = transform();
  const Vector3 angles = t->eulerAngles();
  const float pitch = -(pointer.y - lastMouse.y) * camSens;
  // Degrees per pixel: 40 pixels to the right at camSens 0.25 turn by 10 degrees.
  const float yaw = (pointer.x - lastMouse.x) * camSens;
  t->SetEulerAngles({angles.x + pitch, angles.y + yaw, 0});
  lastMouse = pointer;

  const float dt = Runtime::Time::deltaTime();
  Vector3 move = GetBaseInput();
  if (Input::GetKey(KeyCode::LeftShift)) {
    totalRun += dt;
    // Starting from totalRun 1, two seconds of Shift give 3 * 250 = 750; each axis is capped at
    // maxShift.
    move = glm::clamp(move * totalRun * shiftAdd, Vector3(-maxShift), Vector3(maxShift));
  } else {
    // Halves the run-up each frame, but not below 1, the factor the next run starts from.
    totalRun = std::clamp(totalRun * 0.5f, 1.0f, 1000.0f);
    move *= mainSpeed;
  }
  const float height = t->position().y;
  // Along the camera's own axes.
  t->SetPosition(t->position() + t->rotation() * (move * dt));
  if (Input::GetKey(KeyCode::Space)) {
    Vector3 p = t->position();
    p.y = height;
    t->SetPosition(p);
  }
}

}  // namespace Qel::Rendering::SRP::Analyze
