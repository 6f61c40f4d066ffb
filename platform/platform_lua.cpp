/*
 * Publishes the platform layer to Lua scripts: each Register function opens a library or class,
 * adds its functions and variables, and closes it again. RegisterPlatformBindings runs them for a
 * given LuaState and decides which module each one lands in. Small wrappers in the unnamed
 * namespace give the binding templates plain signatures, with special handling for user records,
 * texts that may be nil and script callbacks. Script functions subscribed to channel events are
 * held in static lists that outlive a Lua state, so entries of a closed state are dropped at the
 * next add or remove.
 */
#include "platform/platform_lua.h"

#include <optional>
#include <string>

#include "platform/android_bridges.h"
#include "platform/channel_agent.h"
#include "platform/device_tool.h"
#include "platform/empty_hooks.h"
#include "platform/webgl_channel_agent.h"
#include "platform/webgl_device.h"
#include "platform/viraz_manager_handler.h"
#include "platform/webgl_plat_setting.h"
#include "platform/webgl_player_prefs.h"
#include "runtime/lua/lua_runtime.h"

namespace {

using Runtime::Lua::BadArgument;
using Runtime::Lua::FieldGet;
using Runtime::Lua::FieldSet;
using Runtime::Lua::Function;
using Runtime::Lua::Guarded;
using Runtime::Lua::InvalidArguments;
using Runtime::Lua::LuaState;
using Runtime::Lua::Overloads;
using Runtime::Lua::Stack;
using Vantor::ChannelUserInfo;

// ---- WebGLPlayerPrefs: the getters with and without a default ----
std::int32_t GetInt1(std::string key) {
  return WebGLPlayerPrefs::GetInt(key);
}
// The forms with and without a default have different names because a template argument must name
// exactly one function. RegisterWebGLPlayerPrefs joins them again through Overloads, so scripts
// see a single GetInt. GetFloat and GetString work the same way.
std::int32_t GetInt2(std::string key, std::int32_t d) {
  return WebGLPlayerPrefs::GetInt(key, d);
}
float GetFloat1(std::string key) {
  return WebGLPlayerPrefs::GetFloat(key);
}
float GetFloat2(std::string key, float d) {
  return WebGLPlayerPrefs::GetFloat(key, d);
}
std::string GetString1(std::string key) {
  return WebGLPlayerPrefs::GetString(key);
}
std::string GetString2(std::string key, std::string d) {
  return WebGLPlayerPrefs::GetString(key, d);
}
void SetInt(std::string key, std::int32_t v) {
  WebGLPlayerPrefs::SetInt(key, v);
}
void SetFloat(std::string key, float v) {
  WebGLPlayerPrefs::SetFloat(key, v);
}
void SetString(std::string key, std::string v) {
  WebGLPlayerPrefs::SetString(key, v);
}
void DeleteKey(std::string key) {
  WebGLPlayerPrefs::DeleteKey(key);
}
bool HasKey(std::string key) {
  return WebGLPlayerPrefs::HasKey(key);
}

// ---- WebGLDevice ----
void CreateGameClubBtn(double left, double top, double width, double height, std::string imageUrl) {
  WebGLDevice::CreateGameClubBtn(left, top, width, height, imageUrl);
}
// The device record as a table.
int GetDeviceInfo(lua_State* L) {
  // The count must be exactly zero, so a call written with a colon, which passes the library table
  // as an argument, is refused.
  if (lua_gettop(L) != 0) return InvalidArguments(L);
  return Guarded(L, [L] {
    const Platform::WxDeviceInfo& info = WebGLDevice::GetDeviceInfo();
    // Room for five named fields: the four texts of the loop and memorySize.
    lua_createtable(L, 0, 5);
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"brand", &info.brand},
                              {"model", &info.model},
                              {"system", &info.system},
                              {"platform", &info.platform}}) {
      // The length is passed along, so a text containing a zero byte is not cut short.
      lua_pushlstring(L, value->data(), value->size());
      // The value lies on top with the table just below it, hence -2. lua_setfield pops the value,
      // so the table is on top again for the next round.
      lua_setfield(L, -2, key);
    }
    lua_pushnumber(L, info.memorySize);
    lua_setfield(L, -2, "memorySize");
    // Hands the table to the script. It is built anew on each call, so a script that changes it
    // does not touch the native record.
    return 1;
  });
}

