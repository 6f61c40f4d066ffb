// The registrars of each subsystem's script API. Each subsystem has one
// function that fills its slots of the registry (host/lua_binder.cpp holds
// the order); ProvideAll calls them in subsystem order. A new subsystem adds
// its function here and its call to ProvideAll; its registrars may live
// beside its classes (core/game_util_lua.h) or in this folder.
#pragma once

#include "host/lua_binder.h"

namespace HostBindings {

// Subsystem 1, framework core: GameUtil, Scheduler, SignalHandle, MD5, MD52,
// StringUtil, StreamingAssets, EncryptMgr, ShaderProperty, NodePrefabList,
// NodePrefabElement, CameraExtensions, Vantor.LookTarget, and the engine
// types with the core's extension methods.
void ProvideCoreBindings(LuaBindingTable& table);
// The extension helpers' part of it (called by ProvideCoreBindings).
void ProvideCoreExtensionBindings(LuaBindingTable& table);
// Subsystem 2, game host: LuaConsole, LuaUInt64, LuaBindingCall, LuaBindingProfile.
void ProvideHostBindings(LuaBindingTable& table);
// The debug overlays (ShowFPS, FPSSampler, RuntimeGUIMgr,
// Vantor.Singleton_RuntimeGUIMgr) and the UI pieces the host's views use
// (UINameTable, Engine.UI.Text).
void ProvideOverlayBindings(LuaBindingTable& table);
// Subsystem 3, assets: LoadPriority, LoadResult, ShaderWarmup, TextWarmup,
// WebGLGameEngineEvent, EditorResourceMgr; installs the string ring that
// LuaBindingCall reads.
void ProvideAssetBindings(LuaBindingTable& table);
// The loading services' part of it (called by ProvideAssetBindings):
// WebGLLoadUtility, WebGLBundleCache, GameObjects, AssetLoadPools,
// MaterialMgr, WebGLRes, StringPool, ActorAnimControllerSetting, the load
// callback types and the engine's asset types.
void ProvideAssetPoolBindings(LuaBindingTable& table);
// The attach components' part of it (called by ProvideAssetBindings):
// ImageAttach, RawImageAttach, SpriteAttach and Game.GameObjectAttach.
void ProvideAttachBindings(LuaBindingTable& table);
// Subsystem 8, network client: BaseNetClient, WebGLSocketNetClient and
// their callback types.
void ProvideNetBindings(LuaBindingTable& table);
// Platform bridges: WebGLChannelAgent, WebGLDevice, WebGLAnalyzeAdapter,
// EmbedWebView, WebGLPlayerPrefs, WebGLJSUtility, and at the root the Android
// bridges DeviceTool, NetWorkState, WebView, ChannelAgent, ChannelUserInfo,
// ClipboardTool.
void ProvidePlatformBindings(LuaBindingTable& table);

// Subsystem 4, rendering: Qel.Rendering.SRP.SRPManager and the engine's render texture.
void ProvideRenderBindings(LuaBindingTable& table);

void ProvideAll(LuaBindingTable& table);

}  // namespace HostBindings
