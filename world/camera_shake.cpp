/*
 * Swings cameras by overwriting their view matrices every frame and leaves their transforms alone.
 * DoShake starts one routine per usable camera; the routine owns a record, found by id, in that
 * camera's entry, rewrites it from a running phase and shows the mean of the entry's records. The
 * entry's count tells which routine ends last and so resets the camera. Cancelling stops the
 * routines and either resets at once or fades out through a routine of its own. One shakeRect
 * serves the shakes of all cameras.
 */
#include "world/camera_shake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/random.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"
#include "runtime/screen.h"
#include "runtime/ui/immediate_gui.h"

using Runtime::Camera;
using Runtime::Quaternion;
using Runtime::Vector2;
using Runtime::Vector3;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
const Vector3 kFlipZ(1, 1, -1);

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

// The camera's viewport point of a world point: pixels, and the distance
// along the view in z.
Vector3 WorldToScreen(const Camera& camera, const Vector3& world) {
  const Runtime::Matrix4x4 view = camera.worldToCameraMatrix();
  const Runtime::Vector4 eye = view * Runtime::Vector4(world, 1);
  const Runtime::Vector4 clip = camera.projectionMatrix() * eye;
  const Runtime::Rect px = camera.pixelRect();
  // A point level with the camera gives w = 0; the tiny value avoids that division at the price of
  // a huge coordinate.
  const float w = clip.w != 0 ? clip.w : 1e-20f;
  return {px.x + (clip.x / w * 0.5f + 0.5f) * px.width, px.y + (clip.y / w * 0.5f + 0.5f) * px.height, -eye.z};
}

// Unprojects the pixel at both ends of the depth range and walks the line between them to the
// asked depth. screen.z is a distance along the view, as WorldToScreen returns it.
Vector3 ScreenToWorld(const Camera& camera, const Vector3& screen) {
  const Runtime::Rect px = camera.pixelRect();
  // Pixels map to -1..1: in a view 1920 wide starting at 0, x = 1440 gives 0.5. An empty view
  // yields the centre.
  const float nx = px.width > 0 ? (screen.x - px.x) / px.width * 2 - 1 : 0;
  const float ny = px.height > 0 ? (screen.y - px.y) / px.height * 2 - 1 : 0;
  const Runtime::Matrix4x4 inverseProjection = glm::inverse(camera.projectionMatrix());
  Runtime::Vector4 nearEye = inverseProjection * Runtime::Vector4(nx, ny, -1, 1);
  Runtime::Vector4 farEye = inverseProjection * Runtime::Vector4(nx, ny, 1, 1);
  const Vector3 a = Vector3(nearEye) / nearEye.w, b = Vector3(farEye) / farEye.w;
  // The point of the line through both at the asked depth (-z in eye space).
  const float dz = b.z - a.z;
  // With a.z = -0.3, b.z = -100 and a depth of 10, t is -9.7 / -99.7, about 0.097, which lands at
  // z = -10.
  const float t = dz != 0 ? (-screen.z - a.z) / dz : 0;
  const Vector3 eye = a + (b - a) * t;
  return Vector3(camera.cameraToWorldMatrix() * Runtime::Vector4(eye, 1));
}

// Arguments are passed on as lvalues: forwarding them would let the first handler move from a
// value the next ones still need.
template <class Handlers, class... Args>
void Raise(const Handlers& handlers, Args&&... args) {
  for (std::size_t i = 0; i < handlers.size(); ++i) handlers[i].second(args...);
}

// Handles come from a counter that only grows, so at most one pair matches; an unknown handle
// removes nothing.
template <class Handlers>
void RemoveHandler(Handlers& handlers, int handle) {
  std::erase_if(handlers, [handle](const auto& h) { return h.first == handle; });
}

}  // namespace

