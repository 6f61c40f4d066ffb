// The scripts' game events: the role facts the loading layer reads (the role
// index picks cut-scene dependencies; the full-screen flag doubles the
// host's loading step). Main thread only.
#pragma once

#include <cstdint>

namespace SrpEngine::WebGL {

class WebGLGameEngineEvent {
 public:
  static inline std::int32_t roleLevel = 0;
  static inline std::int32_t roleProf = 0;
  static inline std::int32_t roleSex = 0;
  static inline std::int32_t roleIndex = -1;
  static inline bool isInFullScreenView = false;

  // Stores the four role facts.
  static void OnReqRoleLogin(std::int32_t level, std::int32_t prof, std::int32_t sex, std::int32_t index);
  static void OnRoleChangeProf(std::int32_t prof, std::int32_t sex, std::int32_t index);
  static void OnRoleInfoAck(std::int32_t level) { roleLevel = level; }
  static void OnRoleLevelUp(std::int32_t level) { roleLevel = level; }
  static void OnRequireGameLuaEnd() {}
  // Stores the flag and gives it to the scheduler's UI high-priority switch.
  static void SetIsInFullScreenView(bool value);

  // Back to the start values (tests and a fresh process).
  static void ResetRoleFacts();
};

}  // namespace SrpEngine::WebGL
