/*
 * Prints the magnitude once in scientific form, then rounds and places the point on the decimal
 * digits as text. Both overloads share this path and differ only in digit count: 2.675 as a double
 * with two decimals keeps "267", sees a 5 next and gives "2.68".
 */
#include "host/number_format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

std::string FixedWithDigits(double value, int decimals, int significant) {
  if (!std::isfinite(value)) return value != value ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  const bool negative = std::signbit(value);
  // d.ddd...e±x with `significant` digits.
  const std::string sci = fmt::format("{:.{}e}", std::fabs(value), significant - 1);
  const std::size_t e = sci.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  const int exponent = std::atoi(sci.c_str() + e + 1);
  // The kept digits: those down to 10^-decimals.
  const int keep = exponent + 1 + decimals;
  std::string kept;
  if (keep >= static_cast<int>(digits.size())) {
    kept = digits + std::string(keep - digits.size(), '0');
  } else if (keep >= 0) {
    // With keep 0 the first digit alone decides: 0.05 at one decimal carries into an empty string
    // and becomes "1", later padded to "0.1".
    kept = digits.substr(0, keep);
    if (digits[keep] >= '5') {
      // Carry the round-up through the kept digits.
      int i = static_cast<int>(kept.size()) - 1;
      for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
      if (i >= 0) ++kept[i];
      else kept.insert(kept.begin(), '1');
    }
  }
  // Leaves at least one digit before the point; a negative keep arrives here empty and prints as
  // zero.
  if (kept.size() < static_cast<std::size_t>(decimals) + 1)
    kept.insert(kept.begin(), decimals + 1 - kept.size(), '0');
  std::string out = kept.substr(0, kept.size() - decimals);
  if (decimals > 0) out += "." + kept.substr(kept.size() - decimals);
  const bool zero = kept.find_first_not_of('0') == std::string::npos;
  return negative && !zero ? "-" + out : out;
}

}  // namespace

std::string NumberFormat::Fixed(float value, int decimals) { return FixedWithDigits(value, decimals, 9); }
std::string NumberFormat::Fixed(double value, int decimals) { return FixedWithDigits(value, decimals, 15); }
