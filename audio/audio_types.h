// Registers the audio records bundles may hold (the settings records
// AudioItem, AudioGroup and WebGLWXAudioSetting, and the template component
// WebGLWXAudioSource), so that they can be read, and lets the scripts name
// AudioItem as the type of a load. Call before a bundle
// holding them is opened; repeated calls do nothing more.
#pragma once

namespace Vantor {

void RegisterAudioTypes();

}  // namespace Vantor
