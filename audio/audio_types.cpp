/*
 * Fills the asset type registry from the initializer of a function-local static, which C++ runs
 * once, so later calls fall straight through.
 */
#include "audio/audio_types.h"

#include "assets/pools/asset_load_pools_lua.h"
#include "audio/audio_group.h"
#include "audio/audio_item.h"
#include "audio/webgl_wx_audio_setting.h"
#include "audio/webgl_wx_audio_source.h"
#include "runtime/assets/asset_types.h"

namespace Vantor {

void RegisterAudioTypes() {
  static const bool registered = [] {
    Runtime::AssetTypes::Register<AudioItem>();
    Runtime::AssetTypes::Register<AudioGroup>();
    Runtime::AssetTypes::Register<WebGLWXAudioSetting>();
    Runtime::AssetTypes::RegisterComponent<WebGLWXAudioSource>();
    // This is a separate table, keyed by the name a script passes; the registrations above do not
    // fill it.
    SrpEngine::WebGL::AddLoadableAssetType("AudioItem", AudioItem::StaticType());
    return true;
  }();
  (void)registered;
}

}  // namespace Vantor