// Copies the settings and the camera list. Running shakes, flags, event handlers and shakeRect
// start at their defaults, since the routines and records belong to the source object.
CameraShake::CameraShake(const CameraShake& other)
    : Runtime::MonoBehaviour(other),
      cameras(other.cameras),
      numberOfShakes(other.numberOfShakes),
      shakeAmount(other.shakeAmount),
      rotationAmount(other.rotationAmount),
      distance(other.distance),
      speed(other.speed),
      decay(other.decay),
      guiShakeModifier(other.guiShakeModifier),
      multiplyByTimeScale(other.multiplyByTimeScale) {}

CameraShake::~CameraShake() {
  // Another component may have become the instance since, so the pointer is cleared only while it
  // still names this one.
  if (instance_ == this) instance_ = nullptr;
}

// Rounds the whole shake to milliseconds, then bends the speed so that the periods fill that time.
// For 2 shakes at speed 50 a period is 0.12566 s, the total 0.25133 becomes 0.251, and the fitted
// speed is 2 pi / 0.1255, about 50.07. At speed 0 two periods of 1/30 s are raised to 0.1 s,
// giving about 125.7.
CameraShake::PeriodFit CameraShake::FitPeriod(int shakes, double speedValue) {
  // A speed of 0 (or below) has no period of its own: the shortest one holds.
  const double period = speedValue > 0 ? std::max(kTwoPi / speedValue, 1.0 / 30.0) : 1.0 / 30.0;
  const double total = std::min(period * shakes, kMaxShakeTime);
  double time = std::nearbyint(total * 1000.0) / 1000.0;  // halves to even in the default rounding mode
  time = std::max(time, 0.1);
  // Without shakes there is nothing to divide by, so the speed comes back unchanged. The bound of
  // 0.1 matters only for periods above about 62.8 s.
  const double fitted = shakes > 0 ? std::max(kTwoPi / (time / shakes), 0.1) : speedValue;
  return {time, fitted};
}

// q and -q are the same rotation but would cancel in a sum, so each is added with the sign that
// lengthens it. The first meets a zero sum, whose dot product is 0, and is subtracted: two equal q
// give -2q and then -q, still the same rotation.
Quaternion CameraShake::AverageRotation(const std::vector<ShakeState>& records) {
  Quaternion sum(0, 0, 0, 0);
  for (const ShakeState& r : records) {
    const Quaternion q = r.shakeRotation;
    if (glm::dot(q, sum) > 0)
      sum = Quaternion(sum.w + q.w, sum.x + q.x, sum.y + q.y, sum.z + q.z);
    else
      sum = Quaternion(sum.w - q.w, sum.x - q.x, sum.y - q.y, sum.z - q.z);
  }
  const float length = glm::length(sum);
  if (length <= 0.0001f) return records.empty() ? Quaternion(1, 0, 0, 0) : records.front().shakeRotation;
  return Quaternion(sum.w / length, sum.x / length, sum.y / length, sum.z / length);
}

float CameraShake::PixelWidth(const Camera& camera) {
  const Runtime::Transform* x = camera.transform();
  Vector3 s = WorldToScreen(camera, x->position() - x->forward() * 0.01f);
  s.y += s.y > 0 ? -1.0f : 1.0f;
  const Vector3 w = ScreenToWorld(camera, s);
  const float d = glm::distance(x->InverseTransformPoint(x->position()), x->InverseTransformPoint(w));
  return d > 0 ? 1.0f / d : 0.0f;
}

// --- class-wide forms ---

void CameraShake::Shake() {
  if (!instance_) {
    Runtime::Debug::LogError("Camera Shake: no CameraShake instance in the scene");
    return;
  }
  instance_->DoShake();
}

void CameraShake::Shake(std::function<void()> callback) {
  if (instance_) instance_->DoShake(std::move(callback));
}

void CameraShake::Shake(const Settings& s, std::function<void()> callback) {
  if (instance_) instance_->DoShake(s, std::move(callback));
}

void CameraShake::CancelShake() {
  if (instance_) instance_->DoCancelShake();
}

void CameraShake::CancelShake(float time) {
  if (instance_) instance_->DoCancelShake(time);
}

// --- life cycle ---

void CameraShake::Awake() { instance_ = this; }

