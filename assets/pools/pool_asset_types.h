// Registers the asset kinds that the typed pools and the lazy animation
// controller read (part data, controller settings, skeleton data and atlas
// assets), so that bundles holding them can be read. The typed pools call it
// from Initialize; repeated calls do nothing more.
#pragma once

namespace SrpEngine::WebGL {

void RegisterPoolAssetTypes();

}  // namespace SrpEngine::WebGL
