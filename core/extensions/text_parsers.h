// Parsers of the engine's text forms of vectors, rectangles, bounds and
// quaternions (the forms Runtime::ToString writes). TryParse never throws:
// a text that does not fit, a part that is not a number included, gives
// false and a zero value. Parse returns the value or throws FormatException
// (the Lua binding turns it into a script error).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/math.h"

namespace Vantor {

class FormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decimal 32-bit float as the platform's invariant number parser reads it:
// surrounding white space, a sign, digits with ',' group separators before
// the point, a fraction, an exponent, "Infinity", "-Infinity" or "NaN" (any
// case). Values beyond the float range read as infinities.
std::optional<float> ParseFloat(std::string_view text);

class Vector2Extensions {
 public:
  // "(x, y)": longer than one character, in brackets, exactly two parts.
  static bool TryParse(std::string_view text, Runtime::Vector2& v);
  static Runtime::Vector2 Parse(std::string_view text);
};

class Vector3Extensions {
 public:
  static bool TryParse(std::string_view text, Runtime::Vector3& v);
  static Runtime::Vector3 Parse(std::string_view text);
};

class Vector4Extensions {
 public:
  static bool TryParse(std::string_view text, Runtime::Vector4& v);
  static Runtime::Vector4 Parse(std::string_view text);
};

class RectExtensions {
 public:
  // "(x:1.00, y:2.00, width:3.00, height:4.00)".
  static bool TryParse(std::string_view text, Runtime::Rect& rect);
  // Throws "The string <text> can not convert to Rect.".
  static Runtime::Rect Parse(std::string_view text);
};

class BoundsExtensions {
 public:
  // "Center: (0.0, 1.0, 0.0), Extents: (0.5, 0.5, 0.5)".
  static bool TryParse(std::string_view text, Runtime::Bounds& bounds);
  static Runtime::Bounds Parse(std::string_view text);
};

class QuaternionExtensions {
 public:
  // Drops the first and last character and reads the first four
  // comma-separated parts as x, y, z, w.
  static bool TryParse(std::string_view text, Runtime::Quaternion& q);
  static Runtime::Quaternion Parse(std::string_view text);
};

}  // namespace Vantor