// A list with at least one live camera is kept as it is, dead references included, so users of the
// list must test each one. Otherwise it is rebuilt from this object's own camera or, failing that,
// the main camera.
void CameraShake::OnEnable() {
  auto live = [this] {
    return std::any_of(cameras.begin(), cameras.end(), [](const auto& c) { return c.Get() != nullptr; });
  };
  if (!live()) {
    cameras.clear();
    if (Camera* own = gameObject()->GetComponent<Camera>()) cameras.emplace_back(own);
    if (cameras.empty())
      if (Camera* main = Camera::main()) cameras.emplace_back(main);
    if (cameras.empty()) Runtime::Debug::LogError("Camera Shake: No cameras assigned in the inspector!");
  }
}

void CameraShake::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void CameraShake::VisitFields(Runtime::FieldVisitor& v) {
  Runtime::Visit(v, "cameras", cameras);
  Runtime::Visit(v, "numberOfShakes", numberOfShakes);
  Runtime::Visit(v, "shakeAmount", shakeAmount);
  Runtime::Visit(v, "rotationAmount", rotationAmount);
  Runtime::Visit(v, "distance", distance);
  Runtime::Visit(v, "speed", speed);
  Runtime::Visit(v, "decay", decay);
  Runtime::Visit(v, "guiShakeModifier", guiShakeModifier);
  Runtime::Visit(v, "multiplyByTimeScale", multiplyByTimeScale);
}

CameraShake::Settings CameraShake::settings() const {
  // Filled by position, so this order has to follow the members of Settings; two swapped floats
  // would still compile.
  return {numberOfShakes, shakeAmount, rotationAmount, distance, speed, decay, guiShakeModifier, multiplyByTimeScale};
}

// --- shaking ---

void CameraShake::DoShake(const Settings& s, std::function<void()> callback) {
  // A NaN would reach the view matrix, and a NaN distance would never compare as below the limit
  // that ends a shake.
  if (!Finite(s.shakeAmount) || !Finite(s.rotationAmount) || !Finite(s.distance) || !Finite(s.speed) ||
      !Finite(s.decay) || !Finite(s.guiShakeModifier)) {
    Runtime::Debug::LogError("Camera Shake: shake settings must be finite numbers; the shake is refused");
    return;
  }
  // Drawn once, outside the loop, so that all cameras swing in the same directions.
  const Vector3 point = Runtime::Random::insideUnitSphere();
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    Camera* camera = cameras[i].Get();
    if (!camera || !camera->isActiveAndEnabled()) continue;
    // Every routine holds its own copy of the callback, so with three cameras it can run three
    // times; with no usable camera it is not called.
    StartRoutine(ShakeRoutine(camera, point, s, callback, ++nextId_));
  }
}

