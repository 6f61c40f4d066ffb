// Small services the Lua game calls directly: HTTP requests run as routines
// of a host behaviour, a process-wide cache of script values, file helpers
// confined to the persistent data folder, layer setting, and hooks to the
// web view and the sound players. Main thread only.
//
// Request operations return at once and never call back inside the call.
// Each runs as one routine of the routine host; its callback runs in the
// routine phase of the frame in which the request completes, and the request
// is released after it returns. A request whose host goes away is dropped
// without a callback. Without a live host nothing is sent, and the callback
// gets (false, kNoRoutineHost) at the current engine's next frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/log.h"
#include "runtime/lua/lua_ref.h"

namespace Runtime {
class Camera;
class Component;
class GameObject;
class MonoBehaviour;
class Object;
class WebRequest;
}  // namespace Runtime

class GameUtil {
 public:
  // (success, text): the body of a GET or POST, an error description, or empty.
  using Callback = std::function<void(bool, std::string)>;

  // Time-out of GET and POST in whole seconds; 0 or less means none. Download
  // and upload have none.
  static inline int http_time_out = 8;
  static void SetTimeOut(int timeout) { http_time_out = timeout; }

  // Reported at the next frame when no routine host is alive; the request
  // is not sent.
  static constexpr const char* kNoRoutineHost = "No routine host";
  // Reported for a URL that is not http:// or https://; nothing is sent.
  static constexpr const char* kRefusedUrl = "Refused URL: only http and https are allowed";

  // The behaviour whose routines run the requests (the start-up object).
  // Held weakly. Null (the default) or a dead host: requests are refused.
  static void SetRoutineHost(Runtime::MonoBehaviour* host);
  static Runtime::MonoBehaviour* RoutineHost();

  // Services of other subsystems, set by them; each empty hook gives the
  // neutral answer noted beside it. Reset by assigning {}.
  struct Hooks {
    std::function<bool(Runtime::Object* player)> audioPlayerIsPlaying;                            // false
    std::function<void(Runtime::Object* player)> stopAudioPlayer;                                 // nothing
    std::function<void(const std::string& url, int type, const std::string& title)> openWebView;  // nothing
    // Whether the object carries a renderer.
    std::function<bool(const Runtime::GameObject& object)> hasRenderer;  // false
    // Zeroes the field of view of the follow-camera on or above the main camera.
    std::function<void(Runtime::Camera& mainCamera)> resetFollowCamera;  // nothing
  };
  static Hooks& hooks();

  // --- Requests ---
  // GET with http_time_out. Callback: (true, body) on success; (false, error
  // description) on a transport failure, the time-out or a status of 400 or more.
  static void RequestGet(std::string url, Callback complete = {});
  // POST of postData as a form-urlencoded UTF-8 body; reported as RequestGet.
  static void RequestPost(std::string url, std::string postData, Callback complete = {});
  // GET into the file at `path` (see ConfineScriptPath), without a time-out.
  // The body goes to a temporary file renamed over the target only when
  // complete; missing folders are created. Callback: (true, "") when stored;
  // (false, error description) on a transport failure or error status;
  // (false, "Exception") with the error "DownloadHelper Exception:<message>"
  // when the path is refused or the file cannot be stored.
  static void Download(std::string url, std::string path, Callback complete);
  // Download's twin that POSTs postData (form-urlencoded, as RequestPost) and
  // writes the answer to `path` under the same rules. Not bound for the
  // scripts.
  static void DownloadPost(std::string url, std::string postData, std::string path, Callback complete);
  // Reads the file at `path` (see ConfineScriptPath) now, then PUTs its bytes
  // without a time-out. False, with the error "Upload Exception:<message>"
  // and no callback, when the file cannot be read or the path is refused.
  // Callback: (true, "") on a status below 400, else (false, error description).
  static bool Upload(std::string url, std::string path, Callback complete);

  // --- The scripts' value cache (values are held by reference) ---
  // Replaces the key's value; the old reference is released at once. A nil
  // (empty) value clears the key.
  static void CacheData(const std::string& key, Runtime::Lua::LuaRef value);
  // The value, or null when the key is absent, cleared or its state is closed.
  static const Runtime::Lua::LuaRef* GetCacheData(std::string_view key);
  // Releases the key's value; the key reads as absent afterwards.
  static void DelCacheData(std::string_view key);
  // Releases every value; the host calls it at restart, before the Lua
  // state that the values live in is disposed.
  static void ClearCacheData();

  // --- Files. Script paths are confined to the persistent data folder. ---
  // A script's path as a path under the persistent data folder: "\" is read
  // as "/", and the name is either relative to the folder or absolute and
  // inside it. Refused (null, one error line): anything outside, "..",
  // control bytes, an unset folder.
  static std::optional<std::filesystem::path> ConfineScriptPath(std::string_view path);
  // Deletes the regular file at the confined path when it exists.
  static void DeleteFile(std::string_view path);
  // The file's length in whole KiB, or -1 when it is missing or refused.
  static int GetFileInfoLength(std::string_view path);
  // 1 when the file does not exist, 2 when it is longer than `length` bytes,
  // else 0. Not confined: for the engine's own paths.
  static int IsFileInfoLimit(const std::filesystem::path& path, std::int64_t length);
  // The directory part of the path, with every "\" turned into "/".
  static std::string GetDirectoryName(std::string_view path);

  // --- Scene objects ---
  // Sets the layer (0..31) of the object and of every object below it that
  // is active in the hierarchy; inactive ones (the object included) keep theirs.
  static void SetLayer(Runtime::GameObject* object, int layer);
  // The same, only for the objects carrying a renderer (hooks().hasRenderer).
  static void SetRendererLayer(Runtime::GameObject* object, int layer);
  // Ancestors' names from the root down to the object, joined by "/"; "" for null.
  static std::string GetGameObjectFullPath(const Runtime::GameObject* object);
  // When the main camera exists and is active and enabled, hands it to
  // hooks().resetFollowCamera.
  static void ForceReSetCamera();

  // --- Other services ---
  static bool AudioPlayerIsPlaying(Runtime::Object* player);
  static void StopAudioPlayer(Runtime::Object* player);
  static void OpenWebView(const std::string& url, int type, const std::string& title);
  // Sets the engine log's filter.
  static void SetFilterLogType(Runtime::LogFilter filter);
  // Runs `action` under a stopwatch; at `log_time` ms or more logs
  // "{format} WatchFunRunTime :  {ms}". Returns the whole milliseconds.
  static std::int64_t WatchFunRunTime(const std::function<void()>& action, std::int64_t log_time,
                                      std::string_view format);
};

class WebRequestExteions {
 public:
  // Body bytes the request has received so far, failures included.
  static double GetByteDownloads(const Runtime::WebRequest& request);
};
