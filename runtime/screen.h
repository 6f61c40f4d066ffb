// The device screen's settings that the host changes. Headless, nothing dims;
// the value is kept so that callers can be checked.
#pragma once

namespace Runtime {

class Screen {
 public:
  // The screen never dims.
  static constexpr int NeverSleep = -1;
  // The system's own setting.
  static constexpr int SystemSetting = -2;
  static inline int sleepTimeout = SystemSetting;
  // The screen's size in pixels; headless, the pipeline's default render size
  // unless the application or a test sets another.
  static inline int width = 1334;
  static inline int height = 768;
};

}  // namespace Runtime
