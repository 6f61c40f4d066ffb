// The device's first hardware (link-layer) address, for the scripts.
#pragma once

#include <string>

namespace Vantor {

class NetworkInfo {
 public:
  // Upper-case hexadecimal digits without separators, of the first
  // interface (in the system's order) whose address is neither empty nor all
  // zeros (the loopback's); "" when there is none.
  static std::string GetMacAddress();
};

}  // namespace Vantor
