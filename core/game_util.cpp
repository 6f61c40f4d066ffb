/*
 * Carries out web requests, confined file access, script value caching, layer changes and calls
 * into hooks set by other subsystems. Shared data sits in one State object reached through S(). A
 * request passes from its public method to Start, which checks the URL, and then to RunRequest, a
 * routine that the host runs and that answers through Report. When no host takes the routine,
 * ReportNextFrame queues the answer for AnswerRefusals, while an upload just returns false. The
 * host must therefore be set before requests can be sent.
 */
#include "core/game_util.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "core/list_pool.h"
#include "runtime/render/camera.h"
#include "runtime/scene/component.h"
#include "runtime/engine.h"
#include "runtime/scene/game_object.h"
#include "runtime/http/web_request.h"
#include "runtime/lua/lua_state.h"
#include "runtime/scene/object.h"
#include "runtime/paths.h"
#include "runtime/routine.h"
#include "runtime/scene/transform.h"

namespace fs = std::filesystem;
using Runtime::Debug;
using Runtime::Format;
using Runtime::WebRequest;
using Runtime::WebRequestResult;

namespace {

struct State {
  // Looked up with Get() at each use, because the behaviour can die between two requests.
  Runtime::Ref<Runtime::MonoBehaviour> host;
  GameUtil::Hooks hooks;
  // Ordered so that a string_view finds its key without a copy.
  std::map<std::string, Runtime::Lua::LuaRef, std::less<>> cacheDataDic;
  // Refusals made while no routine host was alive, answered at the next frame.
  std::vector<std::pair<GameUtil::Callback, std::string>> refusals;
  // Alive while the engine that answers them holds its before-frame hook.
  std::weak_ptr<void> refusalHook;
};

// Never destroyed: cached references must not outlive the process's states
// in an order we do not control.
State& S() {
  // Built on the first call, so code that runs during static initialisation can already use it.
  static State* const state = new State;
  return *state;
}

// Decides what RunRequest reports: only Text passes the body on, and only Download turns a data
// processing error into "Exception".
enum class RequestKind { Text, Download, Upload };

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Scripts are downloaded code: they may reach web servers, not local files.
bool IsAllowedUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

// An empty callback is allowed and means that nobody wants the answer.
void Report(const GameUtil::Callback& complete, bool success, std::string text) {
  if (complete) complete(success, std::move(text));
}

// A failure found before anything could be sent, reported from the routine a
// frame later so that callbacks never run inside the script's call.
Runtime::Routine ReportLater(GameUtil::Callback complete, std::string text) {
  co_await Runtime::NextFrame();
  Report(complete, false, std::move(text));
}

void AnswerRefusals() {
  // The list is taken out before any callback runs. A callback may start another request that is
  // refused, which appends to the shared list; looping over that list directly would invalidate
  // the iterators. Such new entries wait for the next run of the hook.
  auto refusals = std::move(S().refusals);
  S().refusals.clear();
  for (auto& [complete, text] : refusals) {
    // Caught per entry, so one throwing callback does not cost the remaining ones their answer.
    try {
      Report(complete, false, std::move(text));
    } catch (const std::exception& e) {
      Debug::LogException("Exception", e.what(), "GameUtil");
    }
  }
}

// The same without a host to run a routine: the answer comes from the
// current engine's next frame. Without an engine no frame comes, and the
// refusal stays the logged line.
void ReportNextFrame(GameUtil::Callback complete, std::string text) {
  Runtime::Engine* engine = Runtime::Engine::Current();
  if (!complete || !engine) return;
  State& state = S();
  // One hook serves all refusals of an engine: three refused requests in one frame add one hook
  // and three list entries.
  if (state.refusalHook.expired()) {
    // The hook's token dies with the engine that holds it, so a later
    // engine gets a hook of its own.
    auto token = std::make_shared<int>(0);
    state.refusalHook = token;
    // The lambda's copy of the token is what keeps refusalHook from expiring, since State holds it
    // only weakly. Without the capture, each refusal would add another hook.
    engine->AddBeforeFrameHook([token] { AnswerRefusals(); });
  }
  state.refusals.emplace_back(std::move(complete), std::move(text));
}

// The coroutine owns the request, which keeps it alive across the wait. If the host drops the
// routine, the request goes with it and `complete` is not called.
Runtime::Routine RunRequest(std::unique_ptr<WebRequest> request, GameUtil::Callback complete,
                            RequestKind kind) {
  request->Send();
  co_await Runtime::WaitDone(*request);
  const WebRequestResult result = request->Result();
  if (result == WebRequestResult::Success) {
    // The text is copied out of the request, so the callback owns its string. Downloads and
    // uploads report an empty one.
    Report(complete, true, kind == RequestKind::Text ? std::string(request->Text()) : std::string());
  } else if (kind == RequestKind::Download && result == WebRequestResult::DataProcessingError) {
    Debug::LogError("DownloadHelper Exception:" + request->Error());
    Report(complete, false, "Exception");
  } else {
    Report(complete, false, request->Error());
  }
  // The request is released with the routine, after the callback.
}

// Hands the routine to the host; false (routine dropped, error logged) when
// there is none alive or it refuses.
bool StartOnHost(Runtime::Routine routine) {
  Runtime::MonoBehaviour* host = S().host.Get();
  if (!host) {
    Debug::LogError(Format("GameUtil: {0}; request not sent", GameUtil::kNoRoutineHost));
    return false;
  }
  return host->StartRoutine(std::move(routine)).valid();
}

// Starts the request's routine. When no host takes it, reports
// (false, kNoRoutineHost) at the next frame if asked to and returns false.
bool Start(std::unique_ptr<WebRequest> request, GameUtil::Callback complete, RequestKind kind,
           bool reportRefusal = true) {
  // Copied first because `complete` is moved into the routine and is lost with it when the host
  // refuses.
  GameUtil::Callback keep = complete;
  bool started;
  if (IsAllowedUrl(request->Url())) {
    started = StartOnHost(RunRequest(std::move(request), std::move(complete), kind));
  } else {
    Debug::LogError(GameUtil::kRefusedUrl);
    // A refused URL also needs the host for its answer. With a live host the callback gets
    // kRefusedUrl and Start returns true; with none it gets kNoRoutineHost, if reportRefusal is
    // set.
    started = StartOnHost(ReportLater(std::move(complete), GameUtil::kRefusedUrl));
  }
  if (!started && reportRefusal) ReportNextFrame(std::move(keep), GameUtil::kNoRoutineHost);
  return started;
}

// The whole file, or the reason it could not be read.
bool ReadWholeFile(const fs::path& path, std::string& bytes, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = true;
  char buffer[64 * 1024];
  for (;;) {
    std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, n);
    // A short read means the end or an error, and ferror tells which. A 150 KiB file takes reads
    // of 64, 64 and 22 KiB; a file of exactly 64 KiB takes a full read and then one of 0 bytes.
    if (n < sizeof buffer) {
      if (std::ferror(file)) {
        error = std::strerror(errno);
        ok = false;
      }
      break;
    }
  }
  std::fclose(file);
  return ok;
}

