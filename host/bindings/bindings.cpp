// The registry's slot table: which function binds each slot, in the
// registry's order (host/lua_binder.cpp). Every subsystem binds its own
// classes beside them (<folder>/<concept>_lua.cpp); a subsystem that lands
// adds its lines here, and the members each slot gives the scripts to
// members.cpp beside this table.
#include "host/bindings/bindings.h"

#include "assets/actor_anim_controller_setting_lua.h"
#include "assets/attach/game_object_attach_lua.h"
#include "assets/attach/image_attach_lua.h"
#include "assets/attach/material_mgr_lua.h"
#include "assets/background_loading_lua.h"
#include "assets/download/webgl_bundle_cache_lua.h"
#include "assets/download/webgl_load_utility_lua.h"
#include "assets/engine_asset_types_lua.h"
#include "assets/load_types_lua.h"
#include "assets/pools/asset_load_pools_lua.h"
#include "assets/pools/game_objects_lua.h"
#include "assets/pools/string_pool_lua.h"
#include "core/digest/md5_lua.h"
#include "core/extensions/component_extensions_lua.h"
#include "core/extensions/constraints_lua.h"
#include "core/extensions/node_prefab_list_lua.h"
#include "core/extensions/transform_extensions_lua.h"
#include "core/file_util/streaming_assets_lua.h"
#include "core/game_util_lua.h"
#include "core/scramble/encrypt_mgr_lua.h"
#include "core/shader_ids/shader_property_lua.h"
#include "core/signal_lua.h"
#include "core/text_util/string_util_lua.h"
#include "core/vantor_scheduler_lua.h"
#include "host/fps_sampler_lua.h"
#include "host/game_root_lua.h"
#include "host/lua_binding_call_lua.h"
#include "host/lua_binding_profile_lua.h"
#include "host/lua_console_lua.h"
#include "host/lua_uint64_lua.h"
#include "host/runtime_gui_mgr_lua.h"
#include "host/show_fps_lua.h"
#include "net/net_lua.h"
#include "platform/platform_lua.h"
#include "render/pipeline/srp_manager_lua.h"
#include "ui/text_lua.h"
#include "ui/ui_name_table_lua.h"