// ---- WebGLChannelAgent ----
void SetClipboardData(std::string msg) {
  WebGLChannelAgent::SetClipboardData(msg);
}
void Login(std::string json) {
  WebGLChannelAgent::Login(json);
}
void Logout(std::string json) {
  WebGLChannelAgent::Logout(json);
}

// ---- ChannelUserInfo: numbers as fields, texts that may be nil ----
template <std::optional<std::string> ChannelUserInfo::*M>
int TextGet(lua_State* L) {
  // The instance check has to come before Stack::Get, whose result is dereferenced without a null
  // test.
  if (lua_gettop(L) != 1 || !Runtime::Lua::IsInstance<ChannelUserInfo>(L, 1)) return InvalidArguments(L);
  return Guarded(L, [L] {
    const auto& text = Stack<ChannelUserInfo*>::Get(L, 1)->*M;
    // An unset text reads as nil and an empty one as "", so scripts can tell the two apart.
    if (text)
      lua_pushlstring(L, text->data(), text->size());
    else
      lua_pushnil(L);
    return 1;
  });
}

// Assigns one optional text field of the record: a string sets it, nil unsets it. Together with
// TextGet this round-trips, so a field set to nil reads back as nil and not as "".
template <std::optional<std::string> ChannelUserInfo::*M>
int TextSet(lua_State* L) {
  if (lua_gettop(L) != 2 || !Runtime::Lua::IsInstance<ChannelUserInfo>(L, 1)) return InvalidArguments(L);
  // lua_type is used because lua_isstring also accepts numbers. A script that assigns 5 to a text
  // field gets an argument error instead of a silent "5".
  if (!lua_isnil(L, 2) && lua_type(L, 2) != LUA_TSTRING) return BadArgument(L, 2, "string");
  return Guarded(L, [L] {
    ChannelUserInfo* info = Stack<ChannelUserInfo*>::Get(L, 1);
    if (lua_isnil(L, 2))
      (info->*M).reset();
    else
      info->*M = Stack<std::string>::Get(L, 2);
    return 0;
  });
}

// The operations taking a record.
using UserCall = void (*)(const ChannelUserInfo&);
// The operation is a template argument, so each one yields a separate plain function that the
// binding can register. The pointer parameter lets a null record through.
template <UserCall F>
void WithInfo(ChannelUserInfo* info) {
  // A null pointer becomes a default record, so the operation still runs and sends the JSON of an
  // empty user. The temporary lives until the call returns.
  F(info ? *info : ChannelUserInfo());
}
// Has its own wrapper because WithInfo fits operations that take the record alone. A null record
// is replaced by a default one in the same way.
void Pay(ChannelUserInfo* info, std::string order, std::string product, double amount) {
  Vantor::ChannelAgent::Pay(info ? *info : ChannelUserInfo(), order, product, amount);
}
void Reserve(std::string content) {
  Vantor::ChannelAgent::Reserve(content);
}

// ---- ChannelAgent's events: scripts read, write, add and remove functions ----
// One script function subscribed to an event, kept with its handle so that
// removing it takes out exactly that subscription.
struct ScriptSubscription {
  // What Event->Add returned. It has to be passed to Event->Remove when the entry leaves the list,
  // or the event would go on calling the function.
  Vantor::ChannelAgent::Handle handle;
  // Shared with the closure stored in the event. The list needs its own pointer to ask whether the
  // Lua state is still open and whether a given function is the target.
  std::shared_ptr<Runtime::Lua::LuaDelegate> delegate;
};