// Parameters are taken by value, since the routine outlives the call and references could dangle
// across a wait. The raw camera pointer is likewise fetched again from cameraRef after each wait.
Runtime::Routine CameraShake::ShakeRoutine(Camera* camera, Vector3 point, Settings s,
                                            std::function<void()> callback, std::uint64_t id) {
  const Runtime::Ref<Camera> cameraRef(camera);
  const PeriodFit fit = FitPeriod(s.numberOfShakes, s.speed);
  const double shakeSpeed = fit.speed;
  if (cancelling_) co_await Runtime::NextFrame();
  camera = cameraRef.Get();
  if (!camera) co_return;

  // The point only chooses directions: 0.7 gives 1, while 0.2 and -0.9 give -1.
  const float m1 = point.x > 0.5f ? 1.0f : -1.0f;
  const float m2 = point.y > 0.5f ? 1.0f : -1.0f;
  const float m3 = point.z > 0.5f ? 1.0f : -1.0f;

  // The flag is set before the handlers run, so they already see IsShaking() true. Shakes that
  // join while it is set raise nothing.
  if (!shaking_) {
    shaking_ = true;
    RaiseStarted();
  }
  // This reference holds only until the next wait: another routine may add an entry and move the
  // vector, so the loop looks its entry up every frame.
  CameraEntry& first = EnsureEntry(camera);
  first.count = first.hasCount ? first.count + 1 : 1;
  first.hasCount = true;

  // GUI pixels are measured on the first listed camera, whichever one shakes. If that camera is
  // gone, this shake adds no GUI offset.
  Camera* measured = !cameras.empty() ? cameras.front().Get() : nullptr;
  const float pixelWidth = measured ? PixelWidth(*measured) : 0.0f;
  int remaining = s.numberOfShakes;
  float shakeDistance = s.distance;
  float rotationStrength = 1.0f;
  double t0 = Runtime::Time::time();
  // Sampled once: a time scale that changes later does not alter the strength of this shake.
  const float scale = s.multiplyByTimeScale ? Runtime::Time::timeScale() : 1.0f;
  const float pixelScale = scale * pixelWidth * s.guiShakeModifier;

  {
    Runtime::Transform* x = camera->transform();
    // The first pass of the loop replaces these shake values before they enter an average, as
    // nothing suspends in between.
    ShakeState state(x->position(), x->rotation(), {shakeRect.x, shakeRect.y});
    state.id = id;
    first.records.push_back(state);
  }

  const bool rotates = s.rotationAmount != Vector3(0, 0, 0);
  // A limit counts only for a channel in use; otherwise a distance of 0 would end a shake that
  // only rotates. With decay 0.2, a distance of 0.1 drops below 0.001 after 21 periods. A negative
  // distance ends the shake at the first check.
  const bool moves = s.shakeAmount != Vector3(0, 0, 0) && s.distance != 0;
  for (;;) {
    camera = cameraRef.Get();
    CameraEntry* entry = camera ? Entry(camera) : nullptr;
    if (remaining < 1 || (rotates && rotationStrength <= kMinRotationValue) ||
        (moves && shakeDistance <= kMinShakeValue) || !entry) {
      ++shakesDone_;
      if (entry) {
        entry->count -= 1;
        // Count, flag and view matrix are settled before the handlers run. The event follows this
        // camera's count alone, so others may still be shaking.
        if (entry->count <= 0) {
          entry->count = 0;
          shaking_ = AnyShaking();
          ResetCamera(camera);
          RaiseCompleted();
        } else {
          // Other shakes go on, so only this record leaves the average, and their next pass
          // rewrites the matrix.
          std::erase_if(entry->records, [id](const ShakeState& r) { return r.id == id; });
        }
      }
      if (callback) callback();
      co_return;
    }

    // Searched anew each frame, because a shake that ended may have shifted the records.
    auto mine = std::find_if(entry->records.begin(), entry->records.end(),
                             [id](const ShakeState& r) { return r.id == id; });
    if (mine != entry->records.end()) {
      // Phase within the current period. At 0 the sine is 0 and the cosine 1, so x and z start
      // from rest while y starts at full swing; rotation uses the two the other way round.
      const double phi = (Runtime::Time::time() - t0) * shakeSpeed;
      const float sn = static_cast<float>(std::sin(phi)), cs = static_cast<float>(std::cos(phi));
      mine->shakePosition = Vector3(sn * m1 * s.shakeAmount.x * shakeDistance * scale,
                                    cs * m2 * s.shakeAmount.y * shakeDistance * scale,
                                    sn * m3 * s.shakeAmount.z * shakeDistance * scale);
      mine->shakeRotation = Runtime::EulerToQuaternion(Vector3(cs * m1 * s.rotationAmount.x * rotationStrength * scale,
                                                               sn * m2 * s.rotationAmount.y * rotationStrength * scale,
                                                               cs * m3 * s.rotationAmount.z * rotationStrength * scale));
      mine->guiShakePosition = -Vector2(sn * m1 * s.shakeAmount.x * shakeDistance * pixelScale,
                                        cs * m2 * s.shakeAmount.y * shakeDistance * pixelScale);
      Vector3 p(0, 0, 0);
      Vector2 gui(0, 0);
      for (const ShakeState& r : entry->records) {
        // Negated, since moving a camera one way moves the world the other way in its view.
        // Records at x = 0.1 and 0.05 average to p.x = -0.075.
        p -= r.shakePosition;
        gui += r.guiShakePosition;
      }
      const float n = static_cast<float>(entry->records.size());
      p /= n;
      gui /= n;
      const Quaternion q = glm::normalize(AverageRotation(entry->records));
      // With p zero and q identity this is the z flip times world to local, the plain view; the
      // shake is therefore applied along the camera's own axes.
      camera->SetWorldToCameraMatrix(Runtime::TRS(p, q, kFlipZ) * camera->transform()->worldToLocalMatrix());
      shakeRect.x = gui.x;
      shakeRect.y = gui.y;
      // A period ends on the first frame past a full turn, and the next counts from that frame. At
      // decay 0.2 the distance goes 0.1, 0.08, 0.064.
      if (phi > kTwoPi) {
        t0 = Runtime::Time::time();
        const float d = std::clamp(s.decay, 0.0f, 1.0f);
        shakeDistance *= 1 - d;
        rotationStrength *= 1 - d;
        remaining -= 1;
      }
      RaiseShake(camera, p, q);
    }
    co_await Runtime::NextFrame();
  }
}

