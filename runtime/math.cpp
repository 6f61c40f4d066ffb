/*
 * Provides rotation, matrix, plane and text helpers on top of glm. Euler angles are in degrees and
 * combine as Ry * Rx * Rz, so a vector turns about z first, then x, then y; EulerToQuaternion and
 * QuaternionToEuler have to agree on that order. The functions that build a rotation from
 * direction vectors normalize them and fall back to the identity when a needed length is zero.
 * Floats in every ToString go through FormatFixed, so a change to its rounding shows in all of
 * them.
 */
#include "runtime/math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Runtime {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Builds (cos(a/2), axis * sin(a/2)) with w first, as the constructor takes it. The axis must have
// length 1 or the result is no unit quaternion. 90 degrees about y gives w and y of about 0.7071.
Quaternion AxisRotation(double degrees, Vector3 unitAxis) {
  const double half = degrees * kDegToRad * 0.5;
  const float s = static_cast<float>(std::sin(half));
  return Quaternion(static_cast<float>(std::cos(half)), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s);
}

// Degrees folded into [0, 360), with float rounding never yielding 360.
float WrapDegrees(double degrees) {
  // fmod keeps the sign, so -90 stays -90 and becomes 270. A tiny negative such as -1e-9 ends just
  // below 360 as a double but rounds to 360 as a float, which the last line turns into 0.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  float f = static_cast<float>(d);
  return f >= 360.0f ? 0.0f : f;
}

std::string Join(std::initializer_list<float> values, int decimals) {
  std::string out = "(";
  bool first = true;
  for (float v : values) {
    if (!first) out += ", ";
    first = false;
    out += FormatFixed(v, decimals);
  }
  out += ")";
  return out;
}

}  // namespace

// distance is signed so that dot(normal, p) + distance is 0 on the plane: normal (0, 2, 0) through
// (0, 3, 0) gives (0, 1, 0) and -3. A zero normal yields a zero normal and distance, not a
// division by zero.
Plane Plane::FromNormalAndPoint(Vector3 n, Vector3 point) {
  const float length = glm::length(n);
  Vector3 unit = length > 0 ? n / length : Vector3(0, 0, 0);
  return {unit, -glm::dot(unit, point)};
}

Quaternion EulerToQuaternion(Vector3 degrees) {
  return AxisRotation(degrees.y, {0, 1, 0}) * AxisRotation(degrees.x, {1, 0, 0}) *
         AxisRotation(degrees.z, {0, 0, 1});
}

Vector3 QuaternionToEuler(Quaternion q) {
  // Work in double on the rotation matrix M = Ry * Rx * Rz, where
  // M12 = -sin(x), M02 / M22 give y and M10 / M11 give z.
  double x = q.x, y = q.y, z = q.z, w = q.w;
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  // Written as a negation so that a NaN length is caught along with zero; infinity needs the
  // second test.
  if (!(n > 0) || !std::isfinite(n)) return {0, 0, 0};
  x /= n, y /= n, z /= n, w /= n;
  const double m12 = 2 * (y * z - w * x);
  const double m02 = 2 * (x * z + w * y);
  const double m22 = 1 - 2 * (x * x + y * y);
  const double m10 = 2 * (x * y + w * z);
  const double m11 = 1 - 2 * (x * x + z * z);
  double ex, ey, ez;
  // The limit lies at an x of about 89.94 degrees. Nearer the pole the four terms passed to atan2
  // shrink towards zero and would give y and z mostly from rounding noise.
  if (std::abs(m12) < 0.9999995) {
    ex = std::asin(-m12);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: only y + z (or y - z) is defined; put it all on y.
    const double m20 = 2 * (x * z - w * y);
    const double m00 = 1 - 2 * (y * y + z * z);
    // m12 is -sin(x), so a negative value means x = +90; the other pole gives -90, which
    // WrapDegrees returns as 270.
    ex = m12 < 0 ? std::acos(0.0) : -std::acos(0.0);
    // With z taken as 0 the first matrix column is (cos y, 0, -sin y), so y follows from -m20 and
    // m00.
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quaternion FromToRotation(Vector3 from, Vector3 to) {
  const float lf = glm::length(from), lt = glm::length(to);
  if (!(lf > 0) || !(lt > 0)) return Quaternion(1, 0, 0, 0);
  const Vector3 f = from / lf, t = to / lt;
  const float d = glm::dot(f, t);
  if (d >= 1.0f - 1e-6f) return Quaternion(1, 0, 0, 0);
  // Handled apart because both 1 + d and the cross product approach zero here, leaving nothing to
  // normalize below.
  if (d <= -1.0f + 1e-6f) {
    // Opposite directions: half a turn about any axis perpendicular to from.
    Vector3 axis = glm::cross(Vector3(1, 0, 0), f);
    // When from lies along x the first cross product vanishes; y is then certain to be
    // perpendicular enough.
    if (glm::length(axis) < 1e-3f) axis = glm::cross(Vector3(0, 1, 0), f);
    axis = glm::normalize(axis);
    return Quaternion(0, axis.x, axis.y, axis.z);
  }
  const Vector3 c = glm::cross(f, t);
  // Since 1 + cos a = 2 cos²(a/2) and sin a = 2 sin(a/2) cos(a/2), this quaternion is a multiple
  // of the wanted one, and normalizing gives the half angle without trigonometry.
  return glm::normalize(Quaternion(1 + d, c.x, c.y, c.z));
}

// Turns +z onto forward and brings +y as close to up as that allows. The order of the cross
// products matters: r, u and f must form a right-handed basis, or the matrix would not be a
// rotation.
Quaternion LookRotation(Vector3 forward, Vector3 up) {
  const float lf = glm::length(forward);
  if (!(lf > 0)) return Quaternion(1, 0, 0, 0);
  const Vector3 f = forward / lf;
  Vector3 r = glm::cross(up, f);
  const float lr = glm::length(r);
  // up is zero or parallel to forward, so it fixes no roll; the shortest turn from +z is used
  // instead.
  if (!(lr > 1e-6f)) return FromToRotation(Vector3(0, 0, 1), f);
  r /= lr;
  const Vector3 u = glm::cross(f, r);
  return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

Quaternion AngleAxis(float degrees, Vector3 axis) {
  const float length = glm::length(axis);
  if (!(length > 0)) return Quaternion(1, 0, 0, 0);
  return AxisRotation(degrees, axis / length);
}

// Applies right to left: scale, then rotation, then translation, so position is neither scaled nor
// rotated.
Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  return glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(rotation) *
         glm::scale(Matrix4x4(1.0f), scale);
}

// Reduces the value to seven significant digits, then rounds that digit string by hand, halves
// away from zero. 0.25 at one decimal becomes digits "02500000" with one digit before the point;
// the digit after the kept "02" is 5, so the result is 0.3.
std::string FormatFixed(float value, int decimals) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (decimals < 0) decimals = 0;
  // Seven significant digits, as the engine keeps for a float.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value));
  const bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  std::string digits;
  digits += p[0];
  // p[1] is the decimal point, the six digits follow from p[2], p[8] is the 'e', and the signed
  // exponent starts at p[9].
  digits.append(p + 2, 6);
  const int exponent = std::atoi(p + 9);
  int point = exponent + 1;  // digits before the decimal point
  if (point < 1) {
    // 0.05 has exponent -2 and so point -1: two zeros go in front, giving "005000000" with one
    // digit before the point.
    digits.insert(0, static_cast<size_t>(1 - point), '0');
    point = 1;
  }
  const size_t keep = static_cast<size_t>(point + decimals);
  // Pads so that digits[keep] exists. Digits beyond the seventh therefore print as zeros: 12345678
  // comes out as 12345680.
  if (digits.size() < keep + 1) digits.append(keep + 1 - digits.size(), '0');
  const bool roundUp = digits[keep] >= '5';
  digits.resize(keep);
  if (roundUp) {
    // Carries through trailing nines. 9.96 at one decimal keeps "99", which turns into "00"; the 1
    // put in front makes "100" and moves the point, giving 10.0.
    size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(0, 1, '1');
      ++point;
    } else {
      ++digits[i - 1];
    }
  }
  size_t lead = 0;
  while (lead + 1 < static_cast<size_t>(point) && digits[lead] == '0') ++lead;
  std::string out;
  // The sign is dropped when only zeros remain, so -0.04 at one decimal prints 0.0.
  if (negative && digits.find_first_not_of('0') != std::string::npos) out += '-';
  out.append(digits, lead, static_cast<size_t>(point) - lead);
  if (decimals > 0) {
    out += '.';
    out.append(digits, static_cast<size_t>(point), static_cast<size_t>(decimals));
  }
  return out;
}