// Turns a script function into a native callback with the argument types A. They are named by the
// caller, since they cannot be deduced from the delegate. The closure owns a share of the
// delegate, so the function stays reachable for as long as the event holds the callback.
template <class... A>
auto Wrap(std::shared_ptr<Runtime::Lua::LuaDelegate> delegate) {
  return [delegate = std::move(delegate)](A... args) { delegate->template Invoke<void>(args...); };
}

// Connects one native event to Lua's add, remove and assign. Event is the address of the event
// object and A its argument types, which must match what the event passes. The list and the event
// have to change together: an entry in List() stands for one callback in the event.
template <auto Event, class... A>
struct ChannelEvent {
  static std::vector<ScriptSubscription>& List() {
    // Each instantiation of the template has its own list, so events do not mix. It is created at
    // first use and lasts until the process ends, across restarts of the Lua state.
    static std::vector<ScriptSubscription> list;
    return list;
  }
  // A restart closes the state its functions live in: their subscriptions go.
  static void DropClosed() {
    // The predicate also removes the callback from the event, so both sides lose the entry in one
    // pass. erase_if calls it once per entry, so no handle is removed twice.
    std::erase_if(List(), [](const ScriptSubscription& s) {
      if (s.delegate->IsValid()) return false;
      Event->Remove(s.handle);
      return true;
    });
  }
  // (fn [, self])
  static int AddFn(lua_State* L) {
    const int top = lua_gettop(L);
    if (top < 1 || top > 2 || !lua_isfunction(L, 1)) return InvalidArguments(L);
    DropClosed();
    // 0 stands for no self. With AddFn(fn, obj) top is 2, and the object at index 2 is kept as
    // self for the calls.
    auto delegate = Runtime::Lua::LuaDelegate::Create(L, 1, top == 2 ? 2 : 0);
    return Guarded(L, [&] {
      // No check for duplicates is made: adding the same function twice makes two entries with
      // different handles, and the function then runs twice per event.
      List().push_back({Event->Add(Wrap<A...>(delegate)), delegate});
      return 0;
    });
  }
  static int RemoveFn(lua_State* L) {
    const int top = lua_gettop(L);
    // The first argument's type is not checked here. A value that matches no subscription removes
    // nothing and raises no error.
    if (top < 1 || top > 2) return InvalidArguments(L);
    DropClosed();
    return Guarded(L, [L, top] {
      std::erase_if(List(), [L, top](const ScriptSubscription& s) {
        // The function and self must both match what was given to AddFn. The scan goes on after a
        // match, so a function added twice with the same self is taken out completely by one call.
        if (!s.delegate->Targets(L, 1, top == 2 ? 2 : 0)) return false;
        Event->Remove(s.handle);
        return true;
      });
      return 0;
    });
  }
  // (fn or nil): the function alone becomes the event, as assigning the
  // callback field does; nil clears it.
  static int AssignFn(lua_State* L) {
    if (lua_gettop(L) != 1 || !(lua_isfunction(L, 1) || lua_isnil(L, 1))) return InvalidArguments(L);
    return Guarded(L, [L] {
      // Event->Clear empties the event itself, so callbacks added by native code go as well as the
      // scripts' own. The list is emptied with it, since its handles no longer refer to anything.
      List().clear();
      Event->Clear();
      if (lua_isfunction(L, 1)) {
        // Assignment takes a bare function, so the delegate is made without a self.
        auto delegate = Runtime::Lua::LuaDelegate::Create(L, 1);
        List().push_back({Event->Add(Wrap<A...>(delegate)), delegate});
      }
      return 0;
    });
  }
  // The order is add, remove, assign. The first two serve subscribing and unsubscribing, the third
  // a plain assignment to the event's name.
  static void Register(LuaState& L, const char* name) { L.RegEvent(name, AddFn, RemoveFn, AssignFn); }
};