namespace HostBindings {

void ProvideAll(LuaBindingTable& table) {
  table.Provide("LuaConsole", &RegisterLuaConsole);
  table.Provide("GameUtil", &RegisterGameUtil);
  table.Provide("FPSSampler", &RegisterFPSSampler);
  table.Provide("Scheduler", &Vantor::RegisterScheduler);
  table.Provide("UINameTable", &Vantor::RegisterUINameTable);
  table.Provide("SignalHandle", &Vantor::RegisterSignalHandle);
  table.Provide("NodePrefabList", &RegisterNodePrefabList);
  table.Provide("NodePrefabElement", &RegisterNodePrefabElement);
  table.Provide("LuaUInt64", &RegisterLuaUInt64);
  table.Provide("DeviceTool", &Platform::Lua::RegisterDeviceTool);
  table.Provide("NetWorkState", &Platform::Lua::RegisterNetWorkState);
  table.Provide("WebView", &Platform::Lua::RegisterWebView);
  table.Provide("ChannelAgent", &Platform::Lua::RegisterChannelAgentBridge);
  table.Provide("ChannelUserInfo", &Platform::Lua::RegisterChannelUserInfo);
  table.Provide("ClipboardTool", &Platform::Lua::RegisterClipboardTool);
  table.Provide("MD5", &RegisterMD5);
  table.Provide("MD52", &RegisterMD52);
  table.Provide("StringUtil", &RegisterStringUtil);
  table.Provide("GameRoot", &RegisterGameRoot);
  table.Provide("EditorResourceMgr", &SrpEngine::WebGL::RegisterEditorResourceMgr);
  table.Provide("EncryptMgr", &RegisterEncryptMgr);
  table.Provide("RuntimeGUIMgr", &RegisterRuntimeGUIMgr);
  table.Provide("MaterialMgr", &SrpEngine::WebGL::RegisterMaterialMgr);
  table.Provide("ShowFPS", &RegisterShowFPS);
  table.Provide("CameraExtensions", &RegisterCameraExtensions);
  table.Provide("StreamingAssets", &Vantor::RegisterStreamingAssets);
  table.Provide("WebGLChannelAgent", &Platform::Lua::RegisterWebGLChannelAgent);
  table.Provide("WebGLRes", &SrpEngine::WebGL::RegisterWebGLRes);
  table.Provide("WebGLLoadUtility", &SrpEngine::WebGL::RegisterWebGLLoadUtility);
  table.Provide("LoadPriority", &SrpEngine::WebGL::RegisterLoadPriority);
  table.Provide("LoadResult", &SrpEngine::WebGL::RegisterLoadResult);
  table.Provide("WebGLPlatSetting", &Platform::Lua::RegisterWebGLPlatSetting);
  table.Provide("WebGLDevice", &Platform::Lua::RegisterWebGLDevice);
  table.Provide("WebGLAnalyzeAdapter", &Platform::Lua::RegisterWebGLAnalyzeAdapter);
  table.Provide("WebGLBundleCache", &SrpEngine::WebGL::RegisterWebGLBundleCache);
  table.Provide("EmbedWebView", &Platform::Lua::RegisterEmbedWebView);
  table.Provide("RawImageAttach", &SrpEngine::WebGL::RegisterRawImageAttach);
  table.Provide("ImageAttach", &SrpEngine::WebGL::RegisterImageAttach);
  table.Provide("WebGLSocketNetClient", &SrpEngine::Net::Lua::RegisterWebGLSocketNetClient);
  table.Provide("BaseNetClient", &SrpEngine::Net::Lua::RegisterBaseNetClient);
  table.Provide("AssetLoadPools", &SrpEngine::WebGL::RegisterAssetLoadPools);
  table.Provide("GameObjects", &SrpEngine::WebGL::RegisterGameObjects);
  table.Provide("ShaderWarmup", &SrpEngine::WebGL::RegisterShaderWarmup);
  table.Provide("TextWarmup", &SrpEngine::WebGL::RegisterTextWarmup);
  table.Provide("WebGLPlayerPrefs", &Platform::Lua::RegisterWebGLPlayerPrefs);
  table.Provide("WebGLJSUtility", &Platform::Lua::RegisterWebGLJSUtility);
  table.Provide("StringPool", &SrpEngine::WebGL::RegisterStringPool);
  table.Provide("LuaBindingCall", &RegisterLuaBindingCall);
  table.Provide("WebGLGameEngineEvent", &SrpEngine::WebGL::RegisterWebGLGameEngineEvent);
  table.Provide("SpriteAttach", &SrpEngine::WebGL::RegisterSpriteAttach);
  table.Provide("LuaBindingProfile", &RegisterLuaBindingProfile);
  table.Provide("ShaderProperty", &RegisterShaderProperty);
  table.Provide("Engine.Component", &RegisterComponent);
  table.Provide("Engine.Behaviour", &RegisterBehaviour);
  table.Provide("Engine.MonoBehaviour", &RegisterMonoBehaviour);
  table.Provide("Engine.Transform", &Vantor::RegisterTransform);
  table.Provide("Engine.GameObject", &RegisterGameObject);
  table.Provide("Engine.Camera", &RegisterCamera);
  table.Provide("Engine.Renderer", &SrpEngine::WebGL::RegisterRenderer);
  table.Provide("Engine.Material", &SrpEngine::WebGL::RegisterMaterial);
  table.Provide("Engine.Texture", &SrpEngine::WebGL::RegisterTexture);
  table.Provide("Engine.Texture2D", &SrpEngine::WebGL::RegisterTexture2D);
  table.Provide("Engine.Sprite", &SrpEngine::WebGL::RegisterSprite);
  table.Provide("Engine.SpriteAtlas", &SrpEngine::WebGL::RegisterSpriteAtlas);
  table.Provide("Engine.Mesh", &SrpEngine::WebGL::RegisterMesh);
  table.Provide("Engine.UI.Text", &RegisterText);
  table.Provide("Vantor.LookTarget", &Vantor::RegisterLookTarget);
  table.Provide("Vantor.Singleton_RuntimeGUIMgr", &RegisterSingletonRuntimeGUIMgr);
  table.Provide("Game.GameObjectAttach", &Game::RegisterGameObjectAttach);
  table.Provide("SrpEngine.WebGL.ActorAnimControllerSetting", &SrpEngine::WebGL::RegisterActorAnimControllerSetting);
  table.Provide("SrpEngine.WebGL.LoadAssetCallback", &SrpEngine::WebGL::RegisterLoadAssetCallback);
  table.Provide("SrpEngine.WebGL.LoadGameObjectCallback", &SrpEngine::WebGL::RegisterLoadGameObjectCallback);
  table.Provide("SrpEngine.WebGL.BaseNetClient.ReceiveDelegate", &SrpEngine::Net::Lua::RegisterReceiveDelegate);
  table.Provide("SrpEngine.WebGL.BaseNetClient.DisconnectDelegate", &SrpEngine::Net::Lua::RegisterDisconnectDelegate);
  table.Provide("SrpEngine.WebGL.BaseNetClient.ConnectDelegate", &SrpEngine::Net::Lua::RegisterConnectDelegate);
  table.Provide("ViRAZ.ViRAZManagerHandler", &Platform::Lua::RegisterViRAZManagerHandler);
  table.Provide("Qel.Rendering.SRP.SRPManager", &Qel::Rendering::SRP::RegisterSRPManager);
  table.Provide("WebGLSocketNetClient.ReceiveMessageDelegate", &SrpEngine::Net::Lua::RegisterReceiveMessageDelegate);
  table.Provide("Engine.MeshRenderer", &SrpEngine::WebGL::RegisterMeshRenderer);
  table.Provide("Engine.RenderTexture", &Qel::Rendering::SRP::RegisterRenderTexture);
}

}  // namespace HostBindings