void SetLayerWhere(Runtime::GameObject* object, int layer, bool renderersOnly) {
  if (!object) return;
  if (layer < 0 || layer > 31) {
    Debug::LogError(Format("GameUtil: layer {0} is outside 0..31", layer));
    return;
  }
  const auto& hasRenderer = S().hooks.hasRenderer;
  // Without the hook no object counts as carrying a renderer, so nothing changes. Leaving here
  // also keeps the loop from calling an empty std::function, which would throw.
  if (renderersOnly && !hasRenderer) return;
  // The list is borrowed from the pool and handed back after the loop, so no pointer into it may
  // be kept.
  auto list = ListPool<Runtime::Transform*>::Get();
  object->GetComponentsInChildren(*list, false);  // skips inactive subtrees
  for (Runtime::Transform* t : *list) {
    Runtime::GameObject* go = t->gameObject();
    if (!renderersOnly || hasRenderer(*go)) go->SetLayer(layer);
  }
  ListPool<Runtime::Transform*>::Release(std::move(list));
}

}  // namespace

void GameUtil::SetRoutineHost(Runtime::MonoBehaviour* host) {
  S().host = host;
}

Runtime::MonoBehaviour* GameUtil::RoutineHost() {
  return S().host.Get();
}

// Gives out the shared struct itself. Hooks are looked up at every use, so a newly assigned one
// takes effect from the next call.
GameUtil::Hooks& GameUtil::hooks() {
  return S().hooks;
}

void GameUtil::RequestGet(std::string url, Callback complete) {
  auto request = WebRequest::Get(std::move(url));
  // The setting is read now, so a later SetTimeOut does not touch this request. Negative values
  // become 0: -5 is passed on as 0, meaning no time-out.
  request->SetTimeout(std::max(http_time_out, 0));
  Start(std::move(request), std::move(complete), RequestKind::Text);
}

void GameUtil::RequestPost(std::string url, std::string postData, Callback complete) {
  auto request = WebRequest::PostForm(std::move(url), postData);
  request->SetTimeout(std::max(http_time_out, 0));
  Start(std::move(request), std::move(complete), RequestKind::Text);
}

