#include "platform/core_hooks.h"

#include "core/game_util.h"
#include "platform/device_tool.h"

namespace Platform {

void InstallCoreHooks() {
  GameUtil::hooks().openWebView = &Vantor::DeviceTool::OpenWebView;
}

}  // namespace Platform
