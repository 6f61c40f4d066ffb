// Registers the loading layer's settings records and the attach components
// templates carry with the runtime, so that bundles holding them can be read. Call once at start-up, before the
// settings bundle is opened; repeated calls do nothing more.
#pragma once

namespace SrpEngine::WebGL {

void RegisterAssetSettingsTypes();

}  // namespace SrpEngine::WebGL
