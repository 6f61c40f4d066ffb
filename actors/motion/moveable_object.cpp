/*
 * Places, moves and turns an object over the ground of a scene. Ground height comes from a
 * downward ray or from a height cached per grid cell, and the offsets are added on top; with the
 * water check on, the water surface can take the place of the ground. MoveTo and RotateTo only
 * record a goal, which Update approaches frame by frame and reports with 1 when reached, while the
 * stop methods report 0. SetLogicMap sets the cell layout and empties the height cache.
 */
#include "actors/motion/moveable_object.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "actors/render/actor_render.h"
#include "core/layer/game_layers.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/scene/game_object.h"
#include "runtime/scene/transform.h"

namespace {

// Minus infinity loses against every real height, so it can seed a maximum and also stand for
// "nothing hit".
constexpr float kNoGround = -std::numeric_limits<float>::infinity();
constexpr float kRayStart = 10000.0f;

bool Finite(const Runtime::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The hubs of one planar-shadow step; kept between steps so a steady frame
// does not allocate.
std::vector<ActorRender*>& HubScratch() {
  static std::vector<ActorRender*> hubs;
  return hubs;
}

}  // namespace

IGridFindWay::~IGridFindWay() {
  // Only the current grid is taken away: one destroyed after its successor was set leaves the
  // successor in place.
  if (MoveableObject::gridFindWay() == this) MoveableObject::SetGridFindWay(nullptr);
}

// Returns true when the value must be dropped. Callers pass a single number as the x of a vector
// to share this check.
bool MoveableObject::Refused(const char* method, const Vector3& v) {
  if (Finite(v)) return false;
  Runtime::Debug::LogError(Runtime::Format("MoveableObject.{}: refused a value that is not finite", method));
  return true;
}

// Returns the highest surface of the mask on the vertical line through p, even one above p, since
// the ray starts 10000 higher. The hits are not taken to be sorted, so all of them are compared.
float MoveableObject::RayHeight(int mask, const Vector3& p) {
  ++groundCastCount_;
  const int n = Runtime::Physics::RaycastNonAlloc(p + Vector3(0, kRayStart, 0), Vector3(0, -1, 0), hits_,
                                                  std::numeric_limits<float>::infinity(), mask);
  float best = kNoGround;
  for (int i = 0; i < n; ++i) best = std::max(best, hits_[i].point.y);
  return best;
}

float MoveableObject::Height(int layer, const Vector3& p) {
  return RayHeight(EditorSupport::LayerMask::MaskOf(layer), p);
}

// With origin 0 and cell width 2, x = -0.5 gives floor(-0.25) = -1, where a cast alone would give
// 0.
bool MoveableObject::CellOf(const Vector3& p, int& cx, int& cy) {
  // Floor division: a point just below the origin is in cell -1, off the map.
  const double x = std::floor((static_cast<double>(p.x) - originX_) / cellWidth_);
  const double y = std::floor((static_cast<double>(p.z) - originY_) / cellHeight_);
  constexpr double kLimit = 1e9;
  // Written as a negated "less than" so that NaN fails too; converting a value outside the range
  // of int would be undefined.
  if (!(std::abs(x) < kLimit && std::abs(y) < kLimit)) return false;
  cx = static_cast<int>(x);
  cy = static_cast<int>(y);
  return true;
}

float MoveableObject::GroundHeight(const Vector3& p) {
  const int walkable = EditorSupport::LayerMask::Walkable();
  int cx = 0, cy = 0;
  // A hill's height varies within the cell, so one cached number cannot stand for it. Points
  // without a cell or a grid are cast as well.
  if (!CellOf(p, cx, cy) || !gridFindWay_ || gridFindWay_->IsHill(cx, cy)) return RayHeight(walkable, p);
  const bool cacheable = cx >= 0 && cx < static_cast<int>(hightCache_.size());
  if (cacheable && hightCache_[cx]) {
    auto it = hightCache_[cx]->find(cy);
    if (it != hightCache_[cx]->end()) {
      ++cachedHeightCount_;
      return it->second;
    }
  }
  const float g = RayHeight(walkable, p);
  // A miss is not stored, so the cell is cast again next time and ground that appears later is
  // found.
  if (cacheable && g != kNoGround) {
    auto& column = hightCache_[cx];
    if (!column) {
      // Column maps emptied by SetLogicMap are used again before a new one is allocated.
      if (!dicList_.empty()) {
        column = std::move(dicList_.back());
        dicList_.pop_back();
      } else {
        column = std::make_unique<ColumnMap>();
      }
    }
    (*column)[cy] = g;
  }
  return g;
}

MoveableObject::Vector3 MoveableObject::FixToGround(const Vector3& p) {
  const float g = GroundHeight(p);
  float height = g;
  if (checkWater_) {
    const float w = RayHeight(EditorSupport::LayerMask::Water(), p);
    // A ray that misses the water gives -infinity: not in the water.
    const bool inWater = (w - g) > waterHeight_;
    if (enterWaterCallBack_ && inWater != isInWater_) {
      // Set before the call, so that a placement made inside the callback does not report the same
      // change again.
      isInWater_ = inWater;
      BoolCallback cb = enterWaterCallBack_;  // the callback may replace itself
      cb(inWater);
    }
    isInWater_ = inWater;
    height = inWater ? w : g;
  }
  // With no surface found the point keeps its own height.
  if (height == kNoGround || !std::isfinite(height)) return p;
  return Vector3(p.x, height, p.z);
}

void MoveableObject::Replace() {
  transform()->SetPosition(FixToGround(transform()->position()) + offset_ + flyOffset_);
}

// The height of p counts only where no ground is found; otherwise Replace puts the object on the
// surface plus the offsets.
void MoveableObject::SetPosition(const Vector3& p) {
  if (Refused("SetPosition", p)) return;
  transform()->SetPosition(p);
  Replace();
}

void MoveableObject::SetOffset(const Vector3& offset) {
  if (Refused("SetOffset", offset)) return;
  offset_ = offset;
  Replace();
}

void MoveableObject::SetFlyOffset(const Vector3& offset) {
  if (Refused("SetFlyOffset", offset)) return;
  flyOffset_ = offset;
  Replace();
}

void MoveableObject::SetRotation(const Quaternion& r) {
  if (!(std::isfinite(r.w) && std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z))) {
    Runtime::Debug::LogError("MoveableObject.SetRotation: refused a value that is not finite");
    return;
  }
  transform()->SetRotation(r);
}

