// The smallest circle around a set of points, by exhaustive search over the
// circles through every pair and every triple (time grows with the fourth
// power of the count: for small lists). Circles lie in the ground plane
// (x, z); every radius carries a tolerance of 0.1.
#pragma once

#include <span>

#include "runtime/math.h"

class EnclocingCircle {
 public:
  static constexpr float kTolerance = 0.1f;
  // Radius of "no circle".
  static constexpr float kNoCircle = 3.4028235e38f;

  struct Circle {
    Runtime::Vector3 center{0, 0, 0};
    float radius = kNoCircle;
    Circle() = default;
    // Stores radius + kTolerance.
    Circle(Runtime::Vector3 c, float r) : center(c), radius(r + kTolerance) {}
  };

  // The smallest valid candidate: pair circles first, then triples, each
  // replacing the best only when strictly smaller. No points gives centre
  // zero and kNoCircle; one point gives the circle of radius 0 (plus the
  // tolerance) around it.
  Circle GetEnclosingCircle(std::span<const Runtime::Vector3> points) const;

  // Centre the midpoint, radius half the 3D distance.
  Circle CalcCircle(Runtime::Vector3 pt1, Runtime::Vector3 pt2) const;
  // Through the three points in the ground plane, at pt1's height; points on
  // one line give no circle (kNoCircle).
  Circle CalcCircle(Runtime::Vector3 pt1, Runtime::Vector3 pt2, Runtime::Vector3 pt3) const;
  // Circumcentre of (0, 0), (bx, by), (cx, cy) as the point (x, 0, z);
  // non-finite when the three are on one line.
  Runtime::Vector3 GetCircleCenter(float bx, float by, float cx, float cy) const;
  bool IsInside(const Circle& circle, Runtime::Vector3 point) const;
  // IsInside for every point; true for none.
  bool isValidCircle(const Circle& circle, std::span<const Runtime::Vector3> points) const;
};