using Events = Vantor::ChannelAgentEvent;
using InitializedEvent = ChannelEvent<&Events::InitializedEvent, bool>;
using LoginEvent = ChannelEvent<&Events::LoginEvent, const std::string&>;
using ReserveEvent = ChannelEvent<&Events::ReserveEvent, const std::string&>;
using LogoutEvent = ChannelEvent<&Events::LogoutEvent>;
using ExitEvent = ChannelEvent<&Events::ExitEvent>;
using PayEvent = ChannelEvent<&Events::PayEvent, bool, const std::string&>;

// ---- Vantor.DeviceTool and the small bridges ----
void CopyTextToClipboard(std::string text) {
  Vantor::ClipboardTool::CopyTextToClipboard(text);
}
void OpenWeb(std::string url) {
  Vantor::WebView::Open(url);
}
std::string IsEmulator2(std::string data) {
  return Vantor::DeviceTool::IsEmulator2(data);
}
bool UpdateApk(std::string data) {
  return Vantor::DeviceTool::UpdateApk(data);
}
void OpenWebView(std::string url, int type, std::string title) {
  Vantor::DeviceTool::OpenWebView(url, type, title);
}
void SetNetWorkStateListener(std::function<void(int, std::string)> callback) {
  // An empty function is passed on as nullptr. Wrapped in the lambda below it would look like a
  // real listener and throw std::bad_function_call at the first network change.
  if (!callback) {
    Vantor::NetWorkState::SetNetWorkStateListener(nullptr);
    return;
  }
  // Captures a copy of the script callback, because the listener is called after this function has
  // returned.
  Vantor::NetWorkState::SetNetWorkStateListener(
      [callback](std::int32_t state, const std::string& msg) { callback(state, msg); });
}

// ---- empty hooks ----
void AddLuaProfileBeginSample(std::string, std::string) {}
void AddLuaProfileEndSample(std::string, std::string) {}
// The hooks in this group have no effect, but their parameter lists still count: they are the
// signatures the binding works from when a script calls them.
void SetIsAnalyze(bool, bool) {}
void RegisterAssetsAnalyzeLog(std::function<void()>) {}
void OnDownloadAssetBundle(std::string, int, bool) {}
void OnLoadAssetComplete(std::string, std::string) {}
void OnStartLoadAsset(std::string, std::string, bool) {}
void RemoveAssetBunlde(std::string) {}
void AddAssetBundle(std::string, int) {}
void EmbedOpen(std::string, int, int, int, int, int, int, bool) {}
// The callback is dropped as soon as the call returns, so a script that registers here never hears
// anything.
void EmbedAddListener(std::function<void(std::string)>) {}

}  // namespace