void MoveableObject::SetRotation(float x, float y, float z) {
  if (Refused("SetRotation", Vector3(x, y, z))) return;
  transform()->SetRotation(Runtime::EulerToQuaternion(Vector3(x, y, z)));
}

// Adds to the current angles, so repeated calls accumulate.
void MoveableObject::SetRotationOffset(float x, float y, float z) {
  if (Refused("SetRotationOffset", Vector3(x, y, z))) return;
  transform()->SetRotation(Runtime::EulerToQuaternion(transform()->eulerAngles() + Vector3(x, y, z)));
}

// Keeps the turn about y and sets the one about z to zero.
void MoveableObject::SetRotationX(float x) {
  if (Refused("SetRotationX", Vector3(x, 0, 0))) return;
  transform()->SetRotation(Runtime::EulerToQuaternion(Vector3(x, transform()->eulerAngles().y, 0)));
}

void MoveableObject::MoveTo(const Vector3& target, float speed) {
  if (Refused("MoveTo", target) || Refused("MoveTo", Vector3(speed, 0, 0))) return;
  moveTarget_ = target;
  moveSpeed_ = speed;
  moving_ = true;
}

void MoveableObject::StopMove() {
  moving_ = false;
  // Calls a copy, since the callback may replace or clear the member while it runs. The 0 is
  // reported even if no move was under way.
  if (IntCallback cb = moveCallback_) cb(0);
}

void MoveableObject::RotateTo(const Vector3& target, float speed) {
  if (Refused("RotateTo", target) || Refused("RotateTo", Vector3(speed, 0, 0))) return;
  Vector3 d = target - transform()->position();
  // Only the horizontal direction counts, so the object does not tilt. A target straight above or
  // below gives no direction, and the request is ignored.
  d.y = 0.0f;
  if (glm::dot(d, d) <= FLT_TRUE_MIN) return;
  rotateTarget_ = Runtime::LookRotation(d);
  rotateSpeed_ = speed;
  rotating_ = true;
}

void MoveableObject::StopRotate() {
  rotating_ = false;
  if (IntCallback cb = rotateCallback_) cb(0);
}

void MoveableObject::SetAutoRotate(bool on, float speed) {
  if (Refused("SetAutoRotate", Vector3(speed, 0, 0))) return;
  isAutoRotate_ = on;
  autoRotateSpeed_ = speed;
}