// The stopped routines never reach their callbacks, and no completed event is raised. Counts are
// zeroed here because no routine is left to lower them.
void CameraShake::DoCancelShake() {
  if (!shaking_ || cancelling_) return;
  shaking_ = false;
  StopAllRoutines();
  for (const auto& ref : cameras) {
    Camera* camera = ref.Get();
    if (!camera) continue;
    if (CameraEntry* entry = Entry(camera)) entry->count = 0;
    ResetCamera(camera);
  }
}

void CameraShake::DoCancelShake(float time) {
  if (!shaking_ || cancelling_) return;
  // Shakes stop first so that they no longer write the matrices the fade is about to read.
  // shaking_ stays true until CancelRoutine finishes.
  StopAllRoutines();
  StartRoutine(CancelRoutine(time));
}

Runtime::Routine CameraShake::CancelRoutine(float time) {
  offsetCache_.clear();
  rotationCache_.clear();
  for (const auto& ref : cameras) {
    Camera* camera = ref.Get();
    if (!camera) {
      // Placeholders keep both caches in step with the indices of cameras.
      offsetCache_.emplace_back(0, 0, 0);
      rotationCache_.emplace_back(1, 0, 0, 0);
      continue;
    }
    // Multiplying by the inverse takes the transform's part out of the view matrix and leaves what
    // ShakeRoutine put in front of it; the fourth column is the offset.
    const Runtime::Matrix4x4 shake = camera->worldToCameraMatrix() * glm::inverse(camera->transform()->worldToLocalMatrix());
    offsetCache_.push_back(Vector3(shake[3]));
    const Runtime::Matrix4x4 back = glm::inverse(shake) * Runtime::TRS(Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), kFlipZ);
    rotationCache_.push_back(Runtime::LookRotation(Vector3(back[2]), Vector3(back[1])));
    if (CameraEntry* entry = Entry(camera)) {
      if (entry->hasCount) entry->count = 0;
      entry->records.clear();
    }
  }
  Runtime::Ref<Camera> own(gameObject()->GetComponent<Camera>());
  float u = 0;
  const Vector2 rectStart(shakeRect.x, shakeRect.y);
  cancelling_ = true;
  // A time of 0 or less skips the loop, so u / time never divides by zero and the reset below
  // follows at once.
  while (u < time) {
    const float f = std::clamp(u / time, 0.0f, 1.0f);
    shakeRect.x = rectStart.x * (1 - f);
    shakeRect.y = rectStart.y * (1 - f);
    // The camera list is public and may change size during the fade, so both sizes bound the
    // index.
    for (std::size_t i = 0; i < cameras.size() && i < offsetCache_.size(); ++i) {
      Camera* camera = cameras[i].Get();
      if (!camera) continue;
      const Vector3 position = offsetCache_[i] * (1 - f);
      const Quaternion rotation = Runtime::Slerp(rotationCache_[i], camera->transform()->rotation(), u / time);
      camera->SetWorldToCameraMatrix(Runtime::TRS(position, rotation, kFlipZ) *
                                     camera->transform()->worldToLocalMatrix());
      RaiseShake(own.Get(), position, rotation);
    }
    u += Runtime::Time::deltaTime();
    co_await Runtime::NextFrame();
  }
  for (const auto& ref : cameras)
    if (Camera* camera = ref.Get()) camera->ResetWorldToCameraMatrix();
  shakeRect.x = 0;
  shakeRect.y = 0;
  shaking_ = false;
  cancelling_ = false;
}