namespace {

// The body of `request` into the script's file at `path`, through a temporary
// file renamed over it only when whole.
void StartDownload(std::unique_ptr<WebRequest> request, const std::string& path,
                   GameUtil::Callback complete) {
  // The path is checked before the URL, so when both are bad the callback hears "Exception" and
  // not kRefusedUrl.
  std::optional<fs::path> target = GameUtil::ConfineScriptPath(path);
  if (!target) {
    Debug::LogError(Format("DownloadHelper Exception:Refused path \"{0}\"", path));
    GameUtil::Callback keep = complete;
    if (!StartOnHost(ReportLater(std::move(complete), "Exception")))
      ReportNextFrame(std::move(keep), GameUtil::kNoRoutineHost);
    return;
  }
  // Must come before Start, since the routine sends the request as its first step.
  request->SetDownloadFile(target->string());
  Start(std::move(request), std::move(complete), RequestKind::Download);
}

}  // namespace

void GameUtil::Download(std::string url, std::string path, Callback complete) {
  StartDownload(WebRequest::Get(std::move(url)), path, std::move(complete));
}

void GameUtil::DownloadPost(std::string url, std::string postData, std::string path, Callback complete) {
  StartDownload(WebRequest::PostForm(std::move(url), postData), path, std::move(complete));
}

// The file is read whole into memory during the call, so a large one holds up the frame. True
// means that a routine has taken over and will answer, even if only to report a refused URL.
bool GameUtil::Upload(std::string url, std::string path, Callback complete) {
  std::optional<fs::path> source = ConfineScriptPath(path);
  if (!source) {
    Debug::LogError(Format("Upload Exception:Refused path \"{0}\"", path));
    return false;
  }
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(*source, bytes, error)) {
    Debug::LogError(Format("Upload Exception:Could not read \"{0}\": {1}", path, error));
    return false;
  }
  // The last argument turns off the next-frame report: the false returned here already tells the
  // caller that no callback will come.
  return Start(WebRequest::Put(std::move(url), std::move(bytes)), std::move(complete), RequestKind::Upload,
               false);
}

void GameUtil::CacheData(const std::string& key, Runtime::Lua::LuaRef value) {
  auto& cache = S().cacheDataDic;
  auto it = cache.find(key);
  if (it == cache.end()) {
    cache.emplace(key, std::move(value));
    return;
  }
  // The old reference is released first, then the map entry is reused, so a pointer from
  // GetCacheData for this key now sees the new value.
  it->second.Dispose();
  it->second = std::move(value);
}

// The pointer leads into the map. It stays usable until ClearCacheData, though the value behind it
// can be replaced or released before then.
const Runtime::Lua::LuaRef* GameUtil::GetCacheData(std::string_view key) {
  auto& cache = S().cacheDataDic;
  auto it = cache.find(key);
  if (it == cache.end() || !it->second.IsValid()) return nullptr;
  return &it->second;
}

void GameUtil::DelCacheData(std::string_view key) {
  auto& cache = S().cacheDataDic;
  // The entry stays in the map with a released reference, which GetCacheData treats as absent.
  if (auto it = cache.find(key); it != cache.end()) it->second.Dispose();
}

void GameUtil::ClearCacheData() {
  auto& cache = S().cacheDataDic;
  for (auto& [key, value] : cache) value.Dispose();
  cache.clear();
}

std::optional<fs::path> GameUtil::ConfineScriptPath(std::string_view path) {
  std::string name(path);
  std::replace(name.begin(), name.end(), '\\', '/');
  const fs::path root = Runtime::Paths::PersistentDataPath();
  if (root.empty()) {
    Debug::LogError("GameUtil: the persistent data folder is not set");
    return std::nullopt;
  }
  if (!name.empty() && name.front() == '/') {
    // An absolute name must start with the folder itself, at a separator.
    std::string rootText = root.lexically_normal().generic_string();
    while (!rootText.empty() && rootText.back() == '/') rootText.pop_back();
    // The separator test stops a sibling folder from passing as the root. With root "/data/app",
    // "/data/app/x" has '/' at index 9 and is accepted, while "/data/apple/x" has 'l' there and is
    // refused. The root by itself is refused too, as the size test wants at least one character
    // after the separator.
    const bool inside = name.size() > rootText.size() + 1 &&
                        name.compare(0, rootText.size(), rootText) == 0 && name[rootText.size()] == '/';
    if (!inside) {
      Debug::LogError(Format("Refused path \"{0}\": outside the persistent data folder", name));
      return std::nullopt;
    }
    // Skips every separator after the root, so "/data/app//x" leaves the relative name "x". A name
    // such as "/data/app/../x" leaves "../x", which ConfinePath has to turn down.
    std::size_t start = rootText.size();
    while (start < name.size() && name[start] == '/') ++start;
    name.erase(0, start);
  }
  return Runtime::ConfinePath(root, name);
}