void MoveableObject::SetEnterWaterCallBack(BoolCallback cb) {
  enterWaterCallBack_ = std::move(cb);
  if (enterWaterCallBack_) {
    // FixToGround reports only changes, so a new listener is told the present state at once.
    BoolCallback call = enterWaterCallBack_;
    call(isInWater_);
  }
}

void MoveableObject::SetIsFly(bool fly) {
  isFly_ = fly;
  if (fly) {
    // Only the height is recorded; FlyStep lifts the object on a later Update. Over no ground this
    // is minus infinity, which FlyStep skips.
    flyHeight_ = minFlyHeight_ + RayHeight(EditorSupport::LayerMask::Walkable(), transform()->position());
  } else {
    flyHeight_ = 0.0f;
    flyOffset_ = Vector3(0.0f);
    Replace();
  }
}

void MoveableObject::SetCheckWater(bool on) {
  if (on == checkWater_) return;
  checkWater_ = on;
  Replace();
}

void MoveableObject::SetWaterHeight(float height) {
  if (!std::isfinite(height)) {
    Runtime::Debug::LogError("MoveableObject.WaterHeight: refused a value that is not finite");
    return;
  }
  if (height == waterHeight_) return;
  waterHeight_ = height;
  if (checkWater_) Replace();
}

void MoveableObject::Reset() {
  // The flags are cleared directly instead of through StopMove and StopRotate, so no callback
  // receives a 0.
  moving_ = false;
  rotating_ = false;
  isFly_ = false;
  SetCheckWater(false);
  isInWater_ = false;
  isAutoRotate_ = false;
  autoRotateSpeed_ = 0.0f;
  offset_ = Vector3(0.0f);
  flyOffset_ = Vector3(0.0f);
  moveCallback_ = nullptr;
  moveUpdateCallback_ = nullptr;
  rotateCallback_ = nullptr;
  enterWaterCallBack_ = nullptr;
  // A count of zero makes the next shadow step update any hubs it finds, even at an unchanged
  // height.
  lastActorRenderCount_ = 0;
  lastPlanarShadowHeight_ = 0.0f;
}

void MoveableObject::SetLogicMap(int originX, int originY, int cellWidth, int cellHeight, int mapWidth,
                                 int /*mapHeight*/) {
  originX_ = originX;
  originY_ = originY;
  // A cell of no size names no cell; keep the division defined.
  cellWidth_ = std::max(cellWidth, 1);
  cellHeight_ = std::max(cellHeight, 1);
  // Heights of the old layout are invalid now. The columns are saved for reuse before the resize
  // below, which would otherwise destroy them.
  for (auto& column : hightCache_) {
    if (!column) continue;
    column->clear();
    dicList_.push_back(std::move(column));
  }
  if (mapWidth > static_cast<int>(hightCache_.size())) {
    hightCache_.clear();
    hightCache_.resize(static_cast<std::size_t>(mapWidth));
  }
}

void MoveableObject::SetScenePlanarShadowConfig(float threshold, float heightOffset) {
  planarShadowHeightThreshold_ = threshold;
  planarShadowHeightoffset_ = heightOffset;
}

MoveableObject::Vector3 MoveableObject::MoveStep(const Vector3& p) {
  const Vector3 d(moveTarget_.x - p.x, 0.0f, moveTarget_.z - p.z);
  const float length = glm::length(d);
  const Vector3 direction = length > 0.00001f ? d / length : Vector3(0.0f);
  // Unscaled time keeps the walking pace independent of the time scale.
  const Vector3 step = direction * (Runtime::Time::unscaledDeltaTime() * moveSpeed_);
  Vector3 point;
  bool arrived = false;
  // Prevents overshooting: at speed 5 and a frame of 0.02 the step is 0.1, so with 0.08 left the
  // object lands on the target.
  if (glm::dot(d, d) <= glm::dot(step, step)) {
    point = moveTarget_;
    moving_ = false;
    arrived = true;
  } else {
    point = p + step;
  }
  arrived_ = arrived;
  return FixToGround(point) + offset_ + flyOffset_;
}