namespace Platform::Lua {

// BeginStaticLibs and EndStaticLibs must stay paired, with the registrations between them. The
// same holds for the other libraries below and for BeginClass with EndClass.
void RegisterWebGLChannelAgent(LuaState& L) {
  L.BeginStaticLibs("WebGLChannelAgent");
  L.RegFunction("Initialize", Function<&WebGLChannelAgent::Initialize>);
  L.RegFunction("IsWeixin", Function<&WebGLChannelAgent::IsWeixin>);
  L.RegFunction("IsWeb", Function<&WebGLChannelAgent::IsWeb>);
  L.RegFunction("NeedSDK", Function<&WebGLChannelAgent::NeedSDK>);
  L.RegFunction("SetTargetFramerate", Function<&WebGLChannelAgent::SetTargetFramerate>);
  L.RegFunction("SetClipboardData", Function<&SetClipboardData>);
  L.RegFunction("GetQueryUrls", Function<&WebGLChannelAgent::GetQueryUrls>);
  L.RegFunction("GetChannelID", Function<&WebGLChannelAgent::GetChannelID>);
  // Login and Logout are the wrappers above that take one JSON text. The record-taking operations
  // of Vantor's ChannelAgent are registered separately under that library.
  L.RegFunction("Login", Function<&Login>);
  L.RegFunction("Logout", Function<&Logout>);
  // These events are exposed as plain fields that scripts read and overwrite, unlike the
  // ChannelAgent events further down, which go through ChannelEvent and its subscription list.
  L.RegVar("LoginEvent", FieldGet<&WebGLChannelAgent::LoginEvent>, FieldSet<&WebGLChannelAgent::LoginEvent>);
  L.RegVar("LoginEvent2", FieldGet<&WebGLChannelAgent::LoginEvent2>,
           FieldSet<&WebGLChannelAgent::LoginEvent2>);
  L.RegVar("LogoutEvent", FieldGet<&WebGLChannelAgent::LogoutEvent>,
           FieldSet<&WebGLChannelAgent::LogoutEvent>);
  L.RegVar("FromJSCallbackEvent", FieldGet<&WebGLChannelAgent::FromJSCallbackEvent>,
           FieldSet<&WebGLChannelAgent::FromJSCallbackEvent>);
  L.EndStaticLibs();
}

void RegisterWebGLDevice(LuaState& L) {
  L.BeginStaticLibs("WebGLDevice");
  L.RegFunction("Initialize", Function<&WebGLDevice::Initialize>);
  L.RegFunction("IsWeb", Function<&WebGLDevice::IsWeb>);
  L.RegFunction("IsPCWeb", Function<&WebGLDevice::IsPCWeb>);
  L.RegFunction("IsLowMem", Function<&WebGLDevice::IsLowMem>);
  // Registered without Function<> because it is already a raw Lua function that checks its
  // arguments and builds its result itself.
  L.RegFunction("GetDeviceInfo", GetDeviceInfo);
  L.RegFunction("GetWxSystemBatteryAsync", Function<&WebGLDevice::GetWxSystemBatteryAsync>);
  L.RegFunction("GetWxSystem", Function<&WebGLDevice::GetWxSystem>);
  L.RegFunction("GetWxDeviceModel", Function<&WebGLDevice::GetWxDeviceModel>);
  L.RegFunction("GetWxPlatform", Function<&WebGLDevice::GetWxPlatform>);
  L.RegFunction("GetBenchmarkLevel", Function<&WebGLDevice::GetBenchmarkLevel>);
  L.RegFunction("CreateGameClubBtn", Function<&CreateGameClubBtn>);
  L.RegFunction("ShowGameClubBtn", Function<&WebGLDevice::ShowGameClubBtn>);
  L.RegFunction("HideGameClubBtn", Function<&WebGLDevice::HideGameClubBtn>);
  L.RegFunction("GetWxSysScreenWidth", Function<&WebGLDevice::GetWxSysScreenWidth>);
  L.RegFunction("GetWxSysScreenHeight", Function<&WebGLDevice::GetWxSysScreenHeight>);
  L.RegVar("platform", FieldGet<&WebGLDevice::platform>, FieldSet<&WebGLDevice::platform>);
  L.EndStaticLibs();
}

void RegisterWebGLPlayerPrefs(LuaState& L) {
  L.BeginStaticLibs("WebGLPlayerPrefs");
  L.RegFunction("SetInt", Function<&SetInt>);
  // The order of the list follows the number of arguments: one for the key alone, two for a key
  // and a default.
  L.RegFunction("GetInt", Overloads<&GetInt1, &GetInt2>);
  L.RegFunction("SetString", Function<&SetString>);
  L.RegFunction("GetString", Overloads<&GetString1, &GetString2>);
  L.RegFunction("SetFloat", Function<&SetFloat>);
  L.RegFunction("GetFloat", Overloads<&GetFloat1, &GetFloat2>);
  L.RegFunction("DeleteKey", Function<&DeleteKey>);
  L.RegFunction("HasKey", Function<&HasKey>);
  L.RegFunction("Save", Function<&WebGLPlayerPrefs::Save>);
  L.EndStaticLibs();
}

void RegisterWebGLJSUtility(LuaState& L) {
  L.BeginStaticLibs("WebGLJSUtility");
  L.RegFunction("WebJS_SetDevicePixelRatio", Function<&WebGLJSUtility::WebJS_SetDevicePixelRatio>);
  L.RegFunction("WebJS_GetDevicePixelRatio", Function<&WebGLJSUtility::WebJS_GetDevicePixelRatio>);
  L.EndStaticLibs();
}

void RegisterWebGLAnalyzeAdapter(LuaState& L) {
  L.BeginStaticLibs("WebGLAnalyzeAdapter");
  L.RegFunction("AddLuaProfileBeginSample", Function<&AddLuaProfileBeginSample>);
  L.RegFunction("AddLuaProfileEndSample", Function<&AddLuaProfileEndSample>);
  L.RegFunction("SetIsAnalyze", Function<&SetIsAnalyze>);
  L.RegFunction("RegisterAssetsAnalyzeLog", Function<&RegisterAssetsAnalyzeLog>);
  L.RegFunction("OnDownloadAssetBundle", Function<&OnDownloadAssetBundle>);
  L.RegFunction("OnLoadAssetComplete", Function<&OnLoadAssetComplete>);
  L.RegFunction("OnStartLoadAsset", Function<&OnStartLoadAsset>);
  L.RegFunction("RemoveAssetBunlde", Function<&RemoveAssetBunlde>);
  L.RegFunction("AddAssetBundle", Function<&AddAssetBundle>);
  L.EndStaticLibs();
}

void RegisterWebGLPlatSetting(LuaState& L) {
  using SrpEngine::WebGL::WebGLPlatSetting;
  L.BeginClass<WebGLPlatSetting>("WebGLPlatSetting");
  L.RegFunction("GetInfo", Function<&WebGLPlatSetting::GetInfo>);
  L.RegVar("channelId", FieldGet<&WebGLPlatSetting::channelId>, FieldSet<&WebGLPlatSetting::channelId>);
  L.EndClass();
}

void RegisterViRAZManagerHandler(LuaState& L) {
  using ViRAZ::ViRAZManagerHandler;
  // The second template argument names the base class, Runtime::MonoBehaviour, which the other
  // classes registered here do not have.
  L.BeginClass<ViRAZManagerHandler, Runtime::MonoBehaviour>("ViRAZManagerHandler");
  // The getter calls Instance() on each read. The null setter leaves the variable read-only for
  // scripts.
  L.RegVar("Instance", Function<&ViRAZManagerHandler::Instance>, nullptr);
  L.RegFunction("SetQueryData", Function<&ViRAZManagerHandler::SetQueryData>);
  L.RegFunction("PostFunMessage", Function<&ViRAZManagerHandler::PostFunMessage>);
  L.RegFunction("OpenWebView", Function<&ViRAZManagerHandler::OpenWebView>);
  L.RegFunction("GetSdkLoginImgUrl", Function<&ViRAZManagerHandler::GetSdkLoginImgUrl>);
  L.EndClass();
}

void RegisterEmbedWebView(LuaState& L) {
  L.BeginStaticLibs("EmbedWebView");
  // Open and AddListener lead to the empty functions above, while Close calls EmbedWebView::Close.
  L.RegFunction("Open", Function<&EmbedOpen>);
  L.RegFunction("AddListener", Function<&EmbedAddListener>);
  L.RegFunction("Close", Function<&EmbedWebView::Close>);
  L.EndStaticLibs();
}

void RegisterChannelUserInfo(LuaState& L) {
  L.BeginClass<ChannelUserInfo>("ChannelUserInfo");
  L.RegFunction("New", Runtime::Lua::Construct<ChannelUserInfo>);
  // Number fields use the generic FieldGet and FieldSet. The optional texts need TextGet and
  // TextSet so that nil passes in both directions, and a new field has to pick its pair by that
  // rule.
  L.RegVar("ZoneID", FieldGet<&ChannelUserInfo::ZoneID>, FieldSet<&ChannelUserInfo::ZoneID>);
  L.RegVar("ZoneName", TextGet<&ChannelUserInfo::ZoneName>, TextSet<&ChannelUserInfo::ZoneName>);
  L.RegVar("RoleID", FieldGet<&ChannelUserInfo::RoleID>, FieldSet<&ChannelUserInfo::RoleID>);
  L.RegVar("RoleName", TextGet<&ChannelUserInfo::RoleName>, TextSet<&ChannelUserInfo::RoleName>);
  L.RegVar("RoleLevel", FieldGet<&ChannelUserInfo::RoleLevel>, FieldSet<&ChannelUserInfo::RoleLevel>);
  L.RegVar("Currency", FieldGet<&ChannelUserInfo::Currency>, FieldSet<&ChannelUserInfo::Currency>);
  L.RegVar("Diamond", FieldGet<&ChannelUserInfo::Diamond>, FieldSet<&ChannelUserInfo::Diamond>);
  L.RegVar("VIP", FieldGet<&ChannelUserInfo::VIP>, FieldSet<&ChannelUserInfo::VIP>);
  L.RegVar("GuildName", TextGet<&ChannelUserInfo::GuildName>, TextSet<&ChannelUserInfo::GuildName>);
  L.RegVar("UserID", TextGet<&ChannelUserInfo::UserID>, TextSet<&ChannelUserInfo::UserID>);
  L.RegVar("CreateTime", FieldGet<&ChannelUserInfo::CreateTime>, FieldSet<&ChannelUserInfo::CreateTime>);
  L.RegVar("ProductName", TextGet<&ChannelUserInfo::ProductName>, TextSet<&ChannelUserInfo::ProductName>);
  L.RegVar("ProductDesc", TextGet<&ChannelUserInfo::ProductDesc>, TextSet<&ChannelUserInfo::ProductDesc>);
  L.RegVar("Ratio", TextGet<&ChannelUserInfo::Ratio>, TextSet<&ChannelUserInfo::Ratio>);
  L.RegVar("paramStr", TextGet<&ChannelUserInfo::paramStr>, TextSet<&ChannelUserInfo::paramStr>);
  L.RegVar("RoleCapability", TextGet<&ChannelUserInfo::RoleCapability>,
           TextSet<&ChannelUserInfo::RoleCapability>);
  L.EndClass();
}

void RegisterChannelAgentBridge(LuaState& L) {
  using Vantor::ChannelAgent;
  L.BeginStaticLibs("ChannelAgent");
  L.RegFunction("GetChannelID", Function<&ChannelAgent::GetChannelID>);
  L.RegFunction("GetAgentID", Function<&ChannelAgent::GetAgentID>);
  L.RegFunction("Initialize", Function<&ChannelAgent::Initialize>);
  // WithInfo is instantiated once per operation, so each Lua name has its own function and a null
  // record is handled the same way in all of them.
  L.RegFunction("Login", Function<&WithInfo<&ChannelAgent::Login>>);
  L.RegFunction("Reserve", Function<&Reserve>);
  L.RegFunction("Logout", Function<&WithInfo<&ChannelAgent::Logout>>);
  L.RegFunction("Pay", Function<&Pay>);
  L.RegFunction("ReportEnterZone", Function<&WithInfo<&ChannelAgent::ReportEnterZone>>);
  L.RegFunction("ReportCreateRole", Function<&WithInfo<&ChannelAgent::ReportCreateRole>>);
  L.RegFunction("ReportLoginRole", Function<&WithInfo<&ChannelAgent::ReportLoginRole>>);
  L.RegFunction("ReportLogoutRole", Function<&WithInfo<&ChannelAgent::ReportLogoutRole>>);
  L.RegFunction("ReportLevelUp", Function<&WithInfo<&ChannelAgent::ReportLevelUp>>);
  L.RegFunction("OpenGameCommunity", Function<&WithInfo<&ChannelAgent::OpenGameCommunity>>);
  // Inside this function the event names mean the ChannelEvent aliases from the top, not the
  // native events they wrap. The string is the name scripts use.
  InitializedEvent::Register(L, "InitializedEvent");
  LoginEvent::Register(L, "LoginEvent");
  ReserveEvent::Register(L, "ReserveEvent");
  LogoutEvent::Register(L, "LogoutEvent");
  ExitEvent::Register(L, "ExitEvent");
  PayEvent::Register(L, "PayEvent");
  L.EndStaticLibs();
}

void RegisterDeviceTool(LuaState& L) {
  L.BeginStaticLibs("DeviceTool");
  L.RegFunction("GetDeviceID", Function<&Vantor::DeviceTool::GetDeviceID>);
  L.RegFunction("Quit", Function<&Vantor::DeviceTool::Quit>);
  L.RegFunction("SetScreenBrightness", Function<&Vantor::DeviceTool::SetScreenBrightness>);
  L.RegFunction("GetScreenBrightness", Function<&Vantor::DeviceTool::GetScreenBrightness>);
  L.RegFunction("GetHomeSafeHeight", Function<&Vantor::DeviceTool::GetHomeSafeHeight>);
  L.RegFunction("IsEmulator", Function<&Vantor::DeviceTool::IsEmulator>);
  // IsEmulator2, UpdateApk and OpenWebView go through the wrappers above, while the other entries
  // bind the DeviceTool functions directly.
  L.RegFunction("IsEmulator2", Function<&IsEmulator2>);
  L.RegFunction("UpdateApk", Function<&UpdateApk>);
  L.RegFunction("OpenWebView", Function<&OpenWebView>);
  L.EndStaticLibs();
}

void RegisterClipboardTool(LuaState& L) {
  L.BeginStaticLibs("ClipboardTool");
  L.RegFunction("CopyTextToClipboard", Function<&CopyTextToClipboard>);
  L.EndStaticLibs();
}

void RegisterNetWorkState(LuaState& L) {
  L.BeginStaticLibs("NetWorkState");
  L.RegFunction("SetNetWorkStateListener", Function<&SetNetWorkStateListener>);
  L.EndStaticLibs();
}

void RegisterWebView(LuaState& L) {
  L.BeginStaticLibs("WebView");
  L.RegFunction("Open", Function<&OpenWeb>);
  L.EndStaticLibs();
}

// Has to run while the "Vantor" module is open, because scripts look these libraries up as
// Vantor.ChannelAgent, Vantor.ChannelUserInfo and so on.
void RegisterVantorBridges(LuaState& L) {
  RegisterChannelUserInfo(L);
  RegisterChannelAgentBridge(L);
  RegisterDeviceTool(L);
  RegisterClipboardTool(L);
  RegisterNetWorkState(L);
  RegisterWebView(L);
}

}  // namespace Platform::Lua

// Call it on a started LuaState before running scripts that use these names. The module calls
// nest, so each BeginModule needs its EndModule, and a registration belongs to the module open at
// that moment.
void RegisterPlatformBindings(LuaState& L) {
  L.BeginModule(nullptr);
  Platform::Lua::RegisterWebGLChannelAgent(L);
  Platform::Lua::RegisterWebGLPlatSetting(L);
  Platform::Lua::RegisterWebGLDevice(L);
  Platform::Lua::RegisterWebGLAnalyzeAdapter(L);
  Platform::Lua::RegisterEmbedWebView(L);
  Platform::Lua::RegisterWebGLPlayerPrefs(L);
  Platform::Lua::RegisterWebGLJSUtility(L);
  // From here to the matching EndModule, names go under Vantor. This keeps Vantor.ChannelAgent
  // apart from the WebGLChannelAgent library registered in the outer module.
  L.BeginModule("Vantor");
  Platform::Lua::RegisterVantorBridges(L);
  L.EndModule();
  L.BeginModule("ViRAZ");
  Platform::Lua::RegisterViRAZManagerHandler(L);
  L.EndModule();
  // Closes the outer module opened with nullptr, after the two named ones inside it have been
  // closed.
  L.EndModule();
}
