/*
 * Finds the smallest enclosing circle by trying candidates from pairs and then triples, and
 * keeping the smallest that holds every point. Two or three points on its rim are enough to fix
 * that circle, so larger groups need no trial.
 */
#include "core/geometry/enclosing_circle.h"

#include <cmath>

using Runtime::Vector3;

EnclocingCircle::Circle EnclocingCircle::GetEnclosingCircle(std::span<const Vector3> points) const {
  Circle best;
  if (points.empty()) return best;
  // A single point is enclosed by the circle of radius zero around it.
  if (points.size() == 1) return Circle(points[0], 0);
  const std::size_t n = points.size();
  auto consider = [&](const Circle& candidate) {
    // The cheap radius test comes first and spares most scans over the points. It also rejects a
    // "no circle" result, whose radius is never below the best.
    if (candidate.radius < best.radius && isValidCircle(candidate, points)) best = candidate;
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) consider(CalcCircle(points[i], points[j]));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      for (std::size_t k = j + 1; k < n; ++k) consider(CalcCircle(points[i], points[j], points[k]));
  return best;
}

EnclocingCircle::Circle EnclocingCircle::CalcCircle(Vector3 pt1, Vector3 pt2) const {
  // Points (0,0,0) and (6,0,8) give centre (3,0,4) and radius 5, stored as 5.1.
  return Circle((pt1 + pt2) * 0.5f, glm::distance(pt1, pt2) * 0.5f);
}

EnclocingCircle::Circle EnclocingCircle::CalcCircle(Vector3 pt1, Vector3 pt2, Vector3 pt3) const {
  const Vector3 b = pt2 - pt1, c = pt3 - pt1;
  // pt1 is moved to the origin, then added back below.
  const Vector3 offset = GetCircleCenter(b.x, b.z, c.x, c.z);
  if (!std::isfinite(offset.x) || !std::isfinite(offset.z)) return Circle();
  const Vector3 center = pt1 + offset;
  return Circle(center, glm::distance(center, pt1));
}

Vector3 EnclocingCircle::GetCircleCenter(float bx, float by, float cx, float cy) const {
  const float B = bx * bx + by * by;
  const float C = cx * cx + cy * cy;
  const float D = bx * cy - by * cx;
  if (D == 0) {
    const float nan = std::nanf("");
    return {nan, 0, nan};
  }
  // With b = (4,0) and c = (0,2), B is 16, C is 4 and D is 8, giving (2, 0, 1).
  return {(cy * B - by * C) / (2 * D), 0, (bx * C - cx * B) / (2 * D)};
}

bool EnclocingCircle::IsInside(const Circle& circle, Vector3 point) const {
  // The stored tolerance absorbs rounding for points on the rim.
  return glm::distance(circle.center, point) <= circle.radius;
}

bool EnclocingCircle::isValidCircle(const Circle& circle, std::span<const Vector3> points) const {
  for (const Vector3& p : points)
    if (!IsInside(circle, p)) return false;
  return true;
}