MoveableObject::Quaternion MoveableObject::TurnStep(const Quaternion& r) {
  // The speed is a rate, not degrees per second: 5 over a frame of 0.02 covers a tenth of the
  // remaining angle, so the turn slows toward its end.
  const float t = std::clamp(Runtime::Time::unscaledDeltaTime() * rotateSpeed_, 0.0f, 1.0f);
  const Quaternion next = Runtime::Slerp(r, rotateTarget_, t);
  // Since each step covers just a fraction, the turn is ended by snapping once close. The absolute
  // value is needed because q and -q are the same rotation; 0.999999 corresponds to about 0.16
  // degrees.
  if (Runtime::Angle(next, rotateTarget_) < 0.01f || std::abs(glm::dot(next, rotateTarget_)) > 0.999999f) {
    rotating_ = false;
    if (IntCallback cb = rotateCallback_) cb(1);
    return rotateTarget_;
  }
  return next;
}

void MoveableObject::PlanarShadowStep(float y) {
  if (!enableScenePlanarShadow) return;
  std::vector<ActorRender*>& hubs = HubScratch();
  hubs.clear();
  gameObject()->GetComponentsInChildren(hubs);
  const int count = static_cast<int>(hubs.size());
  // Compares with the height last applied, not that of the last frame, so slow drift adds up until
  // it passes the threshold. A changed hub count forces an update for new hubs.
  if (std::abs(lastPlanarShadowHeight_ - y) < planarShadowHeightThreshold_ && count == lastActorRenderCount_) return;
  for (ActorRender* hub : hubs) {
    hub->isScenePlanarShadow = true;
    hub->scenePlanarShadowHeight = y + planarShadowHeightoffset_;
    hub->UpdateScenePlanarShadow();
  }
  lastPlanarShadowHeight_ = y;
  lastActorRenderCount_ = count;
}

void MoveableObject::FlyStep() {
  if (!isFly_ || !(flyHeight_ > 0.0f)) return;
  const float g = RayHeight(EditorSupport::LayerMask::Walkable(), transform()->position());
  if (g == kNoGround) return;
  // The flight height rises with the ground but does not sink with it. With minimum 5 over ground
  // 3 it is 8; over ground 1 it stays 8 with an offset of 7, and over ground 6 it becomes 11.
  flyHeight_ = std::max(flyHeight_, g + minFlyHeight_);
  SetFlyOffset(Vector3(0.0f, flyHeight_ - g, 0.0f));
}

void MoveableObject::Update() {
  Runtime::Transform* t = transform();
  if (moving_) {
    const Vector3 p = MoveStep(t->position());
    if (rotating_) {
      const Quaternion r = TurnStep(t->rotation());
      t->SetPosition(p);
      t->SetRotation(r);
    } else {
      t->SetPosition(p);
    }
    // Told after the object stands on the target, so the callback sees it there.
    if (arrived_) {
      arrived_ = false;
      if (IntCallback cb = moveCallback_) cb(1);
    }
    // Runs on every moving frame, including the arriving one, where it follows the arrival
    // callback.
    if (PositionCallback cb = moveUpdateCallback_) cb(p.x, p.y, p.z);
  } else if (rotating_) {
    t->SetRotation(TurnStep(t->rotation()));
  } else if (isAutoRotate_ && autoRotateSpeed_ != 0.0f) {
    // Toward a goal autoRotateSpeed degrees ahead, at the turn step's rate.
    const Vector3 e = t->eulerAngles();
    const Quaternion goal = Runtime::EulerToQuaternion(Vector3(e.x, e.y + autoRotateSpeed_, e.z));
    // The sign is already in the goal, so the fraction uses the absolute value. At speed 10 and a
    // frame of 0.02 it is 0.2 of 10 degrees, a turn of 2.
    const float s = std::clamp(Runtime::Time::unscaledDeltaTime() * std::abs(autoRotateSpeed_), 0.0f, 1.0f);
    t->SetRotation(Runtime::Slerp(t->rotation(), goal, s));
  }
  PlanarShadowStep(t->position().y);
  FlyStep();
}

void MoveableObject::OnDestroy() {
  // Callbacks may hold script references: let them go with the object.
  moveCallback_ = nullptr;
  moveUpdateCallback_ = nullptr;
  rotateCallback_ = nullptr;
  enterWaterCallBack_ = nullptr;
}

void LockRotation::Update() {
  Runtime::Transform* parent = parentTransform.Get();
  if (!parent) return;
  const float correction = parent->rotation().y;  // the quaternion's y, taken as degrees
  transform()->SetRotation(Runtime::AngleAxis(offY - correction, Runtime::Vector3(0, 1, 0)));
}