// The camera must not be null: it is used before Entry could turn it down.
void CameraShake::ResetCamera(Camera* camera) {
  camera->ResetWorldToCameraMatrix();
  shakeRect.x = 0;
  shakeRect.y = 0;
  if (CameraEntry* entry = Entry(camera)) entry->records.clear();
}

bool CameraShake::AnyShaking() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const CameraEntry& e) { return e.camera.Get() && e.count > 0; });
}

CameraShake::CameraEntry* CameraShake::Entry(const Camera* camera) {
  // A dead reference also yields null, so without this test a null camera would match the entry of
  // a destroyed one.
  if (!camera) return nullptr;
  for (CameraEntry& e : entries_)
    if (e.camera.Get() == camera) return &e;
  return nullptr;
}

// Adding may move the entries, which invalidates pointers and references from earlier lookups.
CameraShake::CameraEntry& CameraShake::EnsureEntry(Camera* camera) {
  if (CameraEntry* e = Entry(camera)) return *e;
  entries_.push_back({Runtime::Ref<Camera>(camera), {}, 0, false});
  entries_.back().records.reserve(16);
  return entries_.back();
}

int CameraShake::shakeCount(const Camera* camera) const {
  for (const CameraEntry& e : entries_)
    if (e.camera.Get() == camera) return e.count;
  return 0;
}

const std::vector<CameraShake::ShakeState>* CameraShake::states(const Camera* camera) const {
  for (const CameraEntry& e : entries_)
    if (e.camera.Get() == camera) return &e.records;
  return nullptr;
}

// --- GUI ---

void CameraShake::RefreshRect() {
  const float w = static_cast<float>(Runtime::Screen::width), h = static_cast<float>(Runtime::Screen::height);
  // Only the size follows the screen; x and y carry the current shake offset and must stay.
  if (shakeRect.width != w || shakeRect.height != h) {
    shakeRect.width = w;
    shakeRect.height = h;
  }
}

void CameraShake::BeginShakeGUI() {
  RefreshRect();
  Runtime::UI::GUI::BeginGroup(shakeRect);
}

void CameraShake::EndShakeGUI() { Runtime::UI::GUI::EndGroup(); }

void CameraShake::BeginShakeGUILayout() {
  RefreshRect();
  Runtime::UI::GUILayout::BeginArea(shakeRect);
}

void CameraShake::EndShakeGUILayout() { Runtime::UI::GUILayout::EndArea(); }

// --- events ---

int CameraShake::AddCameraShakeStarted(std::function<void()> handler) {
  started_.handlers.emplace_back(++started_.next, std::move(handler));
  return started_.next;
}
void CameraShake::RemoveCameraShakeStarted(int handle) { RemoveHandler(started_.handlers, handle); }
int CameraShake::AddAllCameraShakesCompleted(std::function<void()> handler) {
  completed_.handlers.emplace_back(++completed_.next, std::move(handler));
  return completed_.next;
}
void CameraShake::RemoveAllCameraShakesCompleted(int handle) { RemoveHandler(completed_.handlers, handle); }
int CameraShake::AddCameraShake(CameraShakeHandler handler) {
  shake_.handlers.emplace_back(++shake_.next, std::move(handler));
  return shake_.next;
}
void CameraShake::RemoveCameraShake(int handle) { RemoveHandler(shake_.handlers, handle); }

void CameraShake::RaiseStarted() { Raise(started_.handlers); }
void CameraShake::RaiseCompleted() { Raise(completed_.handlers); }
void CameraShake::RaiseShake(Camera* camera, Vector3 position, Quaternion rotation) {
  Raise(shake_.handlers, camera, position, rotation);
}
