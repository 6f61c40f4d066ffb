// What the bundle scheduler of the load utility shares with its text and
// bytes GETs. Internal to webgl_load_utility.cpp and webgl_load_get.cpp.
#pragma once

#include <string>

#include "assets/download/iwebgl_load.h"

namespace Runtime {
class WebRequest;
}

namespace SrpEngine::WebGL::LoadShared {

// Whether transfers get the timeouts they are given.
bool UseTimeouts();
// The host's platform cache while synchronous reads from it are on, else null.
IWebGLLoad* SyncWxCache();
// What ended a failed try: the transport error, else the result's name.
std::string ErrorCode(const Runtime::WebRequest& www);

}  // namespace SrpEngine::WebGL::LoadShared
