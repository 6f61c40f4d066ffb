// The failures of the pipeline's participants and features in the current
// frame. Each call is guarded on its own so that the rest of the frame
// runs; one that fails is logged at error level once per frame under the
// name it runs by, however many of its calls fail in that frame. Main
// thread only.
#pragma once

#include <string_view>
#include <vector>

namespace Qel::Rendering::SRP {

class FrameFailures {
 public:
  // Forgets who failed; at every frame start.
  static void BeginFrame() { failed_.clear(); }
  // Call only inside a catch block: logs "[<where>] <name> failed: <failure>"
  // the first time `who` fails in this frame.
  static void Report(const void* who, std::string_view where, std::string_view name);

 private:
  // Grows only when something fails; kept between frames.
  static inline std::vector<const void*> failed_;
};

}  // namespace Qel::Rendering::SRP
