// Fixed-point texts of numbers as the scripting runtime's custom formats
// ("0.0", "0.00", "0.000") write them: the value is first taken to its
// shortest-safe decimal digits (9 significant digits for a single, 15 for a
// double), and those digits are rounded half away from zero.
#pragma once

#include <string>

class NumberFormat {
 public:
  static std::string Fixed(float value, int decimals);
  static std::string Fixed(double value, int decimals);
};
