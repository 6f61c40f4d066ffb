// The mover: walks its object to a point at a given speed, turns it toward a
// point, keeps it on the walkable ground (or a water surface, or a flying
// height) and keeps the planar shadow of the actor hubs below it at its
// height. Ground heights come from downward rays into one shared 8-hit
// buffer; flat cells of the scene's logic grid cache theirs. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "actors/motion/grid_find_way.h"
#include "runtime/math.h"
#include "runtime/physics/physics.h"
#include "runtime/scene/component.h"
#include "runtime/scene/object.h"
#include "runtime/scene/transform.h"

class MoveableObject final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(MoveableObject, Runtime::MonoBehaviour)
 public:
  using Vector3 = Runtime::Vector3;
  using Quaternion = Runtime::Quaternion;
  using IntCallback = std::function<void(int)>;
  using PositionCallback = std::function<void(float, float, float)>;
  using BoolCallback = std::function<void(bool)>;

  // Placement and queries, in world space.
  void SetPosition(const Vector3& p);
  void SetPosition(float x, float y, float z) { SetPosition(Vector3(x, y, z)); }
  // The ground-fixed point for p, without offsets; p itself when no ground is found.
  Vector3 FixToGround(const Vector3& p);
  // Highest hit of a downward ray on that one layer; -infinity when none.
  static float Height(int layer, const Vector3& p);
  void SetOffset(const Vector3& offset);
  void SetFlyOffset(const Vector3& offset);
  void SetRotation(const Quaternion& r);
  void SetRotation(float x, float y, float z);
  void SetRotationOffset(float x, float y, float z);
  void SetRotationOffset(const Vector3& v) { SetRotationOffset(v.x, v.y, v.z); }
  void SetRotationX(float x);

  // Moving and turning. A move under way is redirected without a callback.
  void MoveTo(const Vector3& target, float speed);
  void MoveTo(float x, float y, float z, float speed) { MoveTo(Vector3(x, y, z), speed); }
  void StopMove();
  // Ignored when the target is straight above or below the object.
  void RotateTo(const Vector3& target, float speed);
  void RotateTo(float x, float y, float z, float speed) { RotateTo(Vector3(x, y, z), speed); }
  void StopRotate();
  void SetAutoRotate(bool on, float speed);

  void SetMoveCallback(IntCallback cb) { moveCallback_ = std::move(cb); }
  void SetMoveUpdateCallback(PositionCallback cb) { moveUpdateCallback_ = std::move(cb); }
  void SetRotateCallback(IntCallback cb) { rotateCallback_ = std::move(cb); }
  // Reports the current state at once when a callback is given.
  void SetEnterWaterCallBack(BoolCallback cb);

  bool IsFly() const { return isFly_; }
  void SetIsFly(bool fly);
  bool CheckWater() const { return checkWater_; }
  void SetCheckWater(bool on);
  float WaterHeight() const { return waterHeight_; }
  void SetWaterHeight(float height);
  bool IsInWater() const { return isInWater_; }
  float flyHeight() const { return flyHeight_; }
  void SetFlyHeight(float h) { flyHeight_ = h; }
  float MinFlyHeight() const { return minFlyHeight_; }
  void SetMinFlyHeight(float h) { minFlyHeight_ = h; }
  float MaxFlyHeight() const { return maxFlyHeight_; }
  void SetMaxFlyHeight(float h) { maxFlyHeight_ = h; }
  bool moving() const { return moving_; }
  bool rotating() const { return rotating_; }

  // Back to a fresh mover for a pooled actor; fly height, water height and
  // the planar-shadow switch keep their values.
  void Reset();

  bool enableScenePlanarShadow = false;

  // Shared set-up, when a scene is entered. The grid is not owned: whoever
  // sets it clears it (nullptr) before it goes. Without a grid every cell
  // counts as a hill cell: every query casts and nothing is cached.
  static void SetGridFindWay(const IGridFindWay* grid) { gridFindWay_ = grid; }
  static const IGridFindWay* gridFindWay() { return gridFindWay_; }
  // Stores origin and cell size and forgets every cached height; mapHeight is not used.
  static void SetLogicMap(int originX, int originY, int cellWidth, int cellHeight, int mapWidth, int mapHeight);
  static void SetScenePlanarShadowConfig(float threshold, float heightOffset);
  // The logic cell of a world point, by floor division; false when the
  // point is too far out to name a cell.
  static bool CellOf(const Vector3& p, int& cx, int& cy);

  // Ground heights answered from the flat-cell cache, and downward rays
  // cast for heights, since start-up.
  static std::uint64_t cachedHeightCount() { return cachedHeightCount_; }
  static std::uint64_t groundCastCount() { return groundCastCount_; }

  void Update() override;

 protected:
  void OnDestroy() override;

 private:
  void Replace();
  Vector3 MoveStep(const Vector3& p);
  Quaternion TurnStep(const Quaternion& r);
  void PlanarShadowStep(float y);
  void FlyStep();
  static float RayHeight(int mask, const Vector3& p);
  static float GroundHeight(const Vector3& p);
  static bool Refused(const char* method, const Vector3& v);

  bool rotating_ = false;
  Quaternion rotateTarget_{1, 0, 0, 0};
  float rotateSpeed_ = 0.0f;
  IntCallback rotateCallback_;
  bool moving_ = false;
  bool arrived_ = false;  // the last move step reached the target
  Vector3 moveTarget_{0.0f};
  float moveSpeed_ = 0.0f;
  IntCallback moveCallback_;
  PositionCallback moveUpdateCallback_;
  Vector3 offset_{0.0f};
  bool checkWater_ = false;
  float waterHeight_ = 0.0f;
  bool isInWater_ = false;
  BoolCallback enterWaterCallBack_;
  bool isFly_ = false;
  Vector3 flyOffset_{0.0f};
  float flyHeight_ = 0.0f;
  float minFlyHeight_ = 2.0f;
  float maxFlyHeight_ = 120.0f;
  bool isAutoRotate_ = false;
  float autoRotateSpeed_ = 0.0f;
  int lastActorRenderCount_ = 0;
  float lastPlanarShadowHeight_ = 0.0f;

  using ColumnMap = std::unordered_map<int, float>;
  static inline std::array<Runtime::RaycastHit, 8> hits_{};
  static inline const IGridFindWay* gridFindWay_ = nullptr;
  static inline int originX_ = 0, originY_ = 0, cellWidth_ = 1, cellHeight_ = 1;
  static inline std::vector<std::unique_ptr<ColumnMap>> hightCache_;
  static inline std::vector<std::unique_ptr<ColumnMap>> dicList_;
  static inline std::uint64_t cachedHeightCount_ = 0;
  static inline std::uint64_t groundCastCount_ = 0;
  static inline float planarShadowHeightThreshold_ = 0.01f;
  static inline float planarShadowHeightoffset_ = 0.12f;
};

// Pins an object's yaw: each frame, with a parent transform set, its world
// rotation becomes a turn about the vertical of offY degrees less the y
// component of the parent's world rotation quaternion taken as degrees
// (which keeps the yaw within a degree of offY). Without a parent it leaves
// the rotation alone.
class LockRotation final : public Runtime::MonoBehaviour {
  RUNTIME_OBJECT(LockRotation, Runtime::MonoBehaviour)
 public:
  Runtime::Ref<Runtime::Transform> parentTransform;
  float offY = 0.0f;
  void SetParentTransform(Runtime::Transform* t) { parentTransform = t; }
  void SetOffY(float y) { offY = y; }
  void Update() override;
};
