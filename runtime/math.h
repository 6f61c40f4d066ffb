// Maths value types on glm, with the engine's conventions: left-handed, +Z
// forward, +Y up, angles in degrees, Euler angles applied Z, then X, then Y.
// Quaternion is glm's: construct as Quaternion(w, x, y, z).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace Runtime {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

// A 2D rectangle from its minimum corner (x, y) and its size.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 position() const { return {x, y}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // Min edges inside, max edges outside; a negative size contains nothing.
  bool Contains(Vector2 point) const {
    return point.x >= xMin() && point.x < xMax() && point.y >= yMin() && point.y < yMax();
  }
  bool operator==(const Rect&) const = default;
};

// An axis-aligned box from its centre and half-size. Unlike the engine's
// two-argument constructor, the aggregate takes extents: use FromCenterSize
// for a full size.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};

  static Bounds FromCenterSize(Vector3 center, Vector3 size) { return {center, size * 0.5f}; }
  static Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  void SetMinMax(Vector3 min, Vector3 max) { *this = FromMinMax(min, max); }
  // Grows the box just enough to hold the point (or the other box).
  void Encapsulate(Vector3 point) { SetMinMax(glm::min(min(), point), glm::max(max(), point)); }
  void Encapsulate(const Bounds& other) {
    SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
  }
  // Faces count as inside for both tests.
  bool Contains(Vector3 point) const {
    return glm::all(glm::greaterThanEqual(point, min())) && glm::all(glm::lessThanEqual(point, max()));
  }
  bool Intersects(const Bounds& other) const {
    return glm::all(glm::lessThanEqual(min(), other.max())) &&
           glm::all(glm::greaterThanEqual(max(), other.min()));
  }
  bool operator==(const Bounds&) const = default;
};

// Linear RGBA in [0, 1]; alpha defaults to opaque as with the engine's
// three-argument constructor.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Color&) const = default;
};

// The plane dot(normal, p) + distance == 0; normal is expected to be unit.
struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;

  // The plane through `point` facing `normal` (normalised here).
  static Plane FromNormalAndPoint(Vector3 normal, Vector3 point);
  float GetDistanceToPoint(Vector3 point) const { return glm::dot(normal, point) + distance; }
  // True on the side the normal points to.
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0; }
  bool operator==(const Plane&) const = default;
};

// A half line from `origin` along `direction` (normalised by Make).
struct Ray {
  Vector3 origin{0, 0, 0};
  Vector3 direction{0, 0, 1};

  static Ray Make(Vector3 origin, Vector3 direction) {
    const float len = glm::length(direction);
    return {origin, len > 0 ? direction / len : Vector3(0, 0, 1)};
  }
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Where the ray meets the plane: the distance along it, or false when it runs
// parallel or the plane lies behind its origin.
bool RaycastPlane(const Plane& plane, const Ray& ray, float& distance);

// Rotation by Euler angles in degrees: Z first, then X, then Y (qY * qX * qZ).
Quaternion EulerToQuaternion(Vector3 degrees);
// The inverse of EulerToQuaternion, each angle in [0, 360). At x = +-90 the
// Y and Z axes coincide: z is then 0 and y carries the whole turn.
Vector3 QuaternionToEuler(Quaternion q);
// Rotation whose +Z is `forward` and whose +Y is as close to `up` as possible.
// Identity for a zero forward; a forward parallel to up keeps the shortest arc.
Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3(0, 1, 0));
// Shortest rotation taking the direction `from` to `to`; identity for zero input.
Quaternion FromToRotation(Vector3 from, Vector3 to);
// Rotation of `degrees` about `axis` (normalised here); identity for a zero axis.
Quaternion AngleAxis(float degrees, Vector3 axis);
// Spherical interpolation along the shorter arc, t clamped to [0, 1].
Quaternion Slerp(Quaternion a, Quaternion b, float t);
// The angle in degrees between two rotations.
float Angle(Quaternion a, Quaternion b);
// Translation * rotation * scale.
Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);

// The engine's text forms: Vector2/3/4 and Quaternion "(1.0, 2.0, 3.0)", Rect
// "(x:1.00, y:2.00, width:3.00, height:4.00)", Bounds "Center: (0.0, 1.0, 0.0),
// Extents: (0.5, 0.5, 0.5)", Color "RGBA(1.000, 0.000, 0.000, 1.000)", Plane
// "(normal:(0.0, 1.0, 0.0), distance:0.0)", Matrix4x4 four tab-separated rows
// of "F5" numbers, each row ending in "\n".
std::string ToString(const Vector2& v);
std::string ToString(const Vector3& v);
std::string ToString(const Vector4& v);
std::string ToString(const Quaternion& q);
std::string ToString(const Rect& r);
std::string ToString(const Bounds& b);
std::string ToString(const Color& c);
std::string ToString(const Plane& p);
std::string ToString(const Matrix4x4& m);

// A float as the engine's fixed-point format "F<decimals>" prints it: the
// value is first taken to 7 significant digits, then rounded half away from
// zero; a result that reads as zero carries no minus sign.
std::string FormatFixed(float value, int decimals);

}  // namespace Runtime
