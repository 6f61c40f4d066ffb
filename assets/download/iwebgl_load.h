// The host's services for the loading layer. The host installs one with
// WebGLLoadUtility::SetWebGlLoadInterface; without one, the layer uses
// neutral answers. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace SrpEngine::WebGL {

class IWebGLLoad {
 public:
  virtual ~IWebGLLoad() = default;
  // The main role's level, for the download collector.
  virtual std::int32_t GetMainRoleLevel() { return 0; }
  // A memory state change of the budget (the host forwards it to the scripts).
  virtual void OnMemoryStateChange(std::int32_t state) { (void)state; }
  // The mini-game file cache's bytes for a path; empty on every other platform.
  virtual std::string TryLoadBytesInWxCache(std::string_view path) {
    (void)path;
    return {};
  }
};

}  // namespace SrpEngine::WebGL
