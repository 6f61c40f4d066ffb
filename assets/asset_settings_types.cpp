/*
 * Tells the runtime which C++ types stand for the stored settings records, then adds the shader
 * variant collection and the attach components. Types are registered one by one, so a new settings
 * record needs its own line here before bundles holding it can be read.
 */
#include "assets/asset_settings_types.h"

#include "assets/attach/avatar_attach.h"
#include "assets/shader_warmup_setting.h"
#include "assets/pools/string_pool.h"
#include "assets/text_warmup_setting.h"
#include "assets/pools/webgl_asset_database.h"
#include "assets/webgl_asset_lists.h"
#include "assets/webgl_base_res_setting.h"
#include "assets/download/webgl_cg_depends.h"
#include "assets/download/webgl_steal_download_setting.h"
#include "runtime/assets/asset_types.h"
#include "runtime/assets/shader_variant_collection.h"

namespace SrpEngine::WebGL {

void RegisterAssetSettingsTypes() {
  static bool registered = false;
  if (registered) return;
  // Set before the work, so a nested call returns at once. The flag has no lock: call from one
  // thread.
  registered = true;
  Runtime::AssetTypes::Register<WebGLStringPoolSetting>();
  Runtime::AssetTypes::Register<WebGLAssetDatabase>();
  Runtime::AssetTypes::Register<WebGLBaseResSetting>();
  Runtime::AssetTypes::Register<WebGLCgDepends>();
  Runtime::AssetTypes::Register<WebGLSkillEffectAssets>();
  Runtime::AssetTypes::Register<WebGLXinshouAssets>();
  Runtime::AssetTypes::Register<ShaderWarmupSetting>();
  Runtime::AssetTypes::Register<TextWarmupSetting>();
  Runtime::AssetTypes::Register<WebGLStealDownloadSetting>();
  Runtime::ShaderVariantCollection::RegisterAssetKind();
  RegisterAttachComponents();
}

}  // namespace SrpEngine::WebGL
