#include "assets/webgl_game_engine_event.h"

#include "assets/webgl_load_utility.h"

namespace SrpEngine::WebGL {

void WebGLGameEngineEvent::OnReqRoleLogin(std::int32_t level, std::int32_t prof, std::int32_t sex,
                                          std::int32_t index) {
  roleLevel = level;
  roleProf = prof;
  roleSex = sex;
  roleIndex = index;
}

void WebGLGameEngineEvent::OnRoleChangeProf(std::int32_t prof, std::int32_t sex, std::int32_t index) {
  roleProf = prof;
  roleSex = sex;
  roleIndex = index;
}

void WebGLGameEngineEvent::SetIsInFullScreenView(bool value) {
  isInFullScreenView = value;
  WebGLLoadUtility::SetIsUseUIHighPriority(value);
}

void WebGLGameEngineEvent::ResetRoleFacts() {
  roleLevel = 0;
  roleProf = 0;
  roleSex = 0;
  roleIndex = -1;
  isInFullScreenView = false;
}

}  // namespace SrpEngine::WebGL