void GameUtil::DeleteFile(std::string_view path) {
  std::optional<fs::path> target = ConfineScriptPath(path);
  if (!target) return;
  std::error_code ec;
  // Looks at the entry itself without following a link, so a link is removed and its target stays.
  // Folders are left alone.
  const fs::file_status status = fs::symlink_status(*target, ec);
  if (ec || !(fs::is_regular_file(status) || fs::is_symlink(status))) return;
  // remove returns false without an error when the file has already gone, and that is not logged.
  if (!fs::remove(*target, ec) && ec)
    Debug::LogError(Format("GameUtil: could not delete \"{0}\": {1}", std::string(path), ec.message()));
}

int GameUtil::GetFileInfoLength(std::string_view path) {
  std::optional<fs::path> target = ConfineScriptPath(path);
  if (!target) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(*target, ec)) return -1;
  const std::uintmax_t size = fs::file_size(*target, ec);
  if (ec) return -1;
  // Rounds down, so 1500 bytes give 1 and 1023 bytes give 0. The cap keeps huge sizes within int.
  return static_cast<int>(std::min<std::uintmax_t>(size / 1024, INT32_MAX));
}

int GameUtil::IsFileInfoLimit(const fs::path& path, std::int64_t length) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return 1;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return 1;
  // The sign is tested before the cast, which would turn -1 into a huge limit. With length 100, a
  // file of 100 bytes gives 0 and one of 101 gives 2.
  if (length < 0 || size > static_cast<std::uintmax_t>(length)) return 2;
  return 0;
}

std::string GameUtil::GetDirectoryName(std::string_view path) {
  std::string text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  // "a\b\\c.txt" has become "a/b//c.txt" by now: the last slash is at index 4, `end` moves back to
  // 3, and the result is "a/b". A bare "c.txt" gives an empty string.
  const std::size_t slash = text.rfind('/');
  if (slash == std::string::npos) return {};
  // Separators right before the file name belong to no folder name.
  std::size_t end = slash;
  while (end > 0 && text[end - 1] == '/') --end;
  // Only separators came before the name, as in "/c.txt", so the root is the answer.
  if (end == 0) return "/";
  return text.substr(0, end);
}

void GameUtil::SetLayer(Runtime::GameObject* object, int layer) {
  SetLayerWhere(object, layer, false);
}

void GameUtil::SetRendererLayer(Runtime::GameObject* object, int layer) {
  SetLayerWhere(object, layer, true);
}

std::string GameUtil::GetGameObjectFullPath(const Runtime::GameObject* object) {
  if (!object) return {};
  // Filled from the object upwards and read backwards: Leaf, Mid, Root becomes "Root/Mid/Leaf". It
  // holds pointers to the names, so the objects must not change during the walk.
  std::vector<const std::string*> names;
  for (const Runtime::Transform* t = object->transform(); t; t = t->parent())
    names.push_back(&t->gameObject()->name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '/';
    path += **it;
  }
  return path;
}

void GameUtil::ForceReSetCamera() {
  Runtime::Camera* camera = Runtime::Camera::main();
  if (!camera || !camera->isActiveAndEnabled()) return;
  if (const auto& reset = S().hooks.resetFollowCamera) reset(*camera);
}

bool GameUtil::AudioPlayerIsPlaying(Runtime::Object* player) {
  const auto& isPlaying = S().hooks.audioPlayerIsPlaying;
  return player && isPlaying && isPlaying(player);
}

void GameUtil::StopAudioPlayer(Runtime::Object* player) {
  if (const auto& stop = S().hooks.stopAudioPlayer; player && stop) stop(player);
}

void GameUtil::OpenWebView(const std::string& url, int type, const std::string& title) {
  if (const auto& open = S().hooks.openWebView) open(url, type, title);
}

void GameUtil::SetFilterLogType(Runtime::LogFilter filter) {
  Debug::SetFilter(filter);
}

std::int64_t GameUtil::WatchFunRunTime(const std::function<void()>& action, std::int64_t log_time,
                                       std::string_view format) {
  // steady_clock does not jump when the system time is changed.
  const auto start = std::chrono::steady_clock::now();
  if (action) action();
  const std::int64_t ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  // `ms` is cut to whole milliseconds, so 16.9 ms counts as 16 and misses a limit of 17. A limit
  // of 0 logs every run.
  if (ms >= log_time) Debug::LogFormat(Runtime::LogType::Log, "{0} WatchFunRunTime :  {1}", format, ms);
  return ms;
}

double WebRequestExteions::GetByteDownloads(const Runtime::WebRequest& request) {
  // A double holds byte counts exactly up to 2^53.
  return static_cast<double>(request.DownloadedBytes());
}