std::string ToString(const Vector2& v) {
  return Join({v.x, v.y}, 1);
}
std::string ToString(const Vector3& v) {
  return Join({v.x, v.y, v.z}, 1);
}
std::string ToString(const Vector4& v) {
  return Join({v.x, v.y, v.z, v.w}, 1);
}
std::string ToString(const Quaternion& q) {
  return Join({q.x, q.y, q.z, q.w}, 1);
}

std::string ToString(const Rect& r) {
  return "(x:" + FormatFixed(r.x, 2) + ", y:" + FormatFixed(r.y, 2) + ", width:" + FormatFixed(r.width, 2) +
         ", height:" + FormatFixed(r.height, 2) + ")";
}

std::string ToString(const Bounds& b) {
  return "Center: " + ToString(b.center) + ", Extents: " + ToString(b.extents);
}

std::string ToString(const Color& c) {
  return "RGBA" + Join({c.r, c.g, c.b, c.a}, 3);
}

std::string ToString(const Plane& p) {
  return "(normal:" + ToString(p.normal) + ", distance:" + FormatFixed(p.distance, 1) + ")";
}

std::string ToString(const Matrix4x4& m) {
  std::string out;
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      out += FormatFixed(m[col][row], 5);  // glm is column-major: m[col][row]
      out += col < 3 ? '\t' : '\n';
    }
  }
  return out;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // b and -b are the same rotation; flipping the sign on a negative dot product selects the
  // shorter arc.
  if (glm::dot(a, b) < 0.0f) b = -b;
  return glm::normalize(glm::slerp(a, b, t));
}

float Angle(Quaternion a, Quaternion b) {
  // abs treats q and -q as equal, which keeps the result within 0 to 180 degrees. min guards
  // against rounding: a dot product just above 1 would make acos return NaN. Both inputs are
  // expected to be unit quaternions.
  const float d = std::min(std::abs(glm::dot(a, b)), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

// Solves dot(origin + t * direction, normal) + plane.distance = 0 for t, so distance counts in
// lengths of direction. From (0, 5, 0) along (0, -1, 0) to the plane y = 0 it is -5 / -1 = 5. A
// plane behind the origin returns false but still writes the negative distance; a ray nearly
// parallel to the plane writes 0.
bool RaycastPlane(const Plane& plane, const Ray& ray, float& distance) {
  const float denom = glm::dot(ray.direction, plane.normal);
  const float num = -glm::dot(ray.origin, plane.normal) - plane.distance;
  if (std::abs(denom) < 1e-6f) {
    distance = 0;
    return false;
  }
  distance = num / denom;
  return distance > 0;
}

}  // namespace Runtime
