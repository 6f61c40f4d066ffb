// Hands the framework core the platform services it reaches through hooks
// (core sits below this layer): the script utilities' web view goes to the
// Android device tool. The host calls it once at start-up.
#pragma once

namespace Platform {

void InstallCoreHooks();

}  // namespace Platform
